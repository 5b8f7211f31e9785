#include "lister/qt/bbs_desktop.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <utility>

#include "lister/qt/about_dialog.h"
#include "lister/qt/dos_text.h"
#include "lister/qt/send_list_window.h"
#include "lister/qt/window_texts.h"
#include "platform/qt/widgets/mdi_frame.h"
#include "platform/qt/widgets/window_placement.h"

namespace qim {

BBSDSKTP::BBSDSKTP(const ListerHosts& hosts, ListerShell& shell, QWidget* parent)
    : QMdiArea(parent), hosts_(hosts), shell_(shell) {
    setObjectName(QStringLiteral("BBSDSKTP"));
    connect(this, &QMdiArea::subWindowActivated, this, &BBSDSKTP::RouteChanged);
}

BBSDSKTP::~BBSDSKTP() {
    // The windows close (and the list trims its index) while the desktop is whole.
    for (QMdiSubWindow* child : subWindowList()) delete child;
}

void BBSDSKTP::SetupWindow() {
    shell_.SetupDesktop();
    // "BBS List" first, given the "Send List" view it queues replies in.
    SNDVIEW* send = MakeSendView();
    OpenBbsList();
    OpenSendList(send);
}

QMdiSubWindow* BBSDSKTP::AddChild(QWidget* view, std::string_view caption) {
    QMdiSubWindow* child = addSubWindow(view);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowTitle(AnsiText(caption));
    child->resize(640, 420);
    platform::TrackNormalGeometry(child);
    connect(child, &QObject::destroyed, this, &BBSDSKTP::RouteChanged, Qt::QueuedConnection);
    return child;
}

void BBSDSKTP::OpenBbsList() {
    ListerShell& shell = shell_;
    // The "Send List" the view queues in is the one open at the time; none while closed.
    auto* view = new BBSVIEW(hosts_, {[&shell] { return shell.ForwarderSeen(); },
                                      [&shell](std::uint32_t wParam) { shell.PostReadNow(wParam); },
                                      [this] { return SendView(); }});
    // The shell must not reach a list that is gone.
    connect(view, &QObject::destroyed, [&shell] { shell.SetBbsList(nullptr); });
    shell_.SetBbsList(&view->Core().List());
    bbsView_ = view;
    bbsChild_ = AddChild(view, window_text::kBbsListCaption);
}

SNDVIEW* BBSDSKTP::MakeSendView() {
    auto* view = new SNDVIEW(hosts_, shell_);
    ListerShell& shell = shell_;
    connect(view, &QObject::destroyed, [&shell] { shell.SetSendList(nullptr); });
    shell_.SetSendList(view);
    sendView_ = view;
    return view;
}

void BBSDSKTP::OpenSendList(SNDVIEW* view) {
    sendChild_ = AddChild(view, window_text::kSendListCaption);
}

void BBSDSKTP::RestoreChildren() {
    const ShowStates states = ReadShowStates(hosts_.settings);
    // The window shown last becomes the active one.
    const std::pair<QMdiSubWindow*, int> order[] = {
        states.bbsListActive ? std::pair{sendChild_, states.sendList}
                             : std::pair{bbsChild_, states.bbsList},
        states.bbsListActive ? std::pair{bbsChild_, states.bbsList}
                             : std::pair{sendChild_, states.sendList},
    };
    // The cascade arranges only the windows in view: both come up in the normal state,
    // are cascaded and made wide enough for their columns, then take their stored states.
    for (const auto& [child, state] : order) {
        if (child == nullptr) continue;
        child->showNormal();
        child->raise();
    }
    platform::CascadeInStackingOrder(this);
    for (const auto& [child, state] : order) {
        if (child != nullptr) FitColumns(child);
    }
    for (const auto& [child, state] : order) {
        if (child == nullptr) continue;
        platform::ShowWithCommand(child, state);
        setActiveSubWindow(child);
    }
}

void BBSDSKTP::FitColumns(QMdiSubWindow* child) {
    // A pane's share of the window's width is what the window's layout gives it, so the
    // window grows a few times until every list shows its columns whole.
    for (int pass = 0; pass < 4; ++pass) {
        int grow = 0;
        for (const QTableView* table : child->findChildren<QTableView*>()) {
            if (!table->isVisible() || table->width() <= 0) continue;
            const QHeaderView* rows = table->verticalHeader();
            const int wanted =
                table->horizontalHeader()->length() + (rows->isVisible() ? rows->width() : 0) +
                table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth();
            const int missing = wanted - table->width();
            if (missing <= 0) continue;
            grow = std::max(grow, (missing * child->width() + table->width() - 1) / table->width());
        }
        if (grow == 0) return;
        QWidget* frame = window();
        const int room = viewport()->width() - child->x();
        if (child->width() + grow > room && frame->windowState() == Qt::WindowNoState) {
            // The frame grows with it, as far as the screen allows.
            const QRect screen = frame->screen()->availableGeometry();
            const int width =
                std::min(frame->width() + child->width() + grow - room,
                         screen.width() - (frame->frameGeometry().width() - frame->width()));
            frame->resize(std::max(width, frame->width()), frame->height());
        }
        child->resize(child->width() + grow, child->height());
    }
}

void BBSDSKTP::CleanupWindow(int mainShow) {
    ShowStates states = ReadShowStates(hosts_.settings);
    states.main = mainShow;
    // A window the user closed keeps the state it was last saved with.
    if (sendChild_) states.sendList = platform::GetPlacement(sendChild_).showCmd;
    if (bbsChild_) states.bbsList = platform::GetPlacement(bbsChild_).showCmd;
    states.bbsListActive = !(sendChild_ && currentSubWindow() == sendChild_);
    WriteShowStates(hosts_.settings, states);
}

bool BBSDSKTP::HandlesCommand(int id) const {
    return id == CM_ABOUT || id == CM_SENDLIST || id == CM_BBSLIST || id == CM_PROPERTIES ||
           id == CM_FONTSELECTION || id == CM_HELPTOPICS || id == CM_WHATSTHIS;
}

void BBSDSKTP::Command(int id) {
    switch (id) {
        case CM_ABOUT:
            CmAbout();
            break;
        case CM_SENDLIST:
            CmSendList();
            break;
        case CM_BBSLIST:
            CmBbsList();
            break;
        case CM_PROPERTIES:
            CmProperties();
            break;
        case CM_FONTSELECTION:
            CmFontSelection();
            break;
        case CM_HELPTOPICS:
            CmHelpTopics();
            break;
        case CM_WHATSTHIS:
            CmWhatsThis();
            break;
        default:
            break;
    }
}

void BBSDSKTP::CmBbsList() {
    if (bbsChild_ && bbsView_) {
        setActiveSubWindow(bbsChild_);
        bbsChild_->raise();
        return;
    }
    OpenBbsList();
    bbsChild_->showNormal();
    setActiveSubWindow(bbsChild_);
}

void BBSDSKTP::CmSendList() {
    if (sendChild_ && sendView_) {
        setActiveSubWindow(sendChild_);
        sendChild_->raise();
        return;
    }
    OpenSendList(MakeSendView());
    sendChild_->showNormal();
    setActiveSubWindow(sendChild_);
}

void BBSDSKTP::CmAbout() {
    auto* about = new ABOUTDIAL(this);
    about->show();
}

CommandTarget* BBSDSKTP::ActiveView() const {
    QMdiSubWindow* child = currentSubWindow();
    if (child == nullptr) return nullptr;
    return dynamic_cast<CommandTarget*>(child->widget());
}

void BBSDSKTP::EvRegisteredMessage(unsigned message, std::uint32_t wParam, std::int32_t lParam) {
    BBSVIEW* view = bbsView_;
    if (view != nullptr) view->BeforeListUpdate();
    const ShellEvent event = shell_.OnMessage(message, wParam, lParam);
    if (view != nullptr) view->AfterListUpdate(event);
}

}  // namespace qim
