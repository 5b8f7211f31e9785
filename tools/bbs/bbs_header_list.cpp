/*
 * Answers a station that asks which message headers it lacks. ParseSyncRequest turns the request
 * text into the last number held, SyncAnswerLines walks the mailbox from such a number and writes
 * the lines, and PackListFrames joins lines into frames. No state is kept between calls, so an
 * answer reflects the mailbox at that moment.
 */
#include "tools/bbs/bbs_header_list.h"

#include "tools/bbs/sim_bbs_texts.h"
#include "tools/bbs/sim_words.h"

namespace qim::simbbs {
namespace {

constexpr std::string_view SYNC_LEAD = "? ";
constexpr std::size_t SYNC_DIGITS = 10;  // 8 for the number, 2 for its byte sum
constexpr std::int64_t LIST_GAP_LINES_MAX = 16;

}  // namespace

std::string HeaderLineOf(const BbsMessage& message) {
    return ListHeaderLine(message.number, message.type,
                          static_cast<std::int64_t>(message.body.size()), message.to, message.atBbs,
                          message.from, message.date, message.title);
}

std::optional<std::int32_t> ParseSyncRequest(std::string_view info) {
    while (!info.empty() && (info.back() == '\0' || info.back() == '\r' || info.back() == '\n'))
        info.remove_suffix(1);
    // The exact length limits `value` to ten hex digits, 40 bits: the number above, its byte sum
    // in the low eight.
    if (info.size() != SYNC_LEAD.size() + SYNC_DIGITS || !info.starts_with(SYNC_LEAD))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : info.substr(SYNC_LEAD.size())) {
        const auto digit = HexDigit(c);
        if (!digit) return std::nullopt;
        value = value << 4 | *digit;
    }
    // "? 0000012C2D" gives number 0x12C, which is 300, and its bytes add up to 0x2D.
    const auto number = static_cast<std::uint32_t>(value >> 8);
    const unsigned sum =
        (number & 0xFF) + (number >> 8 & 0xFF) + (number >> 16 & 0xFF) + (number >> 24 & 0xFF);
    if ((sum & 0xFF) != (value & 0xFF) || number > 0x7FFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(number);
}

std::vector<std::string> SyncAnswerLines(const BbsMailbox& mailbox, std::int32_t lastHeld,
                                         std::string_view stationBaseCall, bool refused) {
    const std::int32_t last = mailbox.LastNumber();
    // Refusal is tested first, so such a station gets the same single line whatever number it
    // claims.
    if (refused) return {ListRefusedLine(last, stationBaseCall)};
    if (lastHeld > last) return {ListResetLine(last, stationBaseCall)};
    if (lastHeld == last) return {ListLastLine(last)};
    std::vector<std::string> lines;
    // With 10 held and 27 the next message, sixteen gap lines cover 11 to 26. With 28 next, the
    // run of 17 is replaced by a reset at 27.
    std::int64_t expected = static_cast<std::int64_t>(lastHeld) + 1;
    for (auto it = mailbox.messages().upper_bound(lastHeld); it != mailbox.messages().end(); ++it) {
        const std::int64_t number = it->first;
        // A short run of missing numbers is stepped over number by number; a long one is
        // jumped with a reset to the number before the next message.
        if (number - expected > LIST_GAP_LINES_MAX)
            lines.push_back(ListResetLine(static_cast<std::int32_t>(number - 1), stationBaseCall));
        else
            for (std::int64_t gap = expected; gap < number; ++gap)
                lines.push_back(ListGapLine(static_cast<std::int32_t>(gap)));
        lines.push_back(HeaderLineOf(it->second));
        expected = number + 1;
    }
    return lines;
}

std::vector<std::string> PackListFrames(const std::vector<std::string>& lines,
                                        std::size_t maxBytes) {
    std::vector<std::string> frames;
    std::string frame;
    for (const std::string& line : lines) {
        // The test for an empty frame lets an overlong line go out alone without an empty frame
        // before it.
        if (!frame.empty() && frame.size() + line.size() > maxBytes) {
            frames.push_back(std::move(frame));
            frame.clear();
        }
        frame += line;
    }
    if (!frame.empty()) frames.push_back(std::move(frame));
    return frames;
}

}  // namespace qim::simbbs
