/*
 * Holds the forwarder's monitor panes inside the MDI area and joins them to the forward session,
 * which it creates and for which it also acts as host. SetupWindow reads the settings, sets up the
 * engine link, makes the panes and starts the timer; RestorePlacements needs those panes, and
 * CleanupWindow stores the layout and closes the link. Menu and tool-bar ids come in through
 * Command, which passes them to the session or to a handler here, while timer ticks go straight to
 * the session. Going the other way, the session reaches panes through its Panes table and shows
 * its state through the Set... methods. paneList_ and paneWindows_ run in parallel, so one index
 * names a pane and its window in both.
 */
#include "forwarder/qt/fwd_mdi_client.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <cstdlib>

#include "common/msg_counter.h"
#include "common/qt/screen_font.h"
#include "common/station_setup.h"
#include "forwarder/fwd_texts.h"
#include "forwarder/qt/about_dialog.h"
#include "forwarder/qt/find_port.h"
#include "forwarder/qt/fwd_fonts.h"
#include "forwarder/qt/fwd_resources.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "forwarder/qt/tterm.h"
#include "platform/codepage.h"
#include "platform/qt/widgets/colorref.h"
#include "platform/qt/widgets/help_window.h"
#include "platform/qt/widgets/sound.h"
#include "platform/qt/widgets/status_gadgets.h"
#include "platform/qt/widgets/window_placement.h"

namespace qim {

namespace {

// The length is passed because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The setting is a decimal number; a text that does not begin with one gives 0.
std::uint32_t ColourSetting(const Settings& settings, Key key) {
    return static_cast<std::uint32_t>(std::strtol(settings.Text(key).c_str(), nullptr, 10));
}

}  // namespace

// The session is given host_, so host_ must be declared before session_ in the class: members are
// initialised in declaration order, whatever the order of this list. The timer is only configured
// here, so no tick can reach a session that SetupWindow has not prepared.
FwdMdiClient::FwdMdiClient(const FwdServices& services, QWidget* parent)
    : QMdiArea(parent),
      services_(services),
      settings_(Program::Forwarder, services.iniPath),
      host_{services.dde, services.clock, services.boxes, *this, *this},
      session_(std::make_unique<FwdSession>(host_, services.bus, *this, settings_)) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without the menu resource contextMenu_ stays unset, and viewportEvent then leaves the right
    // click to QMdiArea.
    if (const platform::MenuResource* menu = ForwarderResources().Menu(MENU_CLIENT_CONTEXT)) {
        contextMenu_ = platform::BuildPopupMenu(
            *menu, [this](int id) { Command(id); }, this);
    }
    timer_.setInterval(FWD_TIMER_MS);
    timer_.setProperty("id", FWD_TIMER_ID);
    connect(&timer_, &QTimer::timeout, this, &FwdMdiClient::TimerTick);
}

FwdMdiClient::~FwdMdiClient() {
    CleanupWindow();
    // The panes go with their windows; the session must not reach them afterwards.
    session_->Panes.fill(nullptr);
}

// The gadgets must be attached before SetupWindow: the setters drop a text or image while their
// gadget is null and do not keep it for later.
void FwdMdiClient::AttachGadgets(platform::TextGadget* statusText,
                                 platform::BitmapGadget* connection, platform::BitmapGadget* mail) {
    statusText_ = statusText;
    connection_ = connection;
    mail_ = mail;
}

void FwdMdiClient::AttachFontCombos(TComboBoxAsGadget* faces, TComboBoxAsGadget* sizes) {
    faceCombo_ = faces;
    sizeCombo_ = sizes;
}

// The order matters: settings first, then the session, the link, the panes, and the timer last.
void FwdMdiClient::SetupWindow() {
    FwdSession& s = *session_;
    SetConnectionIndicator(1);
    SetMailIndicator(s.MailState);
    SetStatusText(text::kStatusFirst);

    s.ReadSettings();
    // What cannot be made or raised here fails later where the file is used, with its box.
    (void)CreateStationFiles(MSG_COUNTER_START_FORWARDER);
    (void)RaiseCounterToMid(settings_.Number(Key::BbsMid));
    s.SetupSession();

    paneLogFont_ = ReadFontSettings(settings_.iniPath(), fontSection_, StationFontDefaults());
    // Comes before MakePanes, which takes the number of panes and their captions from the
    // session's PortCount and PortNames.
    s.DdeLinkSetup();

    // These values are handed to each pane's constructor, so they must be read before MakePanes
    // runs.
    scrollLines_ = settings_.Number(Key::PacketScrollBuffer);
    multiMonitor_ = settings_.Number(Key::PacketMultiMonitor);
    textColour_ = platform::ToColorRef(palette().color(QPalette::Text));
    ownCallColour_ = ColourSetting(settings_, Key::PacketMyCallColor);
    headerColour_ = ColourSetting(settings_, Key::PacketHeaderColor);
    MakePanes();

    platform::PlaySound(text::kWelcomeSound);
    timer_.start();
    // Remembered so that CleanupWindow stops the timer only if it really started.
    timerStarted_ = timer_.isActive();
    if (!timerStarted_) {
        services_.boxes.ShowMessage(text::kNoTimers, text::kFwdCaption, BoxIcon::None);
        services_.boxes.RequestQuit();
    }
}

// Makes one pane in its own MDI window and returns it for the caller to enter in the session's
// Panes.
TTerm* FwdMdiClient::MakePane(int id, const QString& caption) {
    auto* child = new QMdiSubWindow;
    // Closing the window must not delete it: paneWindows_, paneList_ and the session's Panes keep
    // plain pointers to it and its pane.
    child->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* pane = new TTerm(child, scrollLines_, true, headerColour_, textColour_, ownCallColour_,
                           id, nullptr, session_->BaseCall);
    child->setWidget(pane);
    child->setWindowTitle(caption);
    child->setWindowIcon(ForwarderIcon(ICON_FRAME));
    addSubWindow(child);
    pane->SetupWindow();
    platform::TrackNormalGeometry(child);
    child->show();
    // Both lists grow together here; PaneOfChild and the stored placements rely on equal indexes.
    paneList_.push_back(pane);
    paneWindows_.push_back(child);
    return pane;
}

// With multiMonitor_ at 1 each port gets its own pane, and no ports means no panes. Otherwise one
// pane serves all ports.
void FwdMdiClient::MakePanes() {
    FwdSession& s = *session_;
    if (multiMonitor_ == 1) {
        for (int i = 0; i < s.PortCount && i < kMaxPorts; ++i) {
            const QString name = FromUtf8(platform::ToUtf8(s.PortNames[static_cast<std::size_t>(i)],
                                                           platform::OemCodePage()));
            s.Panes[static_cast<std::size_t>(i)] = MakePane(i, name);
        }
    } else {
        TTerm* pane = MakePane(kPaneIdSingle, FromUtf8(text::kSinglePaneCaption));
        // Every port's entry points to the same pane. With 3 ports, entries 0 to 2 are filled;
        // with 0 ports, entry 0 still is, so the pane can be reached.
        const int entries = std::max(1, std::min(s.PortCount, kMaxPanes));
        for (int i = 0; i < entries; ++i) s.Panes[static_cast<std::size_t>(i)] = pane;
    }
    // Comes last because SetPaneFont reaches only panes already in paneList_.
    SetPaneFont(paneLogFont_);
}

int FwdMdiClient::PaneDpiY() const {
    if (!paneList_.empty()) return paneList_.front()->logicalDpiY();
    // Without panes (no ports) the screen's resolution stands in for the first pane's.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        return static_cast<int>(screen->logicalDotsPerInchY());
    }
    // The usual logical resolution at normal scale, used only when there is neither a pane nor a
    // screen.
    return 96;
}

// Sets the drawn font and its code page together, as both follow from the same logical font. It
// does not update paneLogFont_; callers do that themselves.
void FwdMdiClient::SetPaneFont(const LogFont& font) {
    paneFont_ = ScreenFont(font);
    const platform::CodePage page = ScreenCodePage(font);
    for (TTerm* pane : paneList_) pane->SetPaneFont(paneFont_, page);
}

// A font with the OEM character set needs no conversion, so it turns the flag off and stores "0";
// any other stores "1". Start-up sets the pane font without coming here, so the stored choice is
// not overwritten then.
void FwdMdiClient::SetOemToAnsi(const LogFont& font) {
    const bool convert = font.charSet != OEM_CHARSET;
    session_->OemToAnsi = convert;
    settings_.Write(Key::PacketOemAnsi, convert ? "1" : "0");
}

// Works from the outside in: the frame, its layout, the cascade, then each child. The panes must
// exist, and window() must already be the frame.
void FwdMdiClient::RestorePlacements() {
    QWidget* frame = window();
    const std::string place = settings_.Text(Key::WindowPlace);
    if (place.size() > 2) {
        // A value that does not hold all ten numbers leaves the frame where it is.
        if (const auto placement = platform::ParsePlacement(place)) {
            platform::SetPlacement(frame, *placement);
        }
    }
    // The client must have its size before the children are cascaded over it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (frame->layout() != nullptr) frame->layout()->activate();
    cascadeSubWindows();
    // A single pane is always maximized; its placement is neither stored nor read.
    if (multiMonitor_ != 1) {
        if (!paneWindows_.empty()) paneWindows_.front()->showMaximized();
        return;
    }
    for (std::size_t i = 0; i < paneWindows_.size(); ++i) {
        QMdiSubWindow* child = paneWindows_[i];
        const int n = static_cast<int>(i);
        platform::WindowPlacement placement = platform::GetPlacement(child);
        platform::WindowPlacement stored = placement;
        stored.left = settings_.IndexedNumber(Key::WindowRestoreL, n);
        stored.top = settings_.IndexedNumber(Key::WindowRestoreT, n);
        stored.right = settings_.IndexedNumber(Key::WindowRestoreR, n);
        stored.bottom = settings_.IndexedNumber(Key::WindowRestoreB, n);
        // Without a stored rectangle the child keeps its cascaded one.
        if (stored.right > stored.left && stored.bottom > stored.top) placement = stored;
        placement.showCmd = settings_.IndexedNumber(Key::WindowShow, n);
        platform::SetPlacement(child, placement);
    }
    const int active = settings_.Number(Key::WindowActive);
    // The stored index may exceed the panes of this run, for example 3 when only 2 ports are
    // reported; it is then ignored.
    if (active >= 0 && active < static_cast<int>(paneWindows_.size())) {
        setActiveSubWindow(paneWindows_[static_cast<std::size_t>(active)]);
    }
}

// Runs once, however often it is called; the destructor calls it too. The frame and the pane
// windows must still exist, as their placements are read here.
void FwdMdiClient::CleanupWindow() {
    if (cleanedUp_) return;
    cleanedUp_ = true;
    settings_.Write(Key::WindowPlace, platform::FormatPlacement(platform::GetPlacement(window())));
    if (multiMonitor_ == 1) {
        for (std::size_t i = 0; i < paneWindows_.size(); ++i) {
            if (paneWindows_[i] == activeSubWindow()) {
                // With no active child nothing is written, and the earlier index stays stored.
                settings_.WriteNumber(Key::WindowActive, static_cast<long long>(i));
            }
        }
        for (std::size_t i = 0; i < paneWindows_.size(); ++i) {
            const int n = static_cast<int>(i);
            const platform::WindowPlacement p = platform::GetPlacement(paneWindows_[i]);
            settings_.WriteIndexedNumber(Key::WindowShow, n, p.showCmd);
            settings_.WriteIndexedNumber(Key::WindowRestoreL, n, p.left);
            settings_.WriteIndexedNumber(Key::WindowRestoreR, n, p.right);
            settings_.WriteIndexedNumber(Key::WindowRestoreT, n, p.top);
            settings_.WriteIndexedNumber(Key::WindowRestoreB, n, p.bottom);
        }
    }
    printer_.reset();
    platform::PlaySound(text::kGoodbyeSound);
    // Stopped before the link closes, so that no tick drives the session over a closed link.
    if (timerStarted_) timer_.stop();
    session_->DdeLinkClose();
    if (fontTableAcquired_) {
        ReleaseFontTable();
        fontTableAcquired_ = false;
    }
}

// Holds the same ids as the switch in Command; a new command has to be added to both.
const std::set<int>& FwdMdiClient::Commands() {
    static const std::set<int> ids{CM_PROPERTIES, CM_PRINT,         CM_FONTS,    CM_ZAP,
                                   CM_CONNECTNOW, CM_DISCONNECTNOW, CM_MHEARD,   CM_BEACONTX,
                                   CM_HELP,       CM_ABOUT,         CM_FONTNAME, CM_FONTSIZE};
    return ids;
}

void FwdMdiClient::Command(int id) {
    switch (id) {
        case CM_PROPERTIES:
            CmProperties();
            break;
        case CM_PRINT:
            CmPrint();
            break;
        case CM_FONTS:
            CmFonts();
            break;
        // Either box leads to the same handler, which reads face and size together.
        case CM_FONTNAME:
        case CM_FONTSIZE:
            CmFontCombo();
            break;
        case CM_ZAP:
            session_->CmZap();
            break;
        case CM_CONNECTNOW:
            session_->CmConnectNow();
            break;
        case CM_DISCONNECTNOW:
            session_->CmDisconnectNow();
            break;
        case CM_MHEARD:
            session_->CmMHeard();
            break;
        case CM_BEACONTX:
            session_->CmBeaconTx();
            break;
        case CM_HELP:
            CmHelp();
            break;
        case CM_ABOUT:
            CmAbout();
            break;
        default:
            break;
    }
}

void FwdMdiClient::TimerTick() {
    session_->ForwardTimerProc();
}

// A null child, as when no window is active, matches nothing and gives null.
TTerm* FwdMdiClient::PaneOfChild(const QMdiSubWindow* child) const {
    for (std::size_t i = 0; i < paneWindows_.size(); ++i) {
        if (paneWindows_[i] == child) return paneList_[i];
    }
    return nullptr;
}

// A single pane prints under the first port's name. With a pane per port, the active one is looked
// up in the session's Panes to find its port's name; with no active pane nothing is printed.
void FwdMdiClient::CmPrint() {
    FwdSession& s = *session_;
    TTerm* pane = nullptr;
    std::string title;
    if (multiMonitor_ != 1) {
        pane = paneList_.empty() ? nullptr : paneList_.front();
        title = s.PortNames[0];
    } else if (TTerm* active = PaneOfChild(activeSubWindow())) {
        for (int i = 0; i < s.PortCount && i < kMaxPorts; ++i) {
            if (s.Panes[static_cast<std::size_t>(i)] == active) {
                pane = active;
                title = s.PortNames[static_cast<std::size_t>(i)];
                break;
            }
        }
    }
    if (pane == nullptr) return;
    // Made at the first print and kept until CleanupWindow, so later prints use the same printer
    // object.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pane->Print(printer_.get(), FromUtf8(platform::ToUtf8(title, platform::OemCodePage())));
}

void FwdMdiClient::CmHelp() {
    platform::ShowHelpContents(this, platform::FindHelpFile(FromUtf8(text::kHelpFile)));
}

void FwdMdiClient::CmAbout() {
    ShowAbout(kAboutSeconds);
}

void FwdMdiClient::ShowAbout(int seconds) {
    // The delay is given in milliseconds: 5 seconds become 5000. The box is a child of this window
    // and is destroyed with it at the latest.
    about_ = new ABOUTDIAL(this, seconds * 1000);
    about_->setModal(false);
    about_->show();
}

// --- hosts ---

void FwdMdiClient::SetStatusText(std::string_view text) {
    if (statusText_)
        statusText_->SetText(FromUtf8(platform::ToUtf8(text, platform::OemCodePage())));
}

void FwdMdiClient::SetConnectionIndicator(int image) {
    if (connection_) connection_->SelectImage(image);
}

void FwdMdiClient::SetMailIndicator(int image) {
    if (mail_) mail_->SelectImage(image);
}

MonitorPane* FwdMdiClient::ActivePane() {
    return PaneOfChild(activeSubWindow());
}

int FwdMdiClient::FindPort(const std::array<std::string, kMaxPorts>& names, int count,
                           int current) {
    // Execute returns only when the dialog has closed, so the dialog can live on the stack.
    FINDPORT dialog(this, names, count, current);
    return dialog.Execute();
}

bool FwdMdiClient::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ContextMenu && contextMenu_ != nullptr) {
        // popup returns at once; the chosen id arrives later through Command. Returning true ends
        // the handling of the event here.
        contextMenu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QMdiArea::viewportEvent(event);
}

}  // namespace qim
