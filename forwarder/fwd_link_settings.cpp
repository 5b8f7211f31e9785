// The settings of the engine link, read once at start.
#include "common/settings.h"
#include "forwarder/fwdwin.h"

namespace qim {

void FWDWIN::ReadLinkSettings(const Settings& settings) {
    OemToAnsi = settings.Number(Key::PacketOemAnsi) != 0;
    Port = settings.Number(Key::PacketPort);
    MyCall = settings.Text(Key::PacketMyCall);
    ConnectMode = settings.Number(Key::PacketUnprotoViaTrue);
    // Direct connects need neither list; they stay empty then.
    UnprotoVia.clear();
    Digi.clear();
    if (ConnectMode != 0) {
        UnprotoVia = settings.Text(Key::PacketUnprotoVia);
        Digi = settings.Text(Key::PacketDigi);
    }
    BeaconEvery = settings.Number(Key::PacketBeaconEvery);
    NextBeacon = Host().clock.Now() + kFirstBeaconDelayS;
    BeaconFile = settings.Text(Key::PacketBTextFile);
    BbsCall = settings.Text(Key::BbsBbsCall);
    MonitorBits = static_cast<unsigned>(settings.Number(Key::PacketMonitor));
    Speed = settings.Number(Key::AdvanceSpeed);
    MultiMonitor = settings.Number(Key::PacketMultiMonitor);
}

}  // namespace qim
