#include "forwarder/qt/fwd_program.h"

#include <QApplication>
#include <QTimer>
#include <ctime>

#include "common/settings.h"
#include "forwarder/fwd_texts.h"
#include "forwarder/qt/fwd_frame.h"
#include "common/station_setup.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "platform/qt/dbus_dde_client.h"
#include "platform/qt/dbus_message_bus.h"
#include "platform/qt/widgets/message_box.h"
#include "platform/qt/widgets/window_placement.h"

namespace qim {

TQIMFWDSPLASH::TQIMFWDSPLASH()
    : platform::SplashWindow(
          platform::LoadPictureFile(QString::fromUtf8(
              text::kSplashPicture.data(), static_cast<qsizetype>(text::kSplashPicture.size()))),
          QSize(400, 300), kSplashMs, std::string(text::kSplashSound)) {}

void QtMessageBoxes::ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon,
                                 BoxButtons buttons) {
    platform::MessageIcon shown = platform::MessageIcon::None;
    if (icon == BoxIcon::Stop) shown = platform::MessageIcon::Stop;
    if (icon == BoxIcon::Information) shown = platform::MessageIcon::Information;
    // Never the splash: it closes by itself, and would take the box with it.
    QWidget* owner = QApplication::activeWindow();
    // The cast also gives null for a null owner, so with no active window the box simply has no
    // owner.
    if (qobject_cast<platform::SplashWindow*>(owner) != nullptr) owner = nullptr;
    platform::ShowMessageBox(owner, text, caption, shown,
                             buttons == BoxButtons::OkCancel ? platform::MessageButtons::OkCancel
                                                             : platform::MessageButtons::Ok);
}

void QtMessageBoxes::RequestQuit() {
    // Set at once, so QuitRequested already answers true while the timer still waits for the loop.
    quit_ = true;
    // Takes effect once the message loop runs.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

std::int64_t SystemClock::Now() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

TQIMFWDBBS::TQIMFWDBBS(const FwdServices& services, bool splash)
    : services_(services), showSplash_(splash) {}

TQIMFWDBBS::~TQIMFWDBBS() {
    // A quit without a close of the frame still saves the placements and ends the link.
    if (client_ != nullptr) client_->CleanupWindow();
    // The frame goes only after the client's clean-up, which therefore still finds its windows
    // standing.
    delete frame_;
    TermInstance();
}

void TQIMFWDBBS::InitMainWindow() {
    if (showSplash_) {
        splash_ = new TQIMFWDSPLASH;
        splash_->Start();
    }
    // A folder that cannot be made fails the file operations that need it, each with its box.
    (void)CreateStationFolders(kForwarderFolders);
    client_ = new FwdMdiClient(services_);
    frame_ = new TDMyFrame(client_, services_.bus);
    frame_->CreateToolbar();
    frame_->CreateStatusBar();
}

bool TQIMFWDBBS::InitInstance() {
    // Before any station file is touched: two forwarders in one folder would both connect
    // and file the same downloads under other numbers. A folder that cannot hold the lock
    // file cannot hold mail either; its file operations fail on their own.
    if (stationLock_.TryLock(std::string(kStationLockFile)) == platform::LockResult::HeldByOther) {
        services_.boxes.ShowMessage(text::kAlreadyRunning, text::kMailrunCaption, BoxIcon::Stop);
        return false;
    }
    InitEngineLibrary(services_.dde, services_.boxes);
    InitMainWindow();
    client_->SetupWindow();
    const Settings settings(Program::Forwarder, services_.iniPath);
    frame_->resize(760, 540);
    platform::ShowWithCommand(frame_, settings.Number(Key::WindowCmdShow));
    client_->RestorePlacements();
    if (settings.Number(Key::FontsEnable) == 1) client_->FillFontCombos();
    // A lister started before us asked while nobody answered; tell it now, so it does not
    // trim the index under our feet.
    frame_->PostForwarderActive();
    return true;
}

void TQIMFWDBBS::TermInstance() {
    // An explicit call sets terminated_, and the destructor's later call then returns here: the
    // engine library is closed once.
    if (terminated_) return;
    terminated_ = true;
    TermEngineLibrary(services_.dde);
}

int QimFwdMain(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QIMFWD"));
    const std::string iniPath = IniPath();
    platform::DbusDdeClient dde;
    platform::DbusMessageBus bus;
    SystemClock clock;
    QtMessageBoxes boxes;
    int result = 0;
    {
        TQIMFWDBBS program(FwdServices{dde, bus, clock, boxes, iniPath});
        if (!program.InitInstance()) return 1;
        QApplication::setQuitOnLastWindowClosed(true);
        result = QApplication::exec();
    }
    return result;
}

}  // namespace qim
