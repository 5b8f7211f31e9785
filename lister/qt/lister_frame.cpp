/*
 * Sets up the main window and carries commands from menus, tool bar and accelerators to their
 * receivers. UpdateRoute works out which ids are handled at the moment and enables those, and
 * Route picks the receiver again when a command arrives. Messages from the bus go straight to the
 * desktop.
 */
#include "lister/qt/lister_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QToolBar>
#include <algorithm>
#include <set>

#include "lister/qt/dos_text.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/window_texts.h"
#include "platform/qt/widgets/window_placement.h"

namespace qim {
namespace {

constexpr int kToolbarFontPoints = 10;

}  // namespace

TDMyFrame::TDMyFrame(BBSDSKTP* desktop, StatusField* status, platform::MessageBus& bus)
    : platform::DecoratedMdiFrame(AnsiText(window_text::kFrameCaption), desktop, ListerScript(),
                                  kMenu),
      desktop_(desktop),
      status_(status) {
    setObjectName(QStringLiteral("TDMyFrame"));
    setWindowIcon(ProgramIcon());
    CreateToolbar();
    CreateAccelerators();
    AddStatusGadget(status_);
    // The ids are gathered after the tool bar and accelerators exist, so theirs can be included.
    for (QAction* action : platform::CommandActions(this))
        commands_.push_back(platform::CommandIdOf(action));
    // One command can have several actions, as Alt+G and Ins both give CM_GETMSG. std::unique
    // drops only neighbours, hence the sort first.
    std::sort(commands_.begin(), commands_.end());
    commands_.erase(std::unique(commands_.begin(), commands_.end()), commands_.end());
    // Queued: a route change often comes from inside a command, while the handler runs.
    connect(desktop_, &BBSDSKTP::RouteChanged, this, &TDMyFrame::UpdateRoute, Qt::QueuedConnection);
    // The handler keeps a bare `this`, so it must be cleared before the frame is destroyed.
    bus.SetHandler([this](unsigned message, std::uint32_t wParam, std::int32_t lParam) {
        desktop_->EvRegisteredMessage(message, wParam, lParam);
    });
    UpdateRoute();
}

void TDMyFrame::CreateToolbar() {
    QToolBar* bar = CreateToolBar(AnsiText(window_text::kToolbarCaption));
    QFont font = bar->font();
    font.setPointSize(kToolbarFontPoints);
    bar->setFont(font);
    for (int id : kToolbarButtons) {
        if (id == 0)
            bar->addSeparator();
        else
            AddToolButton(id, CommandIcon(id).pixmap(20, 20));
    }
}

void TDMyFrame::CreateAccelerators() {
    for (const Accelerator& accelerator : kAccelerators) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("accelerator"));
        action->setShortcut(QKeySequence(QString::fromLatin1(accelerator.keys)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setProperty("commandId", accelerator.command);
        const int id = accelerator.command;
        connect(action, &QAction::triggered, this, [this, id] { Command(id); });
        addAction(action);
    }
}

// The active view may be null; then the desktop's commands alone stay enabled. The set is built
// anew each time, so nothing remains from the previous view.
void TDMyFrame::UpdateRoute() {
    const CommandTarget* view = desktop_->ActiveView();
    std::set<int> handled;
    for (int id : commands_)
        if ((view != nullptr && view->HandlesCommand(id)) || desktop_->HandlesCommand(id))
            handled.insert(id);
    SetCommandHandler([this](int id) { Route(id); }, std::move(handled));
}

// The receiver is asked again because updates are queued and the enabled set can lag behind the
// active view. A command that neither handles is dropped.
void TDMyFrame::Route(int id) {
    if (CommandTarget* view = desktop_->ActiveView(); view != nullptr && view->HandlesCommand(id)) {
        view->Command(id);
    } else if (desktop_->HandlesCommand(id)) {
        desktop_->Command(id);
    }
}

void TDMyFrame::closeEvent(QCloseEvent* event) {
    // The flag makes the clean-up run once, even if a second close event arrives.
    if (!closed_) {
        closed_ = true;
        // CleanupWindow gets the show state while the frame and its list windows are still open.
        desktop_->CleanupWindow(platform::GetPlacement(this).showCmd);
        // The list windows close now, so the index is trimmed before the program ends.
        desktop_->closeAllSubWindows();
    }
    platform::DecoratedMdiFrame::closeEvent(event);
}

}  // namespace qim
