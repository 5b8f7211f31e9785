// The forwarder's texts on the engine link: message boxes and status texts. Each text
// is written here once; the engine's DDE names are in engine_names.h.
#pragma once

#include <string_view>

namespace qim::text {

// Captions.
inline constexpr std::string_view kMailrunCaption = "QIMFWD Mailrun";
inline constexpr std::string_view kFwdCaption = "QIMFWD";
inline constexpr std::string_view kDdeClientCaption = "DDEML Client";

// Set-up, in step order.
inline constexpr std::string_view kInitFailed = "Initialization failed.";
inline constexpr std::string_view kStringsFailed = "Creation of strings failed.";
inline constexpr std::string_view kNoMonitorConv =
    "Can't start Monitor Conversation.\nTry Running First Packet Engine (QIMPE.EXE).\n"
    "Program Enters Idle Mode !";
inline constexpr std::string_view kNoMonitorAdvise =
    "Can't start Monitor Advise Loop.\nTry Running First Packet Engine (QIMPE.EXE).";
// PokeEngine drops every record while MonitorConv is closed, so whatever reaches the engine as a
// record can only follow the monitor conversation.
inline constexpr std::string_view kNoRegister =
    "Can't Register Application.\nTry Running First Packet Engine (QIMPE.EXE).";
inline constexpr std::string_view kNoDataConv =
    "Can't start AX25 Conversation.\nTry Running First Packet Engine (QIMPE.EXE).";
// An advise loop runs inside an open conversation, so this step can only come after the AX25
// conversation stands.
inline constexpr std::string_view kNoDataAdvise =
    "Can't start AX25 Advise Loop.\nTry Running First Packet Engine (QIMPE.EXE).";
inline constexpr std::string_view kNoMyCall =
    "Can't Register MyCall.\nTry Running First Packet Engine (QIMPE.EXE).";
inline constexpr std::string_view kNoStatusAdvise =
    "Can't start AX25STATUS Advise Loop.\nTry Running First Packet Engine (QIMPE.EXE).";
inline constexpr std::string_view kNoHeardAdvise =
    "Can't start  HeardList Advise Loop.\nTry Running First Packet Engine (QIMPE.EXE).";
inline constexpr std::string_view kPortReset =
    "BBS Access RadioPort Not Available!\n Reset Port to RadioPort1";
// A printf format held as a string_view: data() ends in a null here because the view covers a
// whole literal. %d takes an int.
inline constexpr std::string_view kPortListErrorFormat = "Error %d";

// While running.
inline constexpr std::string_view kCriticalDdeError = "A critical DDE error has occured.";
// The second line repeats the wording in kNoMonitorConv, there without the space after \n; the two
// are separate literals, so a new wording has to go into both.
inline constexpr std::string_view kEngineGone =
    "Disconnected From Packet Engine.\n Program Enters Idle Mode !";

// Status texts.
inline constexpr std::string_view kStatusNoPorts = "BBS OFF:No RadioPorts";
// This idle mode means the missing server connection, not the session state FWD_STATE_IDLE.
inline constexpr std::string_view kStatusIdleMode = "Idle Mode! No Server Connection !";

// Port names and panes.
inline constexpr std::string_view kNoServerPort = "No Server Connection !";
inline constexpr std::string_view kErrorReceived = "ERROR RECEIVED\r";

// Link texts and the answer to a caller.
inline constexpr std::string_view kLinkDisc = "*** DISC";
inline constexpr std::string_view kLinkRetryOut = "RETRYOUT";
inline constexpr std::string_view kLinkIncoming = "To";
inline constexpr std::string_view kNoTerminalService = "No Terminal Service!\r";

// Registration and the beacon.
inline constexpr std::string_view kBeaconCall = "BEACON";

}  // namespace qim::text
