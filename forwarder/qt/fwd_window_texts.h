// The texts of the forwarder's windows: captions, message boxes, status texts, dialog
// titles and the names of its picture, sound and help files. Each is written here once.
#pragma once

#include <string_view>

namespace qim::text {

// Captions.
inline constexpr std::string_view kFrameCaption = "QIMFWD";
inline constexpr std::string_view kToolBarCaption = "QIMFWD";
inline constexpr std::string_view kSheetCaption = "QIMFWD";
inline constexpr std::string_view kSinglePaneCaption = "ALL Ports";

// Status bar.
inline constexpr std::string_view kStatusFirst = "BBS Idle";

// Message boxes.
inline constexpr std::string_view kAlreadyRunning =
    "QIMFWD Is Already Running In This Station Folder !\nThis Copy Ends.";
inline constexpr std::string_view kNoTimers = "No Available Timers!\nApplication Terminates !";
inline constexpr std::string_view kRestartForMultiMonitor =
    "You Must Restart The Program\nFor MultiMonitor !";
inline constexpr std::string_view kCallsWhileConnected =
    "The Changes Of Calls Will Not Take Place\nWhile You are Connected with BBS";

// Settings pages.
inline constexpr std::string_view kNoScript = "(NOTHING)";
inline constexpr std::string_view kBrowseBeacon = "Beacon File";
inline constexpr std::string_view kBrowseScriptStart = "Script Start";
inline constexpr std::string_view kBrowseScriptEnd = "Script End";
inline constexpr std::string_view kBrowseFilters[] = {"Script Files (*.SCR)", "DOC Files (*.DOC)",
                                                      "All Files (*.*)", "Text Files (*.txt)"};

// Files of the program.
inline constexpr std::string_view kSplashPicture = "QIMBBS.SYS";
inline constexpr std::string_view kSplashSound = "qimw1.sys";
inline constexpr std::string_view kWelcomeSound = "welc.wav";
inline constexpr std::string_view kGoodbyeSound = "bye.wav";
inline constexpr std::string_view kHelpFile = "QIMFWD.HLP";

}  // namespace qim::text
