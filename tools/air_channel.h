// The radio channel of one port as the links on it share it: half duplex, one
// transmission at a time. A transmission starts with the transmitter's delay (TXDELAY)
// and carries up to MAXFRAME I-frames; the end that received them answers with its own
// I-frames (which acknowledge them) or with an RR before the sender may go on. Frames
// cost their real bits: flags, address, control, PID, data and FCS, bit-stuffed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qim::sim {

// Calls as the local end (end 0) sends: from itself to the other end, through `via`.
struct AirAddress {
    std::string from;
    std::string to;
    std::vector<std::string> via;
};

// Bits of one frame on the air: two flags and the bit-stuffed address, control, PID
// (I-frames only), information and FCS.
int FrameBits(const AirAddress& address, std::uint8_t control, bool iFrame, std::string_view info);

struct AirChannelConfig {
    int bitsPerSecond = 1200;
    int txDelayMs = 300;
    int maxFrames = 4;
};

class AirChannel {
  public:
    struct Delivery {
        int link = 0;
        int toEnd = 0;  // 0: the local end, 1: the other
        std::string data;
    };
    // A frame that went out, in the order they went, for the figures of a session.
    struct Sent {
        int end = 0;
        bool iFrame = false;
        int bits = 0;
        std::size_t dataBytes = 0;
        std::int64_t endMs = 0;  // when its last bit was sent
    };

    // The channel is free from `nowMs` on.
    AirChannel(AirChannelConfig config, std::int64_t nowMs)
        : config_(config), freeAt_(nowMs), idleFrom_(nowMs) {}

    int AddLink(AirAddress address);
    // The link is gone: whatever it had queued or on the way is lost.
    void RemoveLink(int link);
    // One I-frame from `end`, ready to go from `nowMs`.
    void Queue(int link, int end, std::string data, std::int64_t nowMs);
    // Frames of `end` queued or sent and not yet acknowledged.
    std::size_t Outstanding(int link, int end) const;

    // A transmission is on the air.
    bool Busy() const { return current_.has_value(); }
    // Carries on up to `nowMs`; a frame reaches the other end when its last bit is sent.
    // Stops after a transmission ends, so that the ends can queue their replies first:
    // call again until NextEventMs lies beyond `nowMs`.
    std::vector<Delivery> Advance(std::int64_t nowMs);
    // When the next frame arrives or the next transmission ends; nothing when all is quiet.
    std::optional<std::int64_t> NextEventMs() const;

    // Figures since the last ResetFigures: the frames sent, the time the channel carried
    // something, and the time it stood idle before each end began a transmission (count
    // and milliseconds) while that end was the one to go.
    void ResetFigures(std::int64_t nowMs);
    const std::vector<Sent>& SentFrames() const { return sent_; }
    std::int64_t BusyMs() const { return busyMs_; }
    std::int64_t IdleBeforeMs(int end) const { return idleMs_[end]; }
    int IdleWaits(int end) const { return idleWaits_[end]; }
    const AirChannelConfig& config() const { return config_; }

    // The least time the I-frames of `sent` take in that order with only the turnarounds
    // the protocol requires: as many frames together as MAXFRAME allows, each group with
    // its TXDELAY, and an RR after a group that the other end does not answer with data.
    std::int64_t BackToBackMs(const std::vector<Sent>& sent) const;
    std::int64_t AirMs(std::int64_t bits) const;

  private:
    struct End {
        std::deque<std::pair<std::string, std::int64_t>> queue;  // data and when it was ready
        std::size_t inFlight = 0;                                // sent, not acknowledged
        bool owesAnswer = false;  // received I-frames it has not acknowledged
        int vs = 0;               // send and receive sequence numbers
        int vr = 0;
    };
    struct Link {
        AirAddress address;
        End ends[2];
    };
    struct Frame {
        int link = 0;
        std::int64_t endMs = 0;
        bool iFrame = false;
        std::string data;
        bool delivered = false;
    };
    struct Transmission {
        int end = 0;
        std::vector<int> answered;  // links whose other end it acknowledges
        std::vector<Frame> frames;
        std::int64_t endMs = 0;
    };

    struct Candidate {
        int link = 0;
        int end = 0;
        std::int64_t startMs = 0;
    };
    // Who transmits next and when: an end that owes an answer at once, else the first end
    // with data and nothing unacknowledged.
    std::optional<Candidate> Next() const;
    void Start(const Candidate& next);
    AirAddress AddressFrom(const Link& link, int end) const;
    void Finish(const Transmission& t);
    std::size_t Outstanding(const End& end) const { return end.queue.size() + end.inFlight; }

    AirChannelConfig config_;
    std::map<int, Link> links_;
    int nextLink_ = 1;
    std::optional<Transmission> current_;
    std::int64_t freeAt_ = 0;
    std::int64_t busyMs_ = 0;
    std::int64_t idleFrom_ = 0;
    std::int64_t idleMs_[2] = {0, 0};
    int idleWaits_[2] = {0, 0};
    std::vector<Sent> sent_;
};

}  // namespace qim::sim
