// What the forward session says to the BBS, what it waits for, and its status texts.
// Each text is written here once.
#pragma once

#include <string_view>

namespace qim::text {

// Sent to the BBS.
inline constexpr std::string_view kSidRead = "[QIM-95.14-$]\r";
inline constexpr std::string_view kSidSend = "[QIM-95.14-FB$]\r";
inline constexpr std::string_view kSysopLogin = "SYS\r";
inline constexpr std::string_view kLineEnd = "\r";
inline constexpr char kReadRequestFormat[] = "F< %ld\r";
inline constexpr char kProposalFormat[] = "FA %c %s %s %s %ld_%s %ld\rF>\r";

// Awaited from the BBS.
inline constexpr std::string_view kNoSuchMessage = "does not exist";
inline constexpr std::string_view kProposalAnswer = "FS ";
inline constexpr std::string_view kProposalAccepted = "FS +";
inline constexpr std::string_view kForwardFinished = "FF";
inline constexpr std::string_view kBbsFailure = "*** ";
// The BBS's own proposals in its turn, and their end.
inline constexpr std::string_view kBbsProposal = "FA ";
inline constexpr std::string_view kBbsProposalBin = "FB ";
inline constexpr std::string_view kProposalsEnd = "F>";
// The answer for a proposal the station defers.
inline constexpr char kDeferred = '=';

// Status texts of the session.
inline constexpr std::string_view kStatusTryConnect = "BBS:Try Connect";
inline constexpr std::string_view kStatusBbsIdle = "BBS:BBS Idle";
inline constexpr std::string_view kStatusConnected = "BBS:Connected";
inline constexpr std::string_view kStatusFailedTryLater = "BBS:Failed I'll Try Later";

// Status texts of the download.
inline constexpr char kStatusReadFormat[] = "BBS:Read %ld %s";
inline constexpr std::string_view kStatusRead = "BBS:Read";
inline constexpr std::string_view kStatusError = "BBS:Error";
inline constexpr std::string_view kStatusErrorOpenFile = "BBS:Error Open File";
inline constexpr std::string_view kStatusChecksumError = "BBS:CheckSum Error";

// Status texts of the upload.
inline constexpr std::string_view kStatusSentHeader = "BBS:Sent Header";
inline constexpr std::string_view kStatusSendMessage = "BBS:Send Message";
inline constexpr std::string_view kStatusMsgProblem = "BBS:Msg Problem!";
inline constexpr std::string_view kStatusSentMsg = "BBS:Sent Msg";

}  // namespace qim::text
