// TDMyFrame: the lister's main window, a decorated MDI frame (caption "QIMBBS", menu 100,
// accelerators 100, the dockable tool bar and the status bar with its 20-character text
// field) around the desktop. It hears the registered messages BBSLISTUPDATE, SEPTAWIN and
// YESQIMFWD and routes every command to the active document window first, then the
// desktop.
#pragma once

#include <vector>

#include "lister/qt/bbs_desktop.h"
#include "lister/qt/qt_hosts.h"
#include "platform/message_bus.h"
#include "platform/qt/widgets/mdi_frame.h"

namespace qim {

// Accelerator table 100.
struct Accelerator {
    const char* keys;
    int command;
};
inline constexpr Accelerator kAccelerators[] = {
    {"Alt+R", CM_READMSG}, {"Alt+G", CM_GETMSG},   {"Ins", CM_GETMSG},     {"Alt+K", CM_KILLMSG},
    {"Del", CM_KILLMSG},   {"Alt+M", CM_WRITEMSG}, {"Alt+S", CM_SENDFILE},
};

// The tool bar's buttons left to right; 0 is a gap between two groups.
inline constexpr int kToolbarButtons[] = {
    CM_PROPERTIES,
    CM_SENDLIST,
    CM_BBSLIST,
    0,
    CM_READMSG,
    CM_KILLMSG,
    CM_GETMSG,
    CM_MOVEMSG,
    0,
    CM_SEARCHLIST,
    CM_NEWFOLDER,
    0,
    CM_SENDFILE,
    CM_WRITEMSG,
    CM_REPLYMSG,
    0,
    CM_DECODE7PLUS,
};

class TDMyFrame final : public platform::DecoratedMdiFrame {
    Q_OBJECT

  public:
    inline static constexpr int kMenu = 100;

    // The frame takes the desktop as its client and the status field, and listens on the
    // bus.
    TDMyFrame(BBSDSKTP* desktop, StatusField* status, platform::MessageBus& bus);

    BBSDSKTP* Desktop() const { return desktop_; }
    StatusField* Status() const { return status_; }

    // Every command id the menus, the accelerators and the tool bar carry.
    const std::vector<int>& Commands() const { return commands_; }
    // Enables exactly the commands someone on the route handles now.
    void UpdateRoute();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateToolbar();
    void CreateAccelerators();
    void Route(int id);

    BBSDSKTP* desktop_;
    StatusField* status_;
    std::vector<int> commands_;
    bool closed_ = false;
};

}  // namespace qim
