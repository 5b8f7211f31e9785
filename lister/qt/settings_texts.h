// Texts of the lister's settings sheet that its dialog forms do not hold: the sheet's
// caption, the restart boxes, the titles and filters of the Browse dialogs, and the help
// file.
#pragma once

#include <string_view>

namespace qim::settings_text {

inline constexpr std::string_view kSheetCaption = "QIMBBS";
inline constexpr std::string_view kBoxCaption = "QIMBBS";

inline constexpr std::string_view kRestartForCalls =
    "You Must Restart QIMBBS.EXE and QIMFWD.EXE for Calls Update.";
inline constexpr std::string_view kRestartForList =
    "You Must Restart The Program for the New List! ";

// The Browse buttons of both editor pages carry these titles.
inline constexpr std::string_view kBrowseHeader = "Header";
inline constexpr std::string_view kBrowseFooter = "Footer";
inline constexpr std::string_view kBrowseFilters[] = {
    "Script Files (*.hdr)", "DOC Files (*.txt)",    "All Files (*.*)",
    "Text Files (*.txt)",   "YAM IniFiles (*.MCS)", "Welcome Files (*.wlc)",
};
inline constexpr int kBrowseFilterIndex = 1;

inline constexpr std::string_view kHelpFile = "QIMBBS.HLP";

}  // namespace qim::settings_text
