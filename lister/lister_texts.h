// The lister's own texts: message boxes, captions, status-bar counts and progress steps.
// Each text is used as it stands, from here only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qim::lister_text {

// Captions.
inline constexpr std::string_view kCaptionQimbbs = "QIMBBS";
inline constexpr std::string_view kCaptionSearch = "Search List";
inline constexpr std::string_view kCaptionPrepare = "Prepare Message";

// Outgoing message preparation.
inline constexpr std::string_view kAskPrivate = "Message Will Be Send As Private  ";
inline constexpr std::string_view kNoCounter = "Cant Locate 'SEND\\QIMFWD.NUM' !";
inline constexpr std::string_view kCounterFull =
    "No message number left: 'SEND\\QIMFWD.NUM' is full !";
inline constexpr std::string_view kStepPutBid = "Put Msg BID";
inline constexpr std::string_view kStepPutHeader = "Put Header";
inline constexpr std::string_view kStepPutHeaderFile = "Put Header File";
inline constexpr std::string_view kStepPutText = "Put Message Text";
inline constexpr std::string_view kStepPutFooter = "Put Footer File";
inline constexpr std::string_view kStepCompress = "Compress Msg";
inline constexpr std::string_view kStepChecksum = "Calculate Msg CheckSum";
inline constexpr std::string_view kStepBuild = "Build The TX Msg File";
// The three detail lines: these texts, each followed by its field.
inline constexpr std::string_view kDetailsDestination = "Destination:";
inline constexpr std::string_view kDetailsBbs = "\nBBS:";
inline constexpr std::string_view kDetailsTitle = "\nTitle:";
// The details before the destination is known: 13 blanks.
inline constexpr std::string_view kDetailsBlank = "             ";

// Folders.
inline constexpr std::string_view kRootFolderName = "All Messages";
inline constexpr std::string_view kFolderHasChildren = "Folder Contains Others Folders !";
inline constexpr std::string_view kCantDeleteRoot = "Cant Delete Root Folder !";
inline constexpr std::string_view kRefusalSound = "Tas.wav";

// Message list: the status-bar counts are these texts followed by "%d".
inline constexpr std::string_view kNotFoundInIndex = "List No find BinSearch";
inline constexpr std::string_view kTotalMsgs = "Total Msgs :";
inline constexpr std::string_view kMsgsInList = "Msgs In List:";
inline constexpr std::string_view kStatusIdle = "BBS Idle";

// The kill confirmation "Kill %ld.MSG ?" of the message number.
inline std::string KillQuestion(std::int32_t number) {
    return "Kill " + std::to_string(number) + ".MSG ?";
}

// Message commands.
inline constexpr std::string_view kCaptionQimwin = "QIMWIN";
inline constexpr std::string_view kCaptionQmbbs = "QMBBS";
inline constexpr std::string_view kCaptionMultimedia = "QIM Multimedia";
inline constexpr std::string_view kCaptionWarning = "WARNING";
inline constexpr std::string_view kNoMsgSelected = "No Msg Is Selected !";
inline constexpr std::string_view kMsgDoesntExist = "That Message Doesn't Exist !";
inline constexpr std::string_view kMsgNotExists = "That Msg Not Exists !";
inline constexpr std::string_view kMsgIsBinary =
    "Msg Is a Binary File !\n That File is in Files Directory";
inline constexpr std::string_view kAskOverwrite = "File Already Exists!\n OverwriteFile?";
inline constexpr std::string_view kManySelected = "Many Msgs are Selected !\n Selected a Msg Only!";
inline constexpr std::string_view kReplyMsgNotExists = "Msg Not Exists !";
inline constexpr std::string_view kFileOperationsError = "File Operations Error !";
inline constexpr std::string_view kInvalidHeader = "Invalid Message Header. \n    Cancel !!  ";
// The reply's title: this prefix dropped, "RE:" put in front.
inline constexpr std::string_view kQuotedTitle = "QIM>";
inline constexpr std::string_view kReplyTitle = "RE:";
inline constexpr std::string_view kReplyDraftDefault = "REPLY";

// Binary files in parts.
inline constexpr std::string_view kMarkedForDownloading =
    "That Message Doesn't Exist !\n Marked for Downloading";
inline constexpr std::string_view kNotMultimedia = "Msg Is Not a Valid \nQIM Multimedia File !";
inline constexpr std::string_view kUnknownFile =
    "UnKnown File\nCheck The Header forThe Program\nThe File is in BBS\\FILES\\ Directrory";
inline constexpr std::string_view kCaptionPreparing = "Preparing Message";

// A received file or an HTML page with no desktop opener to hand it to.
inline constexpr std::string_view kNoDesktopOpener =
    "Can't Open The File: xdg-open Is Missing !\n Install The Package xdg-utils";

// Search.
inline constexpr std::string_view kSearchFileError = "Can't Complete Operation!\nFile Error!";

}  // namespace qim::lister_text
