// The download half of the forward session: asks for each record marked "G" with
// "F< n", writes the data of the answer's block stream to "BBS\n.TMP", checks its
// checksum, expands it into "BBS\n.MSG" and marks the record "N". It owns what it
// receives: the message's number, its record's offset, the .TMP and the stream's parser;
// the session owns the steps and goes on by each message's outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/block_stream.h"
#include "common/index_record.h"
#include "forwarder/fwd_transfer.h"
#include "platform/dos_path.h"

namespace qim {

// Characters of a title kept in an index record.
inline constexpr std::size_t FWD_TITLE_MAX = 35;

// True when the file opens and its bytes plus `checksum` add up to 0 modulo 256.
bool CheckReceivedSum(std::string_view dosPath, std::uint8_t checksum);
// Expands a downloaded LZHUF file; true when the whole message was written.
bool ExpandMessageFile(std::string_view sourceDosPath, std::string_view destinationDosPath);
// True when a line of the file (read in pieces of 99 characters) begins with "<HTML",
// compared without regard to case.
bool HasHtmlLine(std::string_view dosPath);

// What became of a request.
enum class ReadStart {
    Requested,    // "F< n" went out; its answer is awaited
    NoneLeft,     // no record marked "G"
    IndexFailed,  // BBS\BBS.RCV did not open
    FileFailed,   // the .TMP could not be made; the record is "E"
};

// How a message's download ended.
enum class ReadOutcome {
    Read,           // "N", the .MSG written
    Missing,        // "does not exist": "E"
    Failed,         // a write or the expansion failed: "E", nothing of it kept
    ChecksumError,  // the sum disagreed, or the stream broke: "E"
};

class FwdDownload {
  public:
    FwdDownload(FwdPeer& peer, FwdReport& report) : peer_(peer), report_(report) {}

    // Turns records left "C" by a cut download into "E" and asks for the next "G".
    ReadStart NextRead();
    // A line of the BBS while the answer is awaited; an outcome when it ended the message.
    std::optional<ReadOutcome> AnswerLine(std::string_view line);
    // The block stream begins with the next byte.
    void StartStream();
    struct Fed {
        std::string_view rest;  // what the BBS sent behind the stream's end
        std::optional<ReadOutcome> outcome;
    };
    Fed FeedStream(std::string_view data);
    // The session ends: the .TMP is closed and left, the record stays "C".
    void Abandon();

    // The record of the message last read, as written.
    const std::optional<INDEXREC>& LastRead() const { return lastRead_; }

  private:
    class Sink;

    ReadOutcome Complete(std::uint8_t checksum);
    ReadOutcome Fail(ReadOutcome outcome, std::string_view status);
    // Rewrites record number_ (status 0 keeps it) where recordPos_ saw it, or where the
    // lister's trim moved it, and announces it; the record as written, nothing when it
    // was not.
    [[nodiscard]] std::optional<INDEXREC> RewriteRecord(char status, const std::string* title = nullptr,
                                          bool html = false);

    FwdPeer& peer_;
    FwdReport& report_;
    std::int32_t number_ = 0;
    // Offset of the record being read; -1 while there is none.
    std::int64_t recordPos_ = -1;
    platform::DosFile tmp_;
    // Carries a block across chunk boundaries.
    BlockStreamParser parser_;
    bool writeFailed_ = false;
    std::optional<INDEXREC> lastRead_;
};

}  // namespace qim
