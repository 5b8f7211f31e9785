// What the simulated BBS transmits, in order, each item with the moment it has left the
// transmitter: a reply may wait a set delay, and at a modelled link speed every byte
// takes its time on air behind the bytes before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qim::simbbs {

enum class BbsOutKind {
    Data,        // connected data to the station
    Disconnect,  // the BBS ends the link
    Unproto,     // an unproto frame
};

struct BbsOut {
    BbsOutKind kind = BbsOutKind::Data;
    std::int64_t releaseMs = 0;       // clock time at which it has been sent whole
    std::vector<std::uint8_t> bytes;  // Data: connected data; Unproto: the information field
    std::string from;                 // Unproto: source and destination calls
    std::string to;
    bool endsPrompt = false;  // Data: the last chunk of a prompt line

    bool operator==(const BbsOut&) const = default;
};

// Milliseconds that `bytes` take at `bitsPerSecond`, rounded up; 0 when the speed is 0
// (no speed modelled).
std::int64_t AirTimeMs(std::size_t bytes, int bitsPerSecond);

class BbsOutbox {
  public:
    void SetBitsPerSecond(int bitsPerSecond) { bitsPerSecond_ = bitsPerSecond; }

    // The bytes as chunks of at most `chunkSize` bytes (0: one chunk), none of them
    // leaving before `readyMs`.
    void PushData(std::span<const std::uint8_t> bytes, std::size_t chunkSize, std::int64_t readyMs,
                  bool prompt = false);
    void PushDisconnect(std::int64_t readyMs);
    void PushUnproto(std::string from, std::string to, std::span<const std::uint8_t> info,
                     std::int64_t readyMs);

    // The link is gone: its queued data and disconnect are never sent; unproto frames stay.
    void DropLink(std::int64_t nowMs);

    // Everything sent by `nowMs`, in order.
    std::vector<BbsOut> TakeDue(std::int64_t nowMs);
    std::optional<std::int64_t> NextReleaseMs() const;
    bool PromptQueued() const;
    // Connected data or a disconnect still to go out.
    bool LinkQueued() const;
    bool empty() const { return queue_.empty(); }

  private:
    std::int64_t Schedule(std::int64_t readyMs, std::size_t bytes);

    std::deque<BbsOut> queue_;
    std::optional<std::int64_t> busyUntil_;  // when the transmitter is free again
    int bitsPerSecond_ = 0;
};

}  // namespace qim::simbbs
