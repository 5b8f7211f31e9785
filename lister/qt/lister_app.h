// TQIMWINBBS: the lister's start-up and its windows: the splash, the station folders, the
// frame with its desktop, and the first showing of the two document windows.
#pragma once

#include <memory>

#include "common/settings.h"
#include "lister/lister_shell.h"
#include "lister/qt/bbs_desktop.h"
#include "lister/qt/lister_frame.h"
#include "lister/qt/qt_hosts.h"
#include "platform/message_bus.h"

namespace qim {

class TQIMWINBBS {
  public:
    // The hosts given are used instead of the desktop's boxes and clock (tests).
    TQIMWINBBS(const Settings& settings, platform::MessageBus& bus,
               ListerDialogs* dialogs = nullptr, const ListerClock* clock = nullptr);
    ~TQIMWINBBS();

    // Splash, folders, frame, tool bar, status bar. `splash` false leaves the picture out.
    void InitMainWindow(bool splash = true);
    // Shows the frame with [WINDOWBBS] CMDSHOW, then the document windows.
    void InitInstance();

    TDMyFrame* Frame() const { return frame_.get(); }
    BBSDSKTP* Desktop() const { return desktop_; }
    ListerShell& Shell() { return shell_; }

  private:
    void ShowSplash();

    const Settings& settings_;
    platform::MessageBus* bus_;
    ListerShell shell_;
    QtListerDialogs ownDialogs_;
    SystemClock ownClock_;
    ListerDialogs& dialogs_;
    const ListerClock& clock_;
    StatusField* status_;  // owned by the frame's status bar once the frame is made
    std::unique_ptr<TDMyFrame> frame_;
    BBSDSKTP* desktop_ = nullptr;
};

}  // namespace qim
