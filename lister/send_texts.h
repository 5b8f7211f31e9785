// Texts of the compose dialog, the send dialog and the "Send List": message boxes,
// captions and the draft's name line. Each text is used as it stands, from here only; the
// boxes the "Send List" shares with the "BBS List" take theirs from lister_texts.h.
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

// Send list.
inline constexpr std::string_view kCaptionSendMsgsList = "Send Msg's List";
inline constexpr std::string_view kCaptionSendsList = "Send's List";
inline constexpr std::string_view kCaptionSendBox = "QIMBBS Send";
inline constexpr std::string_view kCaptionText = "QIMBBS TEXT";
inline constexpr std::string_view kCaptionFileQim = "QIMBBS fileqim";
inline constexpr std::string_view kCaptionWarning = "WARNING";
inline constexpr std::string_view kFileError = "File Error !";
inline constexpr std::string_view kPostpone = "Postpone Sending This Message";
// After a failed preparation of a file or the 7PLUS parts (of Write New Msg:
// lister_text::kInvalidHeader).
inline constexpr std::string_view kInvalidHeader = "Invalid Message Header.\n   Cancel !!  ";
inline constexpr std::string_view kConverterNotFound = "QIM7PLUS.EXE Not Found !!";
inline constexpr std::string_view kConverterFailed = "QIM7PLUS Failed !!";

}  // namespace qim::send_text
