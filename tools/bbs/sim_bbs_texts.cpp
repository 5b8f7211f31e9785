/*
 * Builds the texts that the simulated BBS and its node send: prompts, greetings, dialogue answers
 * and the lines of the broadcast header list. The functions keep no state and send nothing; the
 * caller queues what they return. Each text for the link or the list ends in a CR, and callers
 * rely on that when they join texts or hand them on as whole lines.
 */
#include "tools/bbs/sim_bbs_texts.h"

#include "tools/bbs/sim_words.h"

namespace qim::simbbs {
namespace {

// A column of exactly `width` characters: cut, or filled with blanks.
std::string Column(std::string_view text, std::size_t width) {
    // "FBB" at width 6 gets three blanks, while "QQ9BBS-12" is cut to "QQ9BBS".
    std::string column(text.substr(0, width));
    column.resize(width, ' ');
    return column;
}

}  // namespace

// The CR must stay the last character: the sysop dialogue removes it to put the challenge numbers
// behind the ">".
std::string PromptText(std::string_view bbsCall) {
    return std::string(bbsCall) + ">\r";
}

std::string GreetingText(std::string_view sid, std::string_view bbsCall,
                         std::string_view peerCall) {
    return std::string(sid) + "\rHello " + std::string(peerCall) + ", this is " +
           std::string(bbsCall) + "\r";
}

// The number is text because the station may have sent something that is no number; SendMessage
// shortens it before it is echoed.
std::string MissingMessageText(std::string_view number) {
    return "Message " + std::string(number) + " does not exist\r";
}

std::string ByeText(std::string_view bbsCall) {
    return "73 de " + std::string(bbsCall) + "\r";
}

std::string ChallengeText(std::string_view firstWord, std::span<const int> numbers) {
    std::string text(firstWord);
    for (int n : numbers) text += " " + std::to_string(n);
    return text + "\r";
}

// Takes one answer for each proposal, in the order in which they were proposed.
std::string ProposalAnswerText(std::string_view answers) {
    return std::string(FS_ANSWER) + std::string(answers) + "\r";
}

std::string NodeGreetingText(std::string_view nodeCall) {
    return std::string(nodeCall) + "} Welcome to the node\r";
}

std::string NodePromptText(std::string_view nodeCall) {
    return std::string(nodeCall) + ">\r";
}

std::string NodeConnectedText(std::string_view nodeCall, std::string_view target) {
    return std::string(nodeCall) + "} Connected to " + std::string(target) + "\r";
}

std::string NodeFailureText(std::string_view nodeCall, std::string_view target) {
    return std::string(nodeCall) + "} Failure with " + std::string(target) + "\r";
}

std::string NodeInvalidText(std::string_view nodeCall) {
    return std::string(nodeCall) + "} Invalid command\r";
}

std::string ListHeaderLine(std::int32_t number, char type, std::int64_t size, std::string_view to,
                           std::string_view atBbs, std::string_view from, std::string_view date,
                           std::string_view title) {
    // Number, type and size are not padded, so the columns shift with their length. A full line
    // looks like "12 P 340 QQ1ABC QQ9BBS QQ2XYZ 240305 Hi\r".
    std::string line =
        std::to_string(number) + " " + std::string(1, type) + " " + std::to_string(size) + " ";
    line += Column(to, 6) + " " + Column(atBbs, 6) + " " + Column(from, 6) + " " + Column(date, 6) +
            " ";
    // A line end inside the title would end the list line early.
    return line + OneLine(title) + "\r";
}

std::string ListGapLine(std::int32_t number) {
    return std::to_string(number) + " #\r";
}

// Sent periodically by PollList with the highest number in the mailbox, such as "12 !!\r".
std::string ListLastLine(std::int32_t number) {
    return std::to_string(number) + " !!\r";
}

std::string ListResetLine(std::int32_t number, std::string_view baseCall) {
    return std::to_string(number) + " ! " + std::string(baseCall) + "\r";
}

std::string ListRefusedLine(std::int32_t number, std::string_view baseCall) {
    return std::to_string(number) + " / " + std::string(baseCall) + "\r";
}

}  // namespace qim::simbbs
