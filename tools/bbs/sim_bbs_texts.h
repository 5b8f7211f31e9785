// Every text the simulated BBS and its node put on the air, and the station texts they
// recognise, in one place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qim::simbbs {

// What the station sends.
inline constexpr std::string_view CMD_DOWNLOAD = "F<";  // "F< %ld"
inline constexpr std::string_view CMD_PROPOSE = "FA";   // "FA %c %s %s %s %ld_%s %ld"
inline constexpr std::string_view CMD_PROPOSE_BIN = "FB";
inline constexpr std::string_view CMD_PROPOSALS_END = "F>";
inline constexpr std::string_view CMD_SYSOP = "SYS";
inline constexpr std::string_view CMD_BYE = "B";
inline constexpr std::string_view CMD_BYE_LONG = "BYE";
inline constexpr std::string_view CMD_NODE_CONNECT = "C";
inline constexpr std::string_view CMD_NODE_CONNECT_LONG = "CONNECT";
inline constexpr std::string_view CMD_NODE_QUIT = "Q";
inline constexpr std::string_view CMD_NODE_QUIT_LONG = "QUIT";
inline constexpr char LINE_END = '\r';

// Forward protocol answers.
inline constexpr std::string_view FS_ANSWER = "FS ";  // one '+' or '-' per proposal follows
inline constexpr char FS_ACCEPT = '+';
inline constexpr char FS_REFUSE = '-';  // the BID is known already
inline constexpr std::string_view FF_TEXT = "FF\r";
inline constexpr std::string_view CHECKSUM_ERROR_TEXT = "*** Checksum error\r";
inline constexpr std::string_view PROTOCOL_ERROR_TEXT = "*** Protocol error\r";
inline constexpr std::string_view EXPAND_ERROR_TEXT = "*** Message cannot be expanded\r";
inline constexpr std::string_view STORE_ERROR_TEXT = "*** Message cannot be stored\r";

// User dialogue.
inline constexpr std::string_view DEFAULT_SID = "[QQBBS-1.00-BFHM$]";
inline constexpr std::string_view UNKNOWN_COMMAND_TEXT = "Unknown command\r";
inline constexpr std::string_view SYSOP_OK_TEXT = "Sysop mode on\r";
inline constexpr std::string_view SYSOP_REFUSED_TEXT = "Wrong answer\r";
inline constexpr std::string_view LOGIN_NAME_TEXT = "Login :\r";
inline constexpr std::string_view LOGIN_PASSWORD_TEXT = "Password :\r";
inline constexpr std::string_view LOGIN_CHALLENGE_WORD = "Password:";
inline constexpr std::string_view LOGIN_FAILED_TEXT = "Login failed\r";

// The unproto header list.
inline constexpr std::string_view LIST_DESTINATION = "FBB";

std::string PromptText(std::string_view bbsCall);  // "QQ9BBS>\r"
std::string GreetingText(std::string_view sid, std::string_view bbsCall,
                         std::string_view peerCall);      // SID line and welcome line
std::string MissingMessageText(std::string_view number);  // contains "does not exist"
std::string ByeText(std::string_view bbsCall);
// "<word> n n n n n\r": the first word is skipped by whoever answers it.
std::string ChallengeText(std::string_view firstWord, std::span<const int> numbers);
std::string ProposalAnswerText(std::string_view answers);  // "FS +-\r"

std::string NodeGreetingText(std::string_view nodeCall);
std::string NodePromptText(std::string_view nodeCall);
std::string NodeConnectedText(std::string_view nodeCall, std::string_view target);
std::string NodeFailureText(std::string_view nodeCall, std::string_view target);
std::string NodeInvalidText(std::string_view nodeCall);

// List lines, each ending in CR. Fixed columns of 6 characters and a blank: destination,
// @BBS, sender, date YYMMDD; the title after them.
std::string ListHeaderLine(std::int32_t number, char type, std::int64_t size, std::string_view to,
                           std::string_view atBbs, std::string_view from, std::string_view date,
                           std::string_view title);
std::string ListGapLine(std::int32_t number);   // "n #": a number not listed
std::string ListLastLine(std::int32_t number);  // "n !!": the last number
std::string ListResetLine(std::int32_t number, std::string_view baseCall);    // "n ! CALL"
std::string ListRefusedLine(std::int32_t number, std::string_view baseCall);  // "n / CALL"

}  // namespace qim::simbbs
