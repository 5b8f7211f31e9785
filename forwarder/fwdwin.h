// FWDWIN: the whole state of the forwarder and the operations on it, free of any window
// code. The engine link (records, commands, conversations and incoming traffic) is
// implemented here; the forward session builds on it through the virtual members at the
// end of the operations.
//
// Everything that comes in (engine records, the engine's link events, the timer, the
// commands that touch the link or the session) is an input of one queue (PostInput): it
// runs to its end before the next one starts. Records go to the engine without waiting
// for its answer, so no input runs an event loop, and boxes wait until the inputs are
// done.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forwarder/engine_records.h"
#include "forwarder/fwd_host.h"
#include "forwarder/fwd_input_queue.h"
#include "forwarder/fwd_secrets.h"
#include "forwarder/fwd_steps.h"
#include "platform/dde.h"

namespace qim {

class Settings;

// Session states (the steps are in fwd_steps.h).
inline constexpr int FWD_STATE_IDLE = 2;
inline constexpr int FWD_STATE_SESSION = 11;
inline constexpr int FWD_STATE_RECEIVING = 17;

// Events the engine link gives the session.
inline constexpr int FWD_EVENT_DISCONNECTED = 1;
inline constexpr int FWD_EVENT_RETRYOUT = 4;
inline constexpr int FWD_EVENT_CONNECTED = 6;
inline constexpr int FWD_EVENT_DATA = 8;

// Bits of the monitor word ([PACKET] MONITOR).
inline constexpr unsigned MON_BIT_I = 0x02;
inline constexpr unsigned MON_BIT_U = 0x04;
inline constexpr unsigned MON_BIT_S = 0x08;
inline constexpr unsigned MON_BIT_C = 0x10;
inline constexpr unsigned MON_BIT_T = 0x20;

inline constexpr int kEngineTimeoutMs = 1000;
inline constexpr int kPortListTimeoutMs = 100000;
inline constexpr std::size_t kPortNameMax = 79;
inline constexpr std::size_t kPortReplyMax = 1999;
inline constexpr std::int64_t kFirstBeaconDelayS = 10;

// The string handles of the engine link, made at set-up and freed at close.
struct DdeStrings {
    platform::DdeString Service = 0;
    platform::DdeString TopicHuman = 0;
    platform::DdeString TopicData = 0;
    platform::DdeString MonData = 0;
    platform::DdeString InfoData = 0;
    platform::DdeString Ports = 0;
    platform::DdeString Heard = 0;
    platform::DdeString Users = 0;
    platform::DdeString StatusData = 0;
};

class FWDWIN {
  public:
    explicit FWDWIN(const FwdHost& host);
    virtual ~FWDWIN();
    FWDWIN(const FWDWIN&) = delete;
    FWDWIN& operator=(const FWDWIN&) = delete;

    // The link's settings, as the start-up reads them; also sets the first beacon time.
    void ReadLinkSettings(const Settings& settings);
    // Those of them that take effect while the program runs (the settings sheet's OK): the
    // beacon, the monitor word and, unless a session runs, the port, the BBS and the route.
    void ApplyLinkSettings(const Settings& settings);

    // Runs `input` once the inputs before it have run; at once when none runs.
    void PostInput(InputQueue::Input input) { inputs_.Post(std::move(input)); }
    // A message box, shown once the running inputs are done.
    void ShowBox(std::string_view text, std::string_view caption, BoxIcon icon,
                 BoxButtons buttons = BoxButtons::Ok);

    // Records to the engine, sent without waiting for the answer; they stay in order.
    // Every one is dropped while MonitorConv is closed.
    void PokeEngine(const ENGINEREC& rec);
    void SendConnect();
    static std::size_t BuildViaList(std::string_view list, std::vector<std::uint8_t>& out);
    void SendDisconnect(std::optional<std::string_view> call = std::nullopt);
    void SendStatusQuery();
    // One frame of ENGREC_DATA, ENGREC_UNPROTO or ENGREC_UNPROTO_VIA; `to` wins over the
    // call the connect mode gives.
    void SendFrame(std::optional<std::string_view> to, std::string_view data, EngRecKind kind);

    // The conversations with the engine. The set-up and the port list wait for the
    // engine's answers; they run before the timer starts, as one input.
    void DdeLinkSetup();
    void RequestPortList();
    void DdeLinkClose();
    // One advise record from either conversation (an input).
    virtual void ReceiveEngineData(const platform::DdeData* data);
    void HandleLinkText(std::string_view text);
    void OnEngineDisconnect(platform::DdeConv conv);
    void OnEngineError();
    // The port is chosen first (the dialog is no input); the request is an input.
    void CmMHeard();
    // Posts the beacon as an input; BeaconTx sends it.
    void CmBeaconTx();
    void BeaconTx();

    // The forward session's side of the link. The defaults take nothing, so the link
    // works alone; the session overrides them.
    virtual void SessionEvent(std::string_view data, int event);
    virtual bool IsBbsListFrame(std::string_view text);
    virtual void CaptureBbsList(std::string text);

    // The station that the session talks to: the node in connect mode 1, else the BBS.
    const std::string& Peer() const;

    // Link state.
    platform::DdeConv MonitorConv = 0;
    platform::DdeConv DataConv = 0;
    DdeStrings Strings;
    int PortCount = 0;
    std::array<std::string, kMaxPorts> PortNames;
    std::array<MonitorPane*, kMaxPanes> Panes{};
    int Outstanding = 0;
    int BbsEnabled = 1;
    std::int64_t NextBeacon = 0;
    int BeaconEvery = 0;

    // Settings held from the start.
    std::string MyCall;
    std::string BbsCall;
    std::string Digi;
    std::string UnprotoVia;
    std::string BeaconFile;
    int Port = 0;
    int ConnectMode = 0;  // 0 direct, 1 through the node Digi, 2 via the digipeaters Digi
    unsigned MonitorBits = MON_BIT_U;
    bool OemToAnsi = true;
    int MultiMonitor = 0;
    int Speed = 1;  // [ADVANCE] SPEED: 0 asks the engine to wait for each acknowledgement

    // Session state the link reads.
    int State = FWD_STATE_IDLE;
    FwdStep Step = FWD_STEP_START;

    // Passwords and the answers sent for them, hidden in the monitor's copies of the
    // frames that carried them.
    SecretMask Secrets;

  protected:
    const FwdHost& Host() const { return host_; }
    ENGINEREC NewRecord(EngRecKind kind, std::string_view to) const;
    void SendCommand(EngCmd letter, std::string_view to, std::uint8_t port);
    MonitorPane* PaneOf(std::uint8_t port) const;
    void ShowInPane(MonitorPane* pane, std::string_view text, bool convert);
    void LinkSetupFailed(std::string_view text);

  private:
    void LinkSetup();

    FwdHost host_;
    InputQueue inputs_;
};

// The one FWDWIN of the program; the engine callback does nothing while it is null.
extern FWDWIN* TheFwdWin;

// The callback of the engine link: advise data, errors and disconnects go to TheFwdWin,
// each as an input.
bool DdeCallback(const platform::DdeEvent& event);

// The DDE part of the program's start and end. A failed start shows its box and asks the
// program to quit; the window set-up still runs.
bool InitEngineLibrary(platform::DdeClient& dde, MessageBoxes& boxes);
void TermEngineLibrary(platform::DdeClient& dde);

// The heard-list line of one entry; times in the local time zone.
std::string FormatHeardLine(int port, std::string_view call, std::int64_t firstHeard,
                            std::int64_t lastHeard);

}  // namespace qim
