// The simulated BBS's own mailbox: numbered messages, one file each in a folder of its
// own, so that a test can look at what the BBS holds and a restarted BBS still holds it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qim::simbbs {

struct BbsMessage {
    std::int32_t number = 0;
    char type = 'B';
    std::string to;
    std::string atBbs;
    std::string from;
    std::string date;  // YYMMDD
    std::string title;
    std::string bid;
    std::vector<std::uint8_t> body;  // the text as the sender wrote it, byte for byte

    bool operator==(const BbsMessage&) const = default;
};

// A message file "<n>.MSG": lines "KEY: value" ending in LF, an empty line, then the body.
class BbsMailbox {
  public:
    explicit BbsMailbox(std::string folder) : folder_(std::move(folder)) {}

    // Creates the folder when missing and reads every message in it. False when the folder
    // cannot be made; a damaged message file is skipped.
    bool Load();

    // Writes the message under its number, which must be positive and free. Line ends and
    // NULs in the header fields become blanks, in the file and in what Find returns.
    bool Store(BbsMessage message);

    const BbsMessage* Find(std::int32_t number) const;
    // BIDs are compared without regard to case, as BBSs do.
    bool HasBid(std::string_view bid) const;
    // The highest number held, 0 for an empty mailbox.
    std::int32_t LastNumber() const;
    const std::map<std::int32_t, BbsMessage>& messages() const { return messages_; }
    const std::string& folder() const { return folder_; }

  private:
    std::string MessagePath(std::int32_t number, std::string_view extension) const;

    std::string folder_;  // DOS path
    std::map<std::int32_t, BbsMessage> messages_;
};

// The message file's bytes, and back; Parse fails on a file without its empty line or
// with an unknown type.
std::vector<std::uint8_t> FormatMessageFile(const BbsMessage& message);
bool ParseMessageFile(std::string_view bytes, BbsMessage& message);

}  // namespace qim::simbbs
