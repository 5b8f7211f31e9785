// The heard-list command: ask the engine for the stations heard on one port.
#include "forwarder/fwdwin.h"

namespace qim {

void FWDWIN::CmMHeard() {
    int port = 0;
    if (PortCount >= 2) {
        if (MultiMonitor == 1) {
            MonitorPane* active = host_.panes.ActivePane();
            port = -1;
            for (int i = 0; i < PortCount && i < kMaxPanes; ++i) {
                if (active != nullptr && Panes[i] == active) {
                    port = i;
                    break;
                }
            }
        } else {
            port = host_.panes.FindPort(PortNames, PortCount, Port);
        }
        if (port < 0 || port >= PortCount) return;
    }
    PostInput(
        [this, port] { SendCommand(ENGCMD_HEARD, BbsCall, static_cast<std::uint8_t>(port)); });
}

}  // namespace qim
