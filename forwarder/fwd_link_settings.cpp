// The settings of the engine link: read at start, and applied again when the settings
// sheet changed them.
#include "common/settings.h"
#include "forwarder/fwdwin.h"

namespace qim {

void FWDWIN::ReadLinkSettings(const Settings& settings) {
    // The call, the code page and the pane layout hold for the program's run.
    OemToAnsi = settings.Number(Key::PacketOemAnsi) != 0;
    MyCall = settings.Text(Key::PacketMyCall);
    Speed = settings.Number(Key::AdvanceSpeed);
    MultiMonitor = settings.Number(Key::PacketMultiMonitor);
    ApplyLinkSettings(settings);
}

void FWDWIN::ApplyLinkSettings(const Settings& settings) {
    // 0 switches the beacon off.
    BeaconEvery = settings.Number(Key::PacketBeaconEvery);
    NextBeacon = Host().clock.Now() + kFirstBeaconDelayS;
    BeaconFile = settings.Text(Key::PacketBTextFile);
    MonitorBits = static_cast<unsigned>(settings.Number(Key::PacketMonitor));
    // A running session keeps the route it was started on.
    if (State != FWD_STATE_IDLE) return;
    Port = settings.Number(Key::PacketPort);
    BbsCall = settings.Text(Key::BbsBbsCall);
    ConnectMode = settings.Number(Key::PacketUnprotoViaTrue);
    // Direct connects need neither list; they stay empty then.
    UnprotoVia.clear();
    Digi.clear();
    if (ConnectMode != 0) {
        UnprotoVia = settings.Text(Key::PacketUnprotoVia);
        Digi = settings.Text(Key::PacketDigi);
    }
}

}  // namespace qim
