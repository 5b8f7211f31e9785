/*
 * Shows incoming text in a pane with a limited scroll-back, coloured piece by piece. AddText
 * cleans the line ends, trims the top of a full document and passes the first line and the rest
 * separately to InsertColored, which picks a colour from how the piece begins. The pop-up menu and
 * F3 both go through Command, which asks IsCommandEnabled first, so greyed entries and refused
 * commands follow one rule. SetupWindow has to run after construction: it makes the pane read-only
 * and sets its basic text colour.
 */
#include "forwarder/qt/tterm.h"

#include <QAction>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "common/qt/screen_font.h"
#include "forwarder/qt/fwd_resources.h"
#include "platform/qt/widgets/colorref.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/find_replace.h"

namespace qim {

namespace {

// Refuses every request to close the window around a pane; the program's end takes the
// window down without asking.
class NoCloseFilter final : public QObject {
  public:
    using QObject::QObject;
    // ignore() marks the close as refused, and returning true keeps the event from reaching the
    // window's own handler. Every other event passes through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        event->ignore();
        return true;
    }
};

}  // namespace

// The scroll limit is compared as an unsigned number, so a negative scrollLines becomes very large
// and ends up as kScrollLinesMax.
TTerm::TTerm(QWidget* parent, std::int32_t scrollLines, bool noClose, std::uint32_t headerColour,
             std::uint32_t textColour, std::uint32_t ownCallColour, int id, QWidget* tabWindow,
             std::string ownCall)
    : QPlainTextEdit(parent),
      scrollLimit_(std::min(static_cast<std::uint32_t>(scrollLines), kScrollLinesMax)),
      noClose_(noClose),
      headerColour_(headerColour),
      textColour_(textColour),
      ownCallColour_(ownCallColour),
      id_(id),
      tabWindow_(tabWindow),
      ownCall_(std::move(ownCall)) {
    setProperty("id", id);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    // Without this, each inserted piece would add to an undo history that a read-only pane cannot
    // use.
    setUndoRedoEnabled(false);
    if (const platform::MenuResource* menu = ForwarderResources().Menu(MENU_PANE_CONTEXT)) {
        menu_ = platform::BuildPopupMenu(
            *menu, [this](int command) { Command(command); }, this);
        // The entries are enabled afresh at each opening, since the selection and the clipboard
        // change in between.
        connect(menu_, &QMenu::aboutToShow, this, [this] {
            for (QAction* action : platform::CommandActions(menu_)) {
                action->setEnabled(IsCommandEnabled(platform::CommandIdOf(action)));
            }
        });
    }
    search_ = new platform::TextSearch(this);
}

TTerm::~TTerm() = default;

void TTerm::SetupWindow() {
    setReadOnly(true);
    // Keeps the caret shown, so the keyboard can still select and copy.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QTextCharFormat format;
    format.setForeground(platform::FromColorRef(textColour_));
    // InsertColored starts from the format at the caret, so this is the base it recolours.
    setCurrentCharFormat(format);
    if (!noClose_) return;
    // Climbs to the nearest enclosing MDI child window and changes that one only. If there is
    // none, the loop ends without doing anything.
    for (QWidget* frame = parentWidget(); frame != nullptr; frame = frame->parentWidget()) {
        auto* child = qobject_cast<QMdiSubWindow*>(frame);
        if (child == nullptr) continue;
        // The close box of a child window goes with its system menu.
        child->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinMaxButtonsHint);
        // The filter is a child of the window it watches, so it is deleted along with it.
        child->installEventFilter(new NoCloseFilter(child));
        if (QMenu* system = child->systemMenu()) {
            // actions() returns its own list, so removing entries from the menu does not disturb
            // the loop. An entry counts as Close by its shortcut or by its text.
            for (QAction* action : system->actions()) {
                if (action->shortcut() == QKeySequence(QKeySequence::Close) ||
                    action->text().contains(QLatin1String("Close"), Qt::CaseInsensitive)) {
                    system->removeAction(action);
                }
            }
        }
        break;
    }
}

// Rewrites the text in place, which works because the write index never overtakes the read index.
// CR LF and LF CR each become one LF, and a lone CR becomes LF: "a\r\nb\r\rc" turns into
// "a\nb\n\nc" and the result is 6. A pair split between two calls is not recognised as one.
std::size_t TTerm::NormalizeLineEnds(std::string& text) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        const char c = text[in];
        if ((c == '\r' || c == '\n') && in + 1 < text.size()) {
            const char next = text[in + 1];
            if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) {
                text[out++] = '\n';
                ++in;
                continue;
            }
        }
        text[out++] = c == '\r' ? '\n' : c;
    }
    text.resize(out);
    return out;
}

// A frame header is known by "Fm" at positions 3 and 4, as in " 1:Fm AB1 To CD2". With own call
// "AB1" that piece gets the own-call colour, with "XY9" the header colour; an empty own call
// counts every header as own. The search is case-sensitive and looks anywhere in the piece. A
// piece that begins with ":>" also takes the own-call colour.
TTerm::PieceColour TTerm::ChoosePieceColour(std::string_view piece, std::string_view ownCall) {
    if (piece.size() >= 5 && piece[3] == 'F' && piece[4] == 'm') {
        const bool mine = ownCall.empty() || piece.find(ownCall) != std::string_view::npos;
        return mine ? PieceColour::OwnCall : PieceColour::Header;
    }
    if (piece.starts_with(":>")) return PieceColour::OwnCall;
    return PieceColour::Text;
}

QColor TTerm::ColourOf(PieceColour colour) const {
    switch (colour) {
        case PieceColour::Header:
            return platform::FromColorRef(headerColour_);
        case PieceColour::OwnCall:
            return platform::FromColorRef(ownCallColour_);
        case PieceColour::Text:
            break;
    }
    return platform::FromColorRef(textColour_);
}

// Inserts at the caret, so the caller must have put it where the piece belongs. textCursor()
// returns a copy; setting it back moves the caret behind the new text, where the next piece then
// follows.
void TTerm::InsertColored(std::string_view piece) {
    QTextCursor cursor = textCursor();
    QTextCharFormat format = cursor.charFormat();
    const QColor colour = ColourOf(ChoosePieceColour(piece, ownCall_));
    if (format.foreground().color() != colour) format.setForeground(colour);
    cursor.insertText(BytesToScreen(piece, page_), format);
    setTextCursor(cursor);
}

void TTerm::AddText(std::string_view text) {
    // Only the part before the first null character is used; without one the whole text is taken.
    std::string work(text.substr(0, text.find('\0')));
    const std::size_t n = NormalizeLineEnds(work);
    const auto lines = static_cast<std::uint32_t>(document()->blockCount());
    QTextCursor cursor(document());
    if (lines > scrollLimit_) {
        // As much as comes in goes out at the top, whole lines or not.
        const int last = document()->characterCount() - 1;
        cursor.setPosition(0);
        // The new text's length n is also the number of characters removed: 80 coming in take the
        // first 80 away. The cap keeps the position inside the document, whose characterCount
        // includes the final paragraph separator.
        cursor.setPosition(std::min(static_cast<int>(n), last), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The trimming worked at the top, so the caret has to return to the end before anything is
    // inserted.
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    // Leading line ends are dropped. A text that is empty or holds nothing else still adds one
    // line break.
    const std::size_t start = work.find_first_not_of('\n');
    if (start == std::string::npos) {
        InsertColored("\n");
    } else {
        // The first line is split off because only it may be a header: "\nabc\ndef\nx" gives the
        // pieces "abc\n" and "def\nx", each coloured on its own. The first piece always gets a
        // line break, even if the text had none; the rest is inserted as it stands.
        const std::size_t end = work.find('\n', start);
        std::string first = work.substr(start, end == std::string::npos ? end : end - start);
        first += '\n';
        InsertColored(first);
        if (end != std::string::npos && end + 1 < work.size()) {
            InsertColored(std::string_view(work).substr(end + 1));
        }
    }
    ensureCursorVisible();
}

void TTerm::Print(QPrinter* printer, const QString& title) {
    std::unique_ptr<QPrinter> own;
    // Without a printer from the caller, one is made here and freed on return; a caller's printer
    // stays the caller's.
    if (printer == nullptr) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    printer->setDocName(title);
    // When the dialog is not confirmed, nothing is printed.
    if (!platform::RunPrintDialog(*printer, this)) return;
    document()->print(printer);
}

void TTerm::SetPaneFont(const QFont& font, platform::CodePage page) {
    setFont(font);
    document()->setDefaultFont(font);
    // The font changes the text already shown, but the code page affects only later pieces, since
    // InsertColored converts bytes as it inserts them.
    page_ = page;
}

// Once SetupWindow has made the pane read-only, undo, cut, delete and paste are refused here.
// Clear stays allowed, because clear() works on a read-only edit too. Unknown ids count as
// disabled.
bool TTerm::IsCommandEnabled(int id) const {
    switch (id) {
        case CM_EDITCOPY:
            return textCursor().hasSelection();
        case CM_EDITUNDO:
            return !isReadOnly() && document()->isUndoAvailable();
        case CM_EDITCUT:
        case CM_EDITDELETE:
            return !isReadOnly() && textCursor().hasSelection();
        case CM_EDITPASTE:
            return !isReadOnly() && canPaste();
        case CM_EDITCLEAR:
        case CM_EDITFIND:
        case CM_EDITREPLACE:
        case CM_EDITFINDNEXT:
            return true;
        default:
            return false;
    }
}

bool TTerm::Command(int id) {
    // Tested again here because F3 reaches this method without passing through the menu. The
    // result tells the caller whether the command was carried out.
    if (!IsCommandEnabled(id)) return false;
    switch (id) {
        case CM_EDITUNDO:
            undo();
            break;
        case CM_EDITCUT:
            cut();
            break;
        case CM_EDITCOPY:
            copy();
            break;
        case CM_EDITPASTE:
            paste();
            break;
        case CM_EDITDELETE:
            textCursor().removeSelectedText();
            break;
        case CM_EDITCLEAR:
            clear();
            break;
        case CM_EDITFIND:
            search_->Find();
            break;
        case CM_EDITREPLACE:
            search_->Replace();
            break;
        case CM_EDITFINDNEXT:
            search_->FindNext();
            break;
        default:
            return false;
    }
    return true;
}

bool TTerm::event(QEvent* event) {
    // TAB must not walk the focus chain on its own: only the TAB window may take it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Called directly, because the base class's event() could use the key for moving the
            // focus before keyPressEvent sees it.
            keyPressEvent(key);
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void TTerm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Without a TAB window the key is still consumed, so the focus stays in the pane.
        if (tabWindow_) tabWindow_->setFocus(Qt::TabFocusReason);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        Command(CM_EDITFINDNEXT);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TTerm::mousePressEvent(QMouseEvent* event) {
    // The press is not handed on to the edit; contextMenuEvent then ignores the mouse's own menu
    // request, so the menu does not open twice.
    if (event->button() == Qt::RightButton) {
        OpenContextMenu(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void TTerm::contextMenuEvent(QContextMenuEvent* event) {
    // The right button opens the menu on its press; the keyboard's menu key comes here.
    if (event->reason() != QContextMenuEvent::Mouse) OpenContextMenu(event->globalPos());
    event->accept();
}

void TTerm::OpenContextMenu(const QPoint& globalPos) {
    if (menu_ != nullptr) menu_->popup(globalPos);
}

}  // namespace qim
