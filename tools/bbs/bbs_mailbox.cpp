/*
 * Keeps a mailbox as one text file per message, mirrored in a map ordered by number. Load rebuilds
 * the map from the folder; after that, lookups read the map alone and never the disk. Store cleans
 * the header fields, writes the file and only then adds the message to the map, so the two stay in
 * step. Formatting and parsing share the key constants, and the number lives in the file name, not
 * in the text.
 */
#include "tools/bbs/bbs_mailbox.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/dos_path.h"
#include "tools/bbs/sim_words.h"

namespace qim::simbbs {
namespace {

// Keys of the message file.
constexpr std::string_view KEY_TYPE = "TYPE";
constexpr std::string_view KEY_TO = "TO";
constexpr std::string_view KEY_AT = "AT";
constexpr std::string_view KEY_FROM = "FROM";
constexpr std::string_view KEY_DATE = "DATE";
constexpr std::string_view KEY_TITLE = "TITLE";
constexpr std::string_view KEY_BID = "BID";
// Written and searched for alike: with another separator, files already stored would fail to parse
// and Load would skip them.
constexpr std::string_view KEY_SEPARATOR = ": ";

using File = platform::DosFile;

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    bytes.clear();
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells a whole file
    // from a cut one.
    return std::ferror(file.get()) == 0;
}

bool WriteWholeFile(const std::string& dosPath, const std::vector<std::uint8_t>& bytes) {
    File file = platform::OpenDosFile(dosPath, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // The flush comes first in the test, so it runs even after a short write, and a full disk
    // shows here, before Store renames the file.
    return std::fflush(file.get()) == 0 && written;
}

// The number a message file is named after: "12.MSG" gives 12.
std::optional<std::int32_t> NumberOfFile(std::string_view path) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    std::string_view name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    return ParseNumber(name);
}

}  // namespace

std::vector<std::uint8_t> FormatMessageFile(const BbsMessage& message) {
    std::string head;
    const auto line = [&head](std::string_view key, std::string_view value) {
        head.append(key).append(KEY_SEPARATOR).append(value).append("\n");
    };
    line(KEY_TYPE, std::string(1, message.type));
    line(KEY_TO, message.to);
    line(KEY_AT, message.atBbs);
    line(KEY_FROM, message.from);
    line(KEY_DATE, message.date);
    line(KEY_TITLE, message.title);
    line(KEY_BID, message.bid);
    // With the LF that ends the BID line this makes the "\n\n" that ParseMessageFile looks for.
    head += "\n";
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), message.body.begin(), message.body.end());
    return bytes;
}

bool ParseMessageFile(std::string_view bytes, BbsMessage& message) {
    // The first match ends the head, since no header line is empty even when its value is; later
    // empty lines belong to the body.
    const std::size_t headEnd = bytes.find("\n\n");
    if (headEnd == std::string_view::npos) return false;
    BbsMessage parsed;
    // Replaces the default 'B', so that a head without a TYPE line is noticed below.
    parsed.type = 0;
    // Keeps the last line's LF, so each find in the loop succeeds and end + 1 stays in range.
    std::string_view head = bytes.substr(0, headEnd + 1);
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end + 1);
        // Splits at the first separator: "TITLE: Re: test" gives the title "Re: test".
        const std::size_t split = line.find(KEY_SEPARATOR);
        if (split == std::string_view::npos) return false;
        const std::string_view key = line.substr(0, split);
        const std::string value(line.substr(split + KEY_SEPARATOR.size()));
        if (key == KEY_TYPE) {
            if (value.size() != 1) return false;
            parsed.type = value[0];
        } else if (key == KEY_TO) {
            parsed.to = value;
        } else if (key == KEY_AT) {
            parsed.atBbs = value;
        } else if (key == KEY_FROM) {
            parsed.from = value;
        } else if (key == KEY_DATE) {
            parsed.date = value;
        } else if (key == KEY_TITLE) {
            parsed.title = value;
        } else if (key == KEY_BID) {
            parsed.bid = value;
        }
    }
    if (parsed.type == 0) return false;
    const std::string_view body = bytes.substr(headEnd + 2);
    parsed.body.assign(body.begin(), body.end());
    // The caller's number is carried over, and the message is replaced only now, so a failed parse
    // leaves it untouched.
    parsed.number = message.number;
    message = std::move(parsed);
    return true;
}

std::string BbsMailbox::MessagePath(std::int32_t number, std::string_view extension) const {
    return folder_ + "\\" + std::to_string(number) + std::string(extension);
}

bool BbsMailbox::Load() {
    messages_.clear();
    if (!platform::MakeDirectory(folder_)) return false;
    for (const std::string& path : platform::FindFiles(folder_ + "\\*.MSG")) {
        const auto number = NumberOfFile(path);
        std::string bytes;
        // One unreadable or misnamed file does not stop the others from loading.
        if (!number || *number <= 0 || !ReadWholeFile(path, bytes)) continue;
        BbsMessage message;
        message.number = *number;
        if (ParseMessageFile(bytes, message)) messages_[*number] = std::move(message);
    }
    return true;
}

bool BbsMailbox::Store(BbsMessage message) {
    // Only the map is asked, so Load must run first for numbers already in the folder to count as
    // taken.
    if (message.number <= 0 || messages_.count(message.number)) return false;
    // A line end left in a title would start a new header line or end the head early.
    for (std::string* field :
         {&message.to, &message.atBbs, &message.from, &message.date, &message.title, &message.bid})
        *field = OneLine(*field);
    if (message.type == '\r' || message.type == '\n' || message.type == '\0') return false;
    // Written aside and renamed, so a reader never finds half a message.
    const std::string aside = MessagePath(message.number, ".TMP");
    if (!WriteWholeFile(aside, FormatMessageFile(message)) ||
        !platform::RenameFile(aside, MessagePath(message.number, ".MSG"))) {
        // The store fails either way; an aside left is written anew by the next store.
        (void)platform::RemoveFile(aside);
        return false;
    }
    messages_[message.number] = std::move(message);
    return true;
}

const BbsMessage* BbsMailbox::Find(std::int32_t number) const {
    const auto found = messages_.find(number);
    return found == messages_.end() ? nullptr : &found->second;
}

bool BbsMailbox::HasBid(std::string_view bid) const {
    return std::any_of(messages_.begin(), messages_.end(), [bid](const auto& entry) {
        return SameIgnoringCase(entry.second.bid, bid);
    });
}

std::int32_t BbsMailbox::LastNumber() const {
    // The map sorts by number, so the last key is the highest: 12 after 9.
    return messages_.empty() ? 0 : messages_.rbegin()->first;
}

}  // namespace qim::simbbs
