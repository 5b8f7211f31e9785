/*
 * Builds a framed FBB stream from a title and data in one call, and takes such a stream apart
 * again from chunks cut at arbitrary positions. The parser is a state machine: Feed goes through
 * the header, then repeats the data block states until an end block leads to the checksum. Its
 * state, the bytes left in the current block and the running sum survive between calls. Data goes
 * straight to the sink as it arrives; only the header body is buffered.
 */
#include "common/block_stream.h"

#include <algorithm>

namespace qim {
namespace {

// The start value lets the parser carry a sum from one piece to the next. Unsigned wraparound does
// no harm, since 2^32 is a multiple of 256.
std::uint8_t ByteSum(std::span<const std::uint8_t> data, std::uint8_t start = 0) {
    unsigned sum = start;
    for (std::uint8_t byte : data) sum += byte;
    return static_cast<std::uint8_t>(sum);
}

}  // namespace

std::uint8_t FbbChecksum(std::span<const std::uint8_t> data) {
    // A sum of 0x10 gives 0xF0; a sum of 0 gives 256, which the cast turns into 0.
    return static_cast<std::uint8_t>(256u - ByteSum(data));
}

std::vector<std::uint8_t> BuildBlockStream(std::string_view title,
                                           std::span<const std::uint8_t> data) {
    // Without a NUL, find returns npos and the minimum picks the length limit.
    title = title.substr(0, std::min(title.find('\0'), FBB_TITLE_MAX));
    std::vector<std::uint8_t> stream;
    // The 12 are SOH, the length byte, two NULs, six bytes of offset text, EOT and the checksum;
    // each data block adds two bytes of head.
    stream.reserve(title.size() + 12 + data.size() + (data.size() / FBB_BLOCK_MAX + 1) * 2);
    stream.push_back(FBB_SOH);
    stream.push_back(static_cast<std::uint8_t>(title.size() + FBB_OFFSET_TEXT.size() + 2));
    stream.insert(stream.end(), title.begin(), title.end());
    stream.push_back(0);
    stream.insert(stream.end(), FBB_OFFSET_TEXT.begin(), FBB_OFFSET_TEXT.end());
    stream.push_back(0);
    // 600 bytes become blocks of 250, 250 and 100. Empty data makes no block, so EOT follows the
    // header directly.
    for (std::size_t at = 0; at < data.size(); at += FBB_BLOCK_MAX) {
        const auto block = data.subspan(at, std::min(FBB_BLOCK_MAX, data.size() - at));
        stream.push_back(FBB_STX);
        stream.push_back(static_cast<std::uint8_t>(block.size()));
        stream.insert(stream.end(), block.begin(), block.end());
    }
    stream.push_back(FBB_EOT);
    stream.push_back(FbbChecksum(data));
    return stream;
}

BlockStreamStatus BlockStreamParser::status() const {
    switch (state_) {
        case State::Complete:
            return BlockStreamStatus::Complete;
        case State::Malformed:
            return BlockStreamStatus::Malformed;
        default:
            return BlockStreamStatus::InProgress;
    }
}

void BlockStreamParser::FinishHeader(BlockStreamSink& sink) {
    const std::string_view body = header_;
    // A body without a NUL is all title and leaves the offset text empty. Both views point into
    // header_, so a sink must copy what it keeps beyond a Reset.
    const std::size_t titleEnd = std::min(body.find('\0'), body.size());
    std::string_view offset = body.substr(std::min(titleEnd + 1, body.size()));
    offset = offset.substr(0, std::min(offset.find('\0'), offset.size()));
    sink.OnHeader(body.substr(0, titleEnd), offset);
    state_ = State::BlockType;
}

BlockFeedResult BlockStreamParser::Feed(std::span<const std::uint8_t> chunk,
                                        BlockStreamSink& sink) {
    std::size_t at = 0;
    while (at < chunk.size() && state_ != State::Complete && state_ != State::Malformed) {
        const std::uint8_t byte = chunk[at];
        switch (state_) {
            case State::HeaderType:
                if (byte != FBB_SOH) {
                    state_ = State::Malformed;
                    return {at, status()};
                }
                state_ = State::HeaderLength;
                ++at;
                break;
            case State::HeaderLength:
                remaining_ = byte;
                state_ = State::HeaderBody;
                ++at;
                // With no body to wait for, the header is reported now rather than when the next
                // byte arrives.
                if (remaining_ == 0) FinishHeader(sink);
                break;
            case State::HeaderBody: {
                const std::size_t take = std::min(remaining_, chunk.size() - at);
                header_.append(reinterpret_cast<const char*>(chunk.data() + at), take);
                at += take;
                remaining_ -= take;
                if (remaining_ == 0) FinishHeader(sink);
                break;
            }
            case State::BlockType:
                if (byte == FBB_STX) {
                    state_ = State::BlockLength;
                } else if (byte == FBB_EOT) {
                    state_ = State::Checksum;
                } else {
                    state_ = State::Malformed;
                    return {at, status()};
                }
                ++at;
                break;
            case State::BlockLength:
                // The length byte 0 stands for a full block of 256 bytes.
                remaining_ = byte == 0 ? FBB_BLOCK_LENGTH_ZERO : byte;
                state_ = State::BlockData;
                ++at;
                break;
            case State::BlockData: {
                // If 250 bytes are due and the chunk holds 100, those are passed on and the state
                // stays, with 150 remaining for the next Feed.
                const std::size_t take = std::min(remaining_, chunk.size() - at);
                const auto data = chunk.subspan(at, take);
                sum_ = ByteSum(data, sum_);
                sink.OnData(data);
                at += take;
                remaining_ -= take;
                if (remaining_ == 0) state_ = State::BlockType;
                break;
            }
            case State::Checksum:
                state_ = State::Complete;
                ++at;
                // A wrong checksum still ends in Complete; only this flag tells the sink.
                sink.OnEnd(byte, static_cast<std::uint8_t>(sum_ + byte) == 0);
                break;
            case State::Complete:
            case State::Malformed:
                break;
        }
    }
    return {at, status()};
}

}  // namespace qim
