// TQIMFWDBBS: the forwarder as a program. Its start builds the splash, the station
// folders, the frame with its tool bar and status bar and the forwarder window, sets the
// window up (settings, files, engine link, panes, timer), shows it and restores the
// placements; its end closes the engine library.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <string_view>

#include "forwarder/fwd_host.h"
#include "forwarder/qt/fwd_mdi_client.h"
#include "platform/instance_lock.h"
#include "platform/qt/widgets/splash_window.h"

namespace qim {

class TDMyFrame;

inline constexpr int kSplashMs = 5000;
// Held by the running forwarder in its station folder (the current directory).
inline constexpr std::string_view kStationLockFile = ".QIMFWD.lock";

// The start-up picture "QIMBBS.SYS" with its sound "qimw1.sys".
class TQIMFWDSPLASH : public platform::SplashWindow {
    Q_OBJECT

  public:
    TQIMFWDSPLASH();
};

// The real boxes: modal, owned by the active window.
class QtMessageBoxes : public MessageBoxes {
  public:
    void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon,
                     BoxButtons buttons = BoxButtons::Ok) override;
    void RequestQuit() override;
    bool QuitRequested() const { return quit_; }

  private:
    bool quit_ = false;
};

// Seconds of the system clock.
class SystemClock : public Clock {
  public:
    std::int64_t Now() const override;
};

class TQIMFWDBBS {
  public:
    explicit TQIMFWDBBS(const FwdServices& services, bool splash = true);
    ~TQIMFWDBBS();
    TQIMFWDBBS(const TQIMFWDBBS&) = delete;
    TQIMFWDBBS& operator=(const TQIMFWDBBS&) = delete;

    // The station folder's lock, the engine library, the windows and their set-up, the
    // placements, the font boxes. False, with a box and nothing touched, when another
    // forwarder holds the folder.
    bool InitInstance();
    void InitMainWindow();
    void TermInstance();

    TDMyFrame* Frame() const { return frame_; }
    FwdMdiClient* Client() const { return client_; }
    TQIMFWDSPLASH* Splash() const { return splash_; }

  private:
    FwdServices services_;
    bool showSplash_;
    bool terminated_ = false;
    platform::InstanceLock stationLock_;
    QPointer<TQIMFWDSPLASH> splash_;
    TDMyFrame* frame_ = nullptr;
    FwdMdiClient* client_ = nullptr;
};

// The program's entry: builds the stand-ins and runs the application.
int QimFwdMain(int argc, char** argv);

}  // namespace qim
