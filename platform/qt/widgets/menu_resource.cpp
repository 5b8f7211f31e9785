/*
 * Reads a text script of menus and string tables and builds Qt menus from it. Load passes the
 * file's text to Parse, which splits each line with Tokenize and fills a ResourceScript with
 * menus, by number or name, and strings. BuildMenuBar and BuildPopupMenu turn a menu into actions
 * that carry their id in the "commandId" property and report it to a CommandSink. CommandActions,
 * FindCommandAction and ApplyHint rely on that property to find actions later and give them their
 * hints.
 */
#include "platform/qt/widgets/menu_resource.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace platform {

namespace {

// The script split into lines of tokens: words, numbers, commas and quoted texts with
// the escapes \n, \t, \" and \\.
struct Token {
    QString text;
    // Kept because the quotes are gone from text: it tells a keyword from a text that reads the
    // same.
    bool quoted = false;
};

// Commas count as white space, so MENUITEM "&Open", 24330 gives three tokens: the word, the quoted
// text &Open and the number. A blank or comment line gives an empty list, and nullopt means a
// quote was not closed.
std::optional<std::vector<Token>> Tokenize(const QString& line) {
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line[i];
        if (c.isSpace() || c == QLatin1Char(',')) {
            ++i;
        } else if (c == QLatin1Char('#')) {
            // A comment starts only where a token could start; a # inside a word or a quoted text
            // is part of it.
            break;
        } else if (c == QLatin1Char('"')) {
            Token token{QString(), true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const QChar d = line[i++];
                if (d == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
                // After a backslash, n and t become line feed and tab, and another character
                // stands for itself, so an escaped quote does not end the text.
                if (d == QLatin1Char('\\') && i < line.size()) {
                    const QChar e = line[i++];
                    token.text += e == QLatin1Char('n')   ? QChar('\n')
                                  : e == QLatin1Char('t') ? QChar('\t')
                                                          : e;
                } else {
                    token.text += d;
                }
            }
            if (!closed) return std::nullopt;
            tokens.push_back(token);
        } else {
            Token token;
            while (i < line.size() && !line[i].isSpace() && line[i] != QLatin1Char(',')) {
                token.text += line[i++];
            }
            tokens.push_back(token);
        }
    }
    return tokens;
}

bool IsWord(const Token& token, const char* word) {
    return !token.quoted && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

template <typename Target>
void AddItems(Target* target, const std::vector<MenuItem>& items, const CommandSink& sink,
              QWidget* owner) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                target->addSeparator();
                break;
            case MenuItem::Kind::Popup: {
                QMenu* popup = new QMenu(item.text, owner);
                // Each popup owns the popups inside it, so the whole tree goes with its root, and
                // a search from the root for child actions reaches every level.
                AddItems(popup, item.items, sink, popup);
                target->addMenu(popup);
                break;
            }
            case MenuItem::Kind::Command: {
                QAction* action = new QAction(item.text, target);
                action->setProperty("commandId", item.id);
                const int id = item.id;
                // The sink and the id are copied into the connection, so the caller's sink object
                // need not outlive the menu.
                QObject::connect(action, &QAction::triggered, action, [sink, id] {
                    if (sink) sink(id);
                });
                target->addAction(action);
                break;
            }
        }
    }
}

}  // namespace

// Reads line by line in one of three states: outside a block, in a string table, or in a menu. The
// first bad line ends the reading without a script; error, if given, is written only then.
std::optional<ResourceScript> ResourceScript::Parse(const QString& text, QString* error) {
    ResourceScript script;
    // A carriage return left at the end of a line does no harm, as Tokenize skips it as white
    // space.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Open blocks: the menu being read and the popups inside it.
    std::vector<std::vector<MenuItem>*> open;
    MenuResource current;
    bool inMenu = false;
    bool inStrings = false;
    auto fail = [&](qsizetype line, const QString& why) -> std::optional<ResourceScript> {
        if (error) *error = QStringLiteral("line %1: %2").arg(line + 1).arg(why);
        return std::nullopt;
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const std::optional<std::vector<Token>> tokens = Tokenize(lines[n]);
        if (!tokens) return fail(n, QStringLiteral("unclosed text"));
        if (tokens->empty()) continue;
        const std::vector<Token>& t = *tokens;
        if (inStrings) {
            if (IsWord(t[0], "END")) {
                inStrings = false;
                continue;
            }
            bool ok = false;
            const int id = t[0].text.toInt(&ok);
            if (!ok || t.size() != 2 || !t[1].quoted) return fail(n, QStringLiteral("bad string"));
            // An id given twice keeps its last text.
            script.strings_[id] = t[1].text;
        } else if (!inMenu) {
            if (IsWord(t[0], "STRINGTABLE")) {
                inStrings = true;
            } else if (IsWord(t[0], "MENU") && t.size() == 2) {
                bool ok = false;
                current = MenuResource{t[1].text.toInt(&ok), {}, {}};
                // A menu has a number or a name: MENU 100 gives id 100, MENU MAIN gives id 0 and
                // the name MAIN, and MENU 1x is refused. The quoted test comes first because only
                // a quoted token can be empty, and front() needs a character.
                if (!ok && (t[1].quoted || !t[1].text.front().isLetter())) {
                    return fail(n, QStringLiteral("bad menu id"));
                }
                if (!ok) current.name = t[1].text;
                inMenu = true;
                open = {&current.items};
            } else {
                return fail(n, QStringLiteral("MENU or STRINGTABLE expected"));
            }
        } else if (IsWord(t[0], "END")) {
            // END closes the innermost block. The menu is stored only when the outermost one
            // closes, so a half-read menu never gets into the script.
            open.pop_back();
            if (open.empty()) {
                if (current.name.isEmpty()) {
                    script.menus_[current.id] = current;
                } else {
                    // Names are stored in upper case and Menu() looks them up the same way, so
                    // case does not matter.
                    script.namedMenus_[current.name.toUpper()] = current;
                }
                inMenu = false;
            }
        } else if (IsWord(t[0], "POPUP") && t.size() == 2 && t[1].quoted) {
            open.back()->push_back(MenuItem{MenuItem::Kind::Popup, t[1].text, 0, {}});
            // This pointer into the parent's list stays good because the parent gets no new items
            // until the popup's END has removed it from the stack.
            open.push_back(&open.back()->back().items);
        } else if (IsWord(t[0], "MENUITEM") && t.size() == 2 && IsWord(t[1], "SEPARATOR")) {
            open.back()->push_back(MenuItem{MenuItem::Kind::Separator, {}, 0, {}});
        } else if (IsWord(t[0], "MENUITEM") && t.size() == 3 && t[1].quoted) {
            bool ok = false;
            const int id = t[2].text.toInt(&ok);
            if (!ok) return fail(n, QStringLiteral("bad command id"));
            open.back()->push_back(MenuItem{MenuItem::Kind::Command, t[1].text, id, {}});
        } else {
            return fail(n, QStringLiteral("POPUP, MENUITEM or END expected"));
        }
    }
    // A block still open at the end of the text is reported at the last line.
    if (inMenu || inStrings) return fail(lines.size() - 1, QStringLiteral("END missing"));
    return script;
}

std::optional<ResourceScript> ResourceScript::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + path;
        return std::nullopt;
    }
    return Parse(QString::fromUtf8(file.readAll()), error);
}

// The result points into this script and may be used only while the script lives; an unknown id
// gives nullptr.
const MenuResource* ResourceScript::Menu(int id) const {
    const auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : &it->second;
}

const MenuResource* ResourceScript::Menu(const QString& name) const {
    const auto it = namedMenus_.find(name.toUpper());
    return it == namedMenus_.end() ? nullptr : &it->second;
}

// An unknown id gives an empty string, the same as an empty text; ApplyHint sets no tips in either
// case.
QString ResourceScript::String(int id) const {
    const auto it = strings_.find(id);
    return it == strings_.end() ? QString() : it->second;
}

// On the same key the other script wins, and a menu is replaced whole, not item by item.
void ResourceScript::Merge(const ResourceScript& other) {
    for (const auto& [id, menu] : other.menus_) menus_[id] = menu;
    for (const auto& [name, menu] : other.namedMenus_) namedMenus_[name] = menu;
    for (const auto& [id, text] : other.strings_) strings_[id] = text;
}

int CommandIdOf(const QAction* action) {
    // An action without the property also gives 0, so 0 means "no command" and cannot serve as a
    // command id.
    return action != nullptr ? action->property("commandId").toInt() : 0;
}

void BuildMenuBar(QMenuBar* bar, const MenuResource& menu, const CommandSink& sink) {
    AddItems(bar, menu.items, sink, bar);
}

QMenu* BuildPopupMenu(const MenuResource& menu, const CommandSink& sink, QWidget* parent) {
    // Without a parent, the caller owns the popup and must delete it.
    QMenu* popup = new QMenu(parent);
    AddItems(popup, menu.items, sink, popup);
    return popup;
}

std::vector<QAction*> CommandActions(const QObject* root) {
    std::vector<QAction*> found;
    // The search goes through all levels of children; separators and the popups' own entries carry
    // no id and drop out.
    for (QAction* action : root->findChildren<QAction*>()) {
        if (CommandIdOf(action) != 0) found.push_back(action);
    }
    return found;
}

QAction* FindCommandAction(const QObject* root, int id) {
    for (QAction* action : CommandActions(root)) {
        if (CommandIdOf(action) == id) return action;
    }
    return nullptr;
}

void ApplyHint(QAction* action, const ResourceScript& script) {
    const QString hint = script.String(CommandIdOf(action));
    if (hint.isEmpty()) return;
    const qsizetype lineBreak = hint.indexOf(QLatin1Char('\n'));
    // A hint holds the status text, a line break and the tool tip: "Opens a file\nOpen" gives
    // "Opens a file" and "Open". Without a break the index is -1, for which left() returns the
    // whole hint, and the tool tip is set empty.
    action->setStatusTip(hint.left(lineBreak));
    action->setToolTip(lineBreak < 0 ? QString() : hint.mid(lineBreak + 1));
}

}  // namespace platform
