// The FBB block stream of one compressed message: a header block (SOH, length, title,
// NUL, offset text, NUL), data blocks (STX, n, n bytes) and the end block (EOT,
// checksum). The checksum makes the data bytes plus itself add up to 0 modulo 256;
// the header and the block heads do not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qim {

inline constexpr std::uint8_t FBB_SOH = 0x01;
inline constexpr std::uint8_t FBB_STX = 0x02;
inline constexpr std::uint8_t FBB_EOT = 0x04;
inline constexpr std::size_t FBB_BLOCK_MAX = 250;
// The data bytes of a block whose length byte is 0; the writer never writes one.
inline constexpr std::size_t FBB_BLOCK_LENGTH_ZERO = 256;
// Offset text of the header block: five blanks and the digit 0 (no resumed transfer).
inline constexpr std::string_view FBB_OFFSET_TEXT = "     0";
// The longest title whose header block length still fits its length byte.
inline constexpr std::size_t FBB_TITLE_MAX = 255 - 2 - FBB_OFFSET_TEXT.size();

// The checksum byte for these data bytes.
std::uint8_t FbbChecksum(std::span<const std::uint8_t> data);

// The whole stream for `data` (the LZHUF output). The data is cut into blocks of
// FBB_BLOCK_MAX bytes and a shorter last one; no block is empty. The title ends at its
// first NUL and is cut to FBB_TITLE_MAX bytes.
std::vector<std::uint8_t> BuildBlockStream(std::string_view title,
                                           std::span<const std::uint8_t> data);

// What the parser finds, in stream order.
class BlockStreamSink {
  public:
    virtual ~BlockStreamSink() = default;
    // The header block is complete. The title is as the sender wrote it, uncut.
    virtual void OnHeader(std::string_view title, std::string_view offsetText) = 0;
    // Data bytes of an STX block; a block split across chunks arrives in pieces.
    virtual void OnData(std::span<const std::uint8_t> bytes) = 0;
    // The end block: its checksum byte and whether the data bytes agree with it.
    virtual void OnEnd(std::uint8_t checksum, bool checksumOk) = 0;
};

enum class BlockStreamStatus {
    InProgress,  // more chunks are needed
    Complete,    // the checksum byte has been read
    Malformed,   // a byte where a block must begin is none of SOH, STX, EOT
};

struct BlockFeedResult {
    // Bytes of the chunk that belong to the stream. After Complete the rest of the chunk
    // is what the BBS sent behind the stream; after Malformed the byte at this position
    // is the one that broke the stream.
    std::size_t consumed = 0;
    BlockStreamStatus status = BlockStreamStatus::InProgress;
};

// Gathers a whole stream in memory: its title, its data bytes, and whether the checksum
// agreed.
struct BlockStreamCollector : BlockStreamSink {
    void OnHeader(std::string_view t, std::string_view) override { title = t; }
    void OnData(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    void OnEnd(std::uint8_t, bool ok) override { checksumOk = ok; }

    std::string title;
    std::vector<std::uint8_t> data;
    bool checksumOk = false;
};

// Reads one stream from chunks split anywhere, each byte once. Once it is complete or
// malformed it takes no more bytes until Reset.
class BlockStreamParser {
  public:
    BlockFeedResult Feed(std::span<const std::uint8_t> chunk, BlockStreamSink& sink);
    void Reset() { *this = BlockStreamParser(); }

    BlockStreamStatus status() const;

  private:
    enum class State {
        HeaderType,
        HeaderLength,
        HeaderBody,
        BlockType,
        BlockLength,
        BlockData,
        Checksum,
        Complete,
        Malformed,
    };

    void FinishHeader(BlockStreamSink& sink);

    State state_ = State::HeaderType;
    std::size_t remaining_ = 0;  // bytes of the current block still to come
    std::string header_;         // body of the header block, gathered across chunks
    std::uint8_t sum_ = 0;       // data bytes so far, modulo 256
};

}  // namespace qim
