// Texts of the compose dialog, the send dialog and the "Send List": message boxes,
// captions and the draft's name line. Each text is used as it stands, from here only.
#pragma once

#include <string_view>

namespace qim::send_text {

// Compose dialog.
inline constexpr std::string_view kCaptionQimwin = "QIMWIN";
inline constexpr std::string_view kCaptionFileChanged = "File Changed";
inline constexpr std::string_view kProblemWriting = "Problem Writing File !";
// These three take the draft's name at their "%s".
inline constexpr std::string_view kNamedChanged = "File \"%s\" has changed.  Save?";
inline constexpr std::string_view kUntitledChanged = "Untitled file has changed.  Save?";
inline constexpr std::string_view kUnableToWrite = "Unable to write file \"%s\" to disk";
inline constexpr std::string_view kUnableToRead = "Unable to read file \"%s\" from disk";
inline constexpr std::string_view kUntitledName = "Msg Contents (Untitled)";

}  // namespace qim::send_text
