/*
 * Models a half-duplex packet channel as a series of timed transmissions. Queue hands data to one
 * end of a link, Next picks the end whose turn it is, and Start builds a whole transmission at
 * once with the end time of each frame. Advance delivers frames as the clock passes those times,
 * and Finish settles acknowledgements. All links share current_ and freeAt_, so traffic on one
 * link delays the others.
 */
#include "tools/air_channel.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace qim::sim {
namespace {

constexpr std::uint8_t kPidNoLayer3 = 0xF0;
constexpr std::uint8_t kControlRr = 0x01;

// "CALL-SSID" as the 7 bytes of an address field: the call shifted left one bit and
// padded with blanks, then the SSID byte; `last` marks the end of the address.
void PutAddress(std::vector<std::uint8_t>& out, std::string_view call, bool last) {
    const std::size_t dash = call.find('-');
    const std::string_view name = call.substr(0, std::min<std::size_t>(dash, 6));
    int ssid = 0;
    if (dash != std::string_view::npos) {
        for (char c : call.substr(dash + 1))
            if (std::isdigit(static_cast<unsigned char>(c))) ssid = ssid * 10 + (c - '0');
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = i < name.size() ? name[i] : ' ';
        out.push_back(static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c)) << 1));
    }
    // Four bits hold the SSID, so 16 would wrap to 0. SSID 12 in the last address gives 0x60 |
    // 0x18 | 1 = 0x79.
    out.push_back(static_cast<std::uint8_t>(0x60 | (ssid & 0x0F) << 1 | (last ? 1 : 0)));
}

// The X.25 CRC-16 in reflected form, matching the low-bit-first order on the air.
std::uint16_t Fcs(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return static_cast<std::uint16_t>(~crc);
}

}  // namespace

int FrameBits(const AirAddress& address, std::uint8_t control, bool iFrame, std::string_view info) {
    std::vector<std::uint8_t> bytes;
    PutAddress(bytes, address.to, false);
    PutAddress(bytes, address.from, address.via.empty());
    for (std::size_t i = 0; i < address.via.size(); ++i)
        PutAddress(bytes, address.via[i], i + 1 == address.via.size());
    bytes.push_back(control);
    if (iFrame) bytes.push_back(kPidNoLayer3);
    bytes.insert(bytes.end(), info.begin(), info.end());
    // Computed before its own two bytes are appended; they join `bytes` so that the stuffing count
    // covers them too.
    const std::uint16_t fcs = Fcs(bytes);
    bytes.push_back(static_cast<std::uint8_t>(fcs & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(fcs >> 8));
    // Sent low bit first; after five ones in a row a zero goes in.
    int bits = 16;  // the two flags
    // The run carries over byte borders: 0xF0 followed by 0x01 sends four ones and then a fifth,
    // which costs a stuffed bit.
    int ones = 0;
    for (std::uint8_t b : bytes) {
        for (int i = 0; i < 8; ++i, ++bits) {
            if ((b >> i) & 1) {
                if (++ones == 5) {
                    ++bits;
                    ones = 0;
                }
            } else {
                ones = 0;
            }
        }
    }
    return bits;
}

int AirChannel::AddLink(AirAddress address) {
    const int id = nextLink_++;
    links_[id].address = std::move(address);
    return id;
}

void AirChannel::RemoveLink(int link) {
    // A transmission under way stays in current_ and occupies the channel to its end; Advance and
    // Finish look the link up again before using it.
    links_.erase(link);
}

void AirChannel::Queue(int link, int end, std::string data, std::int64_t nowMs) {
    auto it = links_.find(link);
    if (it == links_.end()) return;
    it->second.ends[end].queue.emplace_back(std::move(data), nowMs);
}

std::size_t AirChannel::Outstanding(int link, int end) const {
    auto it = links_.find(link);
    return it == links_.end() ? 0 : Outstanding(it->second.ends[end]);
}

std::int64_t AirChannel::AirMs(std::int64_t bits) const {
    if (config_.bitsPerSecond <= 0) return 0;
    // Rounded up: 100 bits at 1200 bit/s are 83.3 ms and count as 84.
    return (bits * 1000 + config_.bitsPerSecond - 1) / config_.bitsPerSecond;
}

AirAddress AirChannel::AddressFrom(const Link& link, int end) const {
    if (end == 0) return link.address;
    AirAddress back{link.address.to, link.address.from, link.address.via};
    std::reverse(back.via.begin(), back.via.end());
    return back;
}

std::optional<AirChannel::Candidate> AirChannel::Next() const {
    std::optional<Candidate> best;
    // The lowest start wins, then the lowest rank. An owed answer starts at freeAt_, the earliest
    // time possible, and so beats data on any link. The strict comparison leaves a tie with the
    // lower link number and, within it, end 0.
    std::optional<std::tuple<std::int64_t, int>> bestKey;
    for (const auto& [id, link] : links_) {
        for (int end = 0; end < 2; ++end) {
            const End& e = link.ends[end];
            std::int64_t start;
            int rank;
            if (e.owesAnswer) {
                start = freeAt_;
                rank = 0;
            } else if (!e.queue.empty() && e.inFlight == 0) {
                start = std::max(freeAt_, e.queue.front().second);
                rank = 1;
            } else {
                continue;
            }
            const auto key = std::make_tuple(start, rank);
            if (!bestKey || key < *bestKey) {
                bestKey = key;
                best = Candidate{id, end, start};
            }
        }
    }
    return best;
}

void AirChannel::Start(const Candidate& next) {
    Link& link = links_.at(next.link);
    End& me = link.ends[next.end];
    const AirAddress address = AddressFrom(link, next.end);
    // Idle time before the last ResetFigures is left out: with freeAt_ 1000, idleFrom_ 1500 and a
    // start at 2000, 500 ms are counted.
    const std::int64_t idleSince = std::max(freeAt_, idleFrom_);
    if (next.startMs > idleSince) {
        idleMs_[next.end] += next.startMs - idleSince;
        ++idleWaits_[next.end];
    }
    Transmission t;
    t.end = next.end;
    std::int64_t bits = 0;
    const std::int64_t dataStart = next.startMs + config_.txDelayMs;
    // End times come from the running bit total, so rounding does not add up: two frames of 100
    // bits at 1200 bit/s end after 84 and 167 ms, not 168. The size goes into sent_ before the
    // string is moved away.
    auto add = [&](bool iFrame, std::uint8_t control, std::string data) {
        const int frameBits = FrameBits(address, control, iFrame, data);
        bits += frameBits;
        const std::int64_t endMs = dataStart + AirMs(bits);
        sent_.push_back({next.end, iFrame, frameBits, data.size(), endMs});
        t.frames.push_back({next.link, endMs, iFrame, std::move(data), false});
    };
    if (me.inFlight == 0) {
        for (int n = 0;
             n < config_.maxFrames && !me.queue.empty() && me.queue.front().second <= next.startMs;
             ++n) {
            // Receive number in the top three bits, send number in bits 1 to 3, low bit 0 for an
            // I-frame: vr 3 and vs 5 give 0x6A.
            add(true, static_cast<std::uint8_t>(me.vr << 5 | me.vs << 1),
                std::move(me.queue.front().first));
            me.queue.pop_front();
            me.vs = (me.vs + 1) & 7;
            ++me.inFlight;
        }
    }
    // With no data ready, an RR carries the acknowledgement. This also guarantees a frame for
    // back() below.
    if (t.frames.empty()) add(false, static_cast<std::uint8_t>(me.vr << 5 | kControlRr), {});
    me.owesAnswer = false;
    t.endMs = t.frames.back().endMs;
    busyMs_ += t.endMs - next.startMs;
    current_ = std::move(t);
}

void AirChannel::Finish(const Transmission& t) {
    if (t.frames.empty()) return;
    auto it = links_.find(t.frames.front().link);
    if (it == links_.end()) return;
    End& peer = it->second.ends[1 - t.end];
    // Every frame of the other end has arrived by now: whatever this end sends
    // acknowledges them.
    peer.inFlight = 0;
    for (const Frame& f : t.frames) {
        // An RR frees the peer to send but asks for no answer; otherwise two quiet ends would
        // exchange RRs without end.
        if (!f.iFrame) continue;
        peer.owesAnswer = true;
        peer.vr = (peer.vr + 1) & 7;
    }
}

std::vector<AirChannel::Delivery> AirChannel::Advance(std::int64_t nowMs) {
    std::vector<Delivery> out;
    for (;;) {
        if (!current_) {
            const std::optional<Candidate> next = Next();
            if (!next || next->startMs > nowMs) break;
            Start(*next);
        }
        Transmission& t = *current_;
        for (Frame& f : t.frames) {
            if (f.delivered || f.endMs > nowMs) continue;
            f.delivered = true;
            if (f.iFrame && links_.count(f.link)) out.push_back({f.link, 1 - t.end, f.data});
        }
        if (t.endMs > nowMs) break;
        // Finish comes before the reset because `t` lives inside current_. freeAt_ takes the
        // scheduled end, not nowMs, so a late call does not push back later transmissions.
        Finish(t);
        freeAt_ = t.endMs;
        current_.reset();
        // The receiver gets to queue its reply before anyone transmits again, so that the
        // reply can carry the acknowledgement.
        break;
    }
    return out;
}

std::optional<std::int64_t> AirChannel::NextEventMs() const {
    if (current_) {
        for (const Frame& f : current_->frames)
            if (!f.delivered) return f.endMs;
        return current_->endMs;
    }
    if (const std::optional<Candidate> next = Next()) return next->startMs;
    return std::nullopt;
}

void AirChannel::ResetFigures(std::int64_t nowMs) {
    sent_.clear();
    busyMs_ = 0;
    // A transmission still on the air was booked in full when it started, so its figures go with
    // the reset.
    idleFrom_ = nowMs;
    idleMs_[0] = idleMs_[1] = 0;
    idleWaits_[0] = idleWaits_[1] = 0;
}

std::int64_t AirChannel::BackToBackMs(const std::vector<Sent>& sent) const {
    std::vector<Sent> frames;
    std::int64_t rrBits = 0;
    std::int64_t rrCount = 0;
    for (const Sent& s : sent) {
        if (s.iFrame) {
            frames.push_back(s);
        } else {
            rrBits += s.bits;
            ++rrCount;
        }
    }
    // Without an RR to go by, one between two plain calls.
    const std::int64_t rr =
        rrCount > 0 ? rrBits / rrCount : FrameBits({"QQ9ZZZ", "QQ9BBS", {}}, kControlRr, false, {});
    std::int64_t ms = 0;
    for (std::size_t i = 0; i < frames.size();) {
        const int end = frames[i].end;
        std::int64_t bits = 0;
        for (int n = 0; n < config_.maxFrames && i < frames.size() && frames[i].end == end; ++n)
            bits += frames[i++].bits;
        ms += config_.txDelayMs + AirMs(bits);
        // A following group from the other end acknowledges this one, so no RR is added. With
        // maxFrames 4, five frames from end 0 and then one from end 1 form groups of 4, 1 and 1;
        // the first and last need an RR, which makes five TXDELAYs in all.
        if (i == frames.size() || frames[i].end == end) ms += config_.txDelayMs + AirMs(rr);
    }
    return ms;
}

}  // namespace qim::sim
