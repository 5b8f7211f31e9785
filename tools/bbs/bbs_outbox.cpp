/*
 * Works out when each outgoing item has finished on a single transmitter and hands it over once
 * that time has come. The Push methods pass through Schedule, which moves busyUntil_ forward, and
 * append to queue_; TakeDue removes items from the front. Release times do not decrease along the
 * queue, so looking at the front is enough.
 */
#include "tools/bbs/bbs_outbox.h"

#include <algorithm>

namespace qim::simbbs {

std::int64_t AirTimeMs(std::size_t bytes, int bitsPerSecond) {
    if (bitsPerSecond <= 0) return 0;
    const auto bits = static_cast<std::int64_t>(bytes) * 8 * 1000;
    return (bits + bitsPerSecond - 1) / bitsPerSecond;
}

std::int64_t BbsOutbox::Schedule(std::int64_t readyMs, std::size_t bytes) {
    // At 1200 bit/s 15 bytes take 100 ms: two such items ready at 0 finish at 100 and 200, and a
    // third ready at 500 finishes at 600.
    const std::int64_t start = busyUntil_ ? std::max(readyMs, *busyUntil_) : readyMs;
    busyUntil_ = start + AirTimeMs(bytes, bitsPerSecond_);
    return *busyUntil_;
}

void BbsOutbox::PushData(std::span<const std::uint8_t> bytes, std::size_t chunkSize,
                         std::int64_t readyMs, bool prompt) {
    const std::size_t step = chunkSize == 0 ? std::max<std::size_t>(bytes.size(), 1) : chunkSize;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        const auto chunk = bytes.subspan(at, std::min(step, bytes.size() - at));
        BbsOut out;
        out.kind = BbsOutKind::Data;
        out.bytes.assign(chunk.begin(), chunk.end());
        out.releaseMs = Schedule(readyMs, chunk.size());
        // Ten bytes in steps of four go out as 4, 4 and 2, and the last chunk carries the prompt
        // mark. Empty input queues nothing.
        out.endsPrompt = prompt && at + chunk.size() == bytes.size();
        queue_.push_back(std::move(out));
    }
}

void BbsOutbox::PushDisconnect(std::int64_t readyMs) {
    BbsOut out;
    out.kind = BbsOutKind::Disconnect;
    // Takes no air time itself but lines up behind what is already queued.
    out.releaseMs = Schedule(readyMs, 0);
    queue_.push_back(std::move(out));
}

void BbsOutbox::PushUnproto(std::string from, std::string to, std::span<const std::uint8_t> info,
                            std::int64_t readyMs) {
    BbsOut out;
    out.kind = BbsOutKind::Unproto;
    out.from = std::move(from);
    out.to = std::move(to);
    out.bytes.assign(info.begin(), info.end());
    out.releaseMs = Schedule(readyMs, info.size());
    queue_.push_back(std::move(out));
}

void BbsOutbox::DropLink(std::int64_t nowMs) {
    // Unproto frames left in the queue keep the release times they were given, even where the data
    // ahead of them is gone.
    std::erase_if(queue_, [](const BbsOut& out) { return out.kind != BbsOutKind::Unproto; });
    // What was still to be sent for the link no longer holds the transmitter.
    if (busyUntil_ && *busyUntil_ > nowMs)
        busyUntil_ = queue_.empty() ? nowMs : std::max(nowMs, queue_.back().releaseMs);
}

std::vector<BbsOut> BbsOutbox::TakeDue(std::int64_t nowMs) {
    std::vector<BbsOut> due;
    while (!queue_.empty() && queue_.front().releaseMs <= nowMs) {
        due.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return due;
}

std::optional<std::int64_t> BbsOutbox::NextReleaseMs() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().releaseMs;
}

bool BbsOutbox::PromptQueued() const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [](const BbsOut& out) { return out.endsPrompt; });
}

bool BbsOutbox::LinkQueued() const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [](const BbsOut& out) { return out.kind != BbsOutKind::Unproto; });
}

}  // namespace qim::simbbs
