// The decorated MDI frame of a window program: a menu bar from the program's menu
// resource, an MDI client area, a dockable tool bar whose buttons show bitmaps and hints,
// and a status bar whose left part shows the hint of the command under the mouse and
// whose right part holds the program's gadgets.
//
// Every command (menu item, tool-bar button, Command()) goes through one dispatch: the
// frame's own commands first (exit, tool bar and status bar on and off, the window
// arrangements), then the program's handler. A command that no one handles is greyed.
#pragma once

#include <QMainWindow>
#include <functional>
#include <set>

#include "platform/qt/widgets/menu_resource.h"

class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace platform {

// Command ids the frame handles itself.
inline constexpr int CM_EXIT = 24310;
inline constexpr int CM_VIEW_TOOLBAR = 32041;  // also the tool bar's window id
inline constexpr int CM_VIEW_STATUSBAR = 32040;
inline constexpr int CM_CASCADECHILDREN = 24361;
inline constexpr int CM_TILECHILDREN = 24362;  // side by side
inline constexpr int CM_TILECHILDRENHORIZ = 24363;
inline constexpr int CM_ARRANGEICONS = 24364;

// Cascades the children in view as the platform's MDI did: the one on top comes last,
// in front, with the title bars of those behind it in view above it.
void CascadeInStackingOrder(QMdiArea* area);

class DecoratedMdiFrame : public QMainWindow {
    Q_OBJECT

  public:
    // The frame takes the client; `menuId` names the menu bar in `resources`.
    DecoratedMdiFrame(const QString& caption, QMdiArea* client, const ResourceScript& resources,
                      int menuId, QWidget* parent = nullptr);

    QMdiArea* Client() const { return client_; }
    const ResourceScript& Resources() const { return resources_; }

    // The program's commands: `handled` lists the ids its handler takes.
    void SetCommandHandler(CommandSink handler, std::set<int> handled);
    // Runs a command as the menu would; false when it is greyed or unknown.
    bool Command(int id);
    bool IsCommandEnabled(int id) const;

    // The dockable tool bar, docked at the top.
    QToolBar* CreateToolBar(const QString& caption);
    QToolBar* ToolBar() const { return toolBar_; }
    // A button of the tool bar showing `bitmap`, with the hint of the command.
    QAction* AddToolButton(int id, const QPixmap& bitmap);

    // A gadget on the right of the status bar, after the ones added before.
    void AddStatusGadget(QWidget* gadget);

    // The window arrangements of the MDI client.
    void CascadeChildren();
    void TileChildren(Qt::Orientation orientation);
    void ArrangeIcons();

  private:
    void UpdateCommandEnablers();

    QMdiArea* client_;
    ResourceScript resources_;
    QToolBar* toolBar_ = nullptr;
    CommandSink handler_;
    std::set<int> handled_;
};

}  // namespace platform
