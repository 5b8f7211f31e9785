// Menu and string resources of a program, kept as a resource script: menus by numeric
// id or by name with their popups, items and separators, and a string table. Each menu item becomes
// an action that carries its command id (property "commandId") and reports it to one
// command sink; string-table entries give hints as "status text\ntool tip".
//
//   MENU 100
//   POPUP "&File"
//     MENUITEM "&Properties", 1204
//     MENUITEM SEPARATOR
//   END
//   END
//   STRINGTABLE
//     1201, "ZAP BBS NOW\nZap BBS Now"
//   END
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace platform {

struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    QString text;  // "&Undo\tCtrl+Z": the part after the TAB shows as the shortcut
    int id = 0;
    std::vector<MenuItem> items;  // of a popup
};

struct MenuResource {
    int id = 0;
    QString name;  // of a menu named instead of numbered
    std::vector<MenuItem> items;
};

class ResourceScript {
  public:
    // nullopt with `error` set when the script is malformed.
    static std::optional<ResourceScript> Parse(const QString& text, QString* error = nullptr);
    // Reads a script from a file or a Qt resource (":/...").
    static std::optional<ResourceScript> Load(const QString& path, QString* error = nullptr);

    const MenuResource* Menu(int id) const;
    // A named menu; names match without regard to case.
    const MenuResource* Menu(const QString& name) const;
    // Empty when the table has no such string.
    QString String(int id) const;

    // Merges another script's menus and strings into this one.
    void Merge(const ResourceScript& other);

  private:
    std::map<int, MenuResource> menus_;
    std::map<QString, MenuResource> namedMenus_;  // by upper-case name
    std::map<int, QString> strings_;
};

using CommandSink = std::function<void(int id)>;

// The command id an action of a built menu carries, 0 for none.
int CommandIdOf(const QAction* action);

// Fills a menu bar with the resource's popups; every command reaches `sink`.
void BuildMenuBar(QMenuBar* bar, const MenuResource& menu, const CommandSink& sink);
// A popup menu holding the resource's top level (commands, separators and popups).
QMenu* BuildPopupMenu(const MenuResource& menu, const CommandSink& sink, QWidget* parent);

// Every action with a command id below `root`.
std::vector<QAction*> CommandActions(const QObject* root);
QAction* FindCommandAction(const QObject* root, int id);

// Status text and tool tip of a command from the string table ("status\ntip").
void ApplyHint(QAction* action, const ResourceScript& script);

}  // namespace platform
