/*
 * Builds a main window around an MDI area and sends menu items and tool buttons through Command.
 * IsCommandEnabled decides both what Command accepts and which actions are grey, so the two agree.
 * Actions are recognised by their "commandId" property. The program's handler arrives later
 * through SetCommandHandler, which refreshes the greying, and CreateToolBar must come before
 * AddToolButton, which uses the bar.
 */
#include "platform/qt/widgets/mdi_frame.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace platform {

namespace {

const std::set<int>& FrameCommands() {
    static const std::set<int> ids{
        CM_EXIT,         CM_VIEW_TOOLBAR,      CM_VIEW_STATUSBAR, CM_CASCADECHILDREN,
        CM_TILECHILDREN, CM_TILECHILDRENHORIZ, CM_ARRANGEICONS};
    return ids;
}

}  // namespace

DecoratedMdiFrame::DecoratedMdiFrame(const QString& caption, QMdiArea* client,
                                     const ResourceScript& resources, int menuId, QWidget* parent)
    : QMainWindow(parent), client_(client), resources_(resources) {
    setWindowTitle(caption);
    setCentralWidget(client_);
    // The menu is taken from the frame's own copy of the resources. An unknown menu id leaves the
    // menu bar without items.
    if (const MenuResource* menu = resources_.Menu(menuId)) {
        BuildMenuBar(menuBar(), *menu, [this](int id) { Command(id); });
    }
    for (QAction* action : CommandActions(menuBar())) {
        ApplyHint(action, resources_);
        if (CommandIdOf(action) == CM_VIEW_STATUSBAR || CommandIdOf(action) == CM_VIEW_TOOLBAR) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    statusBar()->setSizeGripEnabled(true);
    // There is no handler yet, so only the frame's own commands are enabled here.
    UpdateCommandEnablers();
}

void DecoratedMdiFrame::SetCommandHandler(CommandSink handler, std::set<int> handled) {
    handler_ = std::move(handler);
    handled_ = std::move(handled);
    UpdateCommandEnablers();
}

bool DecoratedMdiFrame::IsCommandEnabled(int id) const {
    // Testing handler_ here also protects Command, which calls it in its default case; calling an
    // empty std::function throws.
    return FrameCommands().count(id) != 0 || (handler_ && handled_.count(id) != 0);
}

void DecoratedMdiFrame::UpdateCommandEnablers() {
    // Menu bar and tool bar are both children of the frame, so one search finds the actions of
    // both.
    for (QAction* action : CommandActions(this)) {
        action->setEnabled(IsCommandEnabled(CommandIdOf(action)));
    }
}

bool DecoratedMdiFrame::Command(int id) {
    if (!IsCommandEnabled(id)) return false;
    switch (id) {
        case CM_EXIT:
            close();
            return true;
        case CM_VIEW_TOOLBAR:
            if (toolBar_ != nullptr) toolBar_->setVisible(!toolBar_->isVisible());
            break;
        case CM_VIEW_STATUSBAR:
            statusBar()->setVisible(!statusBar()->isVisible());
            break;
        case CM_CASCADECHILDREN:
            CascadeChildren();
            return true;
        case CM_TILECHILDREN:
            TileChildren(Qt::Vertical);
            return true;
        case CM_TILECHILDRENHORIZ:
            TileChildren(Qt::Horizontal);
            return true;
        case CM_ARRANGEICONS:
            ArrangeIcons();
            return true;
        default:
            handler_(id);
            return true;
    }
    // The View items show whether their bar is shown.
    for (QAction* action : CommandActions(menuBar())) {
        // A checkable action flips its own mark when clicked, so the mark is set again from the
        // bar's real state. This also covers a call of Command() without a click, and a frame
        // without a tool bar, whose item goes back to unchecked.
        if (CommandIdOf(action) == CM_VIEW_TOOLBAR) {
            action->setChecked(toolBar_ != nullptr && toolBar_->isVisible());
        }
        if (CommandIdOf(action) == CM_VIEW_STATUSBAR) {
            action->setChecked(statusBar()->isVisible());
        }
    }
    return true;
}

QToolBar* DecoratedMdiFrame::CreateToolBar(const QString& caption) {
    toolBar_ = new QToolBar(caption, this);
    toolBar_->setObjectName(QString::number(CM_VIEW_TOOLBAR));
    toolBar_->setProperty("id", CM_VIEW_TOOLBAR);
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // Hiding the bar by its own means keeps the View item honest as well.
    connect(toolBar_, &QToolBar::visibilityChanged, this, [this](bool visible) {
        if (QAction* item = FindCommandAction(menuBar(), CM_VIEW_TOOLBAR)) {
            item->setChecked(visible);
        }
    });
    return toolBar_;
}

QAction* DecoratedMdiFrame::AddToolButton(int id, const QPixmap& bitmap) {
    QAction* action = new QAction(QIcon(bitmap), QString(), toolBar_);
    action->setProperty("commandId", id);
    ApplyHint(action, resources_);
    // A button may be added before or after SetCommandHandler: here it gets the present state, and
    // a later handler refreshes it.
    action->setEnabled(IsCommandEnabled(id));
    connect(action, &QAction::triggered, this, [this, id] { Command(id); });
    toolBar_->addAction(action);
    return action;
}

void DecoratedMdiFrame::AddStatusGadget(QWidget* gadget) {
    statusBar()->addPermanentWidget(gadget);
}

void CascadeInStackingOrder(QMdiArea* area) {
    const QMdiArea::WindowOrder order = area->activationOrder();
    // cascadeSubWindows places the windows in the area's activation order. That setting also
    // steers stepping from window to window, so it is changed only for the call and then put back.
    area->setActivationOrder(QMdiArea::StackingOrder);
    area->cascadeSubWindows();
    area->setActivationOrder(order);
}

void DecoratedMdiFrame::CascadeChildren() {
    CascadeInStackingOrder(client_);
}

void DecoratedMdiFrame::TileChildren(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : client_->subWindowList()) {
        // Hidden and minimized children keep their place and get no share of the area.
        if (window->isVisible() && !window->isMinimized()) windows << window;
    }
    if (windows.isEmpty()) return;
    const QRect area = client_->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* window = windows[i];
        // A maximized window is restored first, so that it takes its tile as a normal window.
        if (window->isMaximized()) window->showNormal();
        if (orientation == Qt::Vertical) {
            // Each edge is computed from the full width, so rounding leaves no gap: a width of
            // 1000 with 3 windows gives x = 0, 333 and 666, and widths 333, 333 and 334.
            const int x = area.width() * i / n;
            window->setGeometry(x, 0, area.width() * (i + 1) / n - x, area.height());
        } else {
            const int y = area.height() * i / n;
            window->setGeometry(0, y, area.width(), area.height() * (i + 1) / n - y);
        }
    }
}

// Lines the minimized children up in rows from the bottom left corner, starting a new row above
// when one is full.
void DecoratedMdiFrame::ArrangeIcons() {
    const QRect area = client_->viewport()->rect();
    int x = 0;
    int y = area.bottom();
    for (QMdiSubWindow* window : client_->subWindowList()) {
        if (!window->isMinimized()) continue;
        const QSize size = window->size();
        // In an area 500 wide, icons of 160 sit at 0, 160 and 320; the fourth would end at 640 and
        // starts a new row. The test x > 0 keeps an icon wider than the area from leaving an empty
        // row.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        // y is the last pixel row of the icons, hence the + 1: with a bottom of 399, an icon 30
        // high gets its top at 370.
        window->move(x, y - size.height() + 1);
        x += size.width();
    }
}

}  // namespace platform
