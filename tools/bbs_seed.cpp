/*
 * Builds sample BBS messages by cycling through a fixed table of topics and generating a body for
 * each. SeedMessages takes the addresses and title from the table and calls SeedBody, which mixes
 * numbered text with CP437 bytes. No clock or random source is involved, so the result depends on
 * the arguments alone.
 */
#include "tools/bbs_seed.h"

#include <array>
#include <string>
#include <string_view>

namespace qim::sim {
namespace {

struct Topic {
    char type;
    std::string_view to;
    std::string_view atBbs;
    std::string_view from;
    std::string_view title;
    std::string_view line;
};

// Both functions wrap around by the table's size, so message 13 repeats the addresses and title of
// message 1.
constexpr std::array<Topic, 12> kTopics = {{
    {'B', "ALL", "WW", "QQ1AA", "2 m band plan changes", "The repeater sub-band moves up"},
    {'B', "DX", "WW", "QQ2BB", "DX cluster news", "Spots from the cluster this week"},
    {'B', "KEPS", "WW", "QQ3CC", "Orbital elements for this week", "Epoch, inclination, RAAN"},
    {'B', "ALL", "EU", "QQ4DD", "Field day results", "Thanks to everybody who came"},
    {'P', "QQ5EE", "QQ9BBS", "QQ6FF", "Re: sked tonight", "See you on 145.500 at 2000"},
    {'B', "WW", "WW", "QQ7GG", "Packet node QQ9NOD back on air", "The node runs again at 1200"},
    {'B', "SYSOP", "QQ9BBS", "QQ8HH", "Link failure report", "The link to the hub dropped"},
    {'B', "ALL", "WW", "QQ1AA", "Contest calendar", "Dates of the coming contests"},
    {'B', "AMSAT", "WW", "QQ3CC", "Satellite status", "Transponder on, beacon weak"},
    {'B', "HAM", "EU", "QQ2BB", "For sale: 70 cm transverter", "Works fine, ask for a photo"},
    {'B', "DX", "WW", "QQ4DD", "Expedition QSL info", "Cards go via the bureau only"},
    {'B', "TECH", "WW", "QQ7GG", "Antenna tuner build notes", "Toroid, two variable caps"},
}};

// A line in the DOS character set (CP437 umlauts), so that a message is more than ASCII.
constexpr std::string_view kDosLine =
    "73 de QQ1AA - Gr\x81\xE1"
    "e aus M\x81nchen";

// A box drawn with the DOS line characters, three lines high.
std::string DosBoxLine(int row) {
    // The middle row has to fill the same 18 characters: 13 before the divider, the divider itself
    // and 4 after it.
    constexpr std::size_t kInner = 18;
    switch (row) {
        case 0:
            return "\xC9" + std::string(kInner, '\xCD') + "\xBB";
        case 1:
            return "\xBA Packet mail \xB3 73 \xBA";
        default:
            return "\xC8" + std::string(kInner, '\xCD') + "\xBC";
    }
}

}  // namespace

std::vector<std::uint8_t> SeedBody(int number, std::size_t size) {
    std::string text;
    for (int line = 1; text.size() < size; ++line) {
        const Topic& topic = kTopics[static_cast<std::size_t>(line) % kTopics.size()];
        // The lines repeat in a cycle of nine: 4 to 6 form the box, 9 is the DOS line and the
        // others are numbered text.
        if (line % 9 == 0) {
            text += kDosLine;
        } else if (line % 9 >= 4 && line % 9 <= 6) {
            text += DosBoxLine(line % 9 - 4);
        } else {
            text += "Message " + std::to_string(number) + ", line " + std::to_string(line) + ": " +
                    std::string(topic.line) + ".";
        }
        text += "\r\n";
    }
    // The loop stops at or past the wanted size, so this cuts the last line, possibly before its
    // CR LF. Size 0 gives an empty body.
    text.resize(size);
    return {text.begin(), text.end()};
}

std::vector<simbbs::BbsMessage> SeedMessages(int count) {
    std::vector<simbbs::BbsMessage> messages;
    // The body size steps by 733 and wraps at 3200 above a base of 300: i = 1 gives 1033 bytes, i
    // = 5 gives 300 + 465 = 765.
    for (int i = 0; i < count; ++i) {
        const Topic& topic = kTopics[static_cast<std::size_t>(i) % kTopics.size()];
        simbbs::BbsMessage message;
        message.type = topic.type;
        message.to = topic.to;
        message.atBbs = topic.atBbs;
        message.from = topic.from;
        message.title = topic.title;
        // Sizes from a few hundred bytes to a few kilobytes.
        message.body = SeedBody(i + 1, 300 + static_cast<std::size_t>(i * 733 % 3200));
        messages.push_back(std::move(message));
    }
    return messages;
}

}  // namespace qim::sim
