// The forwarder's engine link, carried in-process to a simulated FBB BBS: a DDE client
// that takes the forwarder's records as the packet engine would, puts its frames on a
// modelled radio link to the SimBbs and hands the BBS's data, link texts and list frames
// back through the DDE callback, each when the clock reaches it. Used by the end-to-end
// tests and the time-on-air benchmark. With a bit rate the link is a shared half-duplex
// channel (TXDELAY, MAXFRAME frames per transmission, RR answers); `fastAir` keeps the
// plain model instead, where each direction's bytes only take their time at line rate.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "forwarder/engine_records.h"
#include "forwarder/fwd_host.h"
#include "platform/dde.h"
#include "tools/air_channel.h"
#include "tools/bbs/bbs_outbox.h"
#include "tools/bbs/sim_bbs.h"

namespace qim::e2e {

// One clock for both sides: the forwarder reads seconds, the BBS milliseconds.
class AirClock : public Clock, public simbbs::BbsClock {
  public:
    std::int64_t ms = 1'700'000'000'000;
    std::int64_t Now() const override { return ms / 1000; }
    std::int64_t NowMs() const override { return ms; }
};

class BbsAirLink : public platform::DdeClient {
  public:
    BbsAirLink(AirClock& clock, simbbs::SimBbs& bbs) : clock_(clock), bbs_(bbs) {}

    // Bit rate of the station's transmitter; 0: no time on air.
    int bitsPerSecond = 0;
    bool fastAir = false;
    int txDelayMs = 300;
    int maxFrames = 4;
    std::int64_t greetDelayMs = 500;  // on the channel: from the connect to the BBS's greeting
    // Milliseconds from the connect command to the BBS's answer.
    std::int64_t connectDelayMs = 500;
    // Bytes the station put on the air as connected data, and the BBS.
    std::int64_t upBytes = 0;
    std::int64_t downBytes = 0;
    int connects = 0;

    // --- the DDE client ---
    platform::DdeInstance Initialize(platform::DdeCallback callback) override {
        callback_ = std::move(callback);
        return 1;
    }
    void Uninitialize() override {}
    platform::DdeInstance Instance() const override { return 1; }
    platform::DdeString CreateStringHandle(std::string_view text) override {
        names_.emplace_back(text);
        return static_cast<platform::DdeString>(names_.size());
    }
    void FreeStringHandle(platform::DdeString) override {}
    platform::DdeConv Connect(platform::DdeString, platform::DdeString topic) override {
        return Name(topic) == "QQ9ZZZ HUMAN" ? 1 : 2;
    }
    bool Disconnect(platform::DdeConv) override { return true; }
    bool StartAdvise(platform::DdeConv, platform::DdeString, bool, int) override { return true; }
    bool Poke(platform::DdeConv conv, platform::DdeString item, std::span<const std::uint8_t> data,
              int) override {
        if (conv == 1 && Name(item) == "INFODATA") {
            if (const std::optional<ENGINEREC> rec = ParseEngineRec(data)) Handle(*rec);
        }
        return true;
    }
    bool PokeNoWait(platform::DdeConv conv, platform::DdeString item,
                    std::span<const std::uint8_t> data, int timeoutMs) override {
        return Poke(conv, item, data, timeoutMs);
    }
    std::optional<std::vector<std::uint8_t>> Request(platform::DdeConv, platform::DdeString,
                                                     int) override {
        const std::string reply = "1;PORT 1";
        return std::vector<std::uint8_t>(reply.begin(), reply.end());
    }
    platform::DdeError LastError() const override { return platform::DdeError::None; }

    // --- the air ---
    // The link fails: retries out, whatever is on the way is lost.
    void DropLink() {
        if (!up_) return;
        up_ = false;
        bbs_.Disconnect();
        uplink_.clear();
        EndChannelLink();
        LinkText("(0) *** DISCONNECTED RETRYOUT " + peer_);
    }
    bool up() const { return up_; }
    // The shared channel, once a session has used it; nothing in the plain model.
    sim::AirChannel* channel() { return channel_ ? &*channel_ : nullptr; }

    // Carries everything that is due by now, both ways.
    void Pump() {
        for (bool moved = true; moved;) {
            moved = false;
            while (!uplink_.empty() && uplink_.front().releaseMs <= clock_.ms) {
                Frame frame = std::move(uplink_.front());
                uplink_.pop_front();
                Arrive(frame);
                moved = true;
            }
            if (BbsMayTransmit()) {
                for (simbbs::BbsOut& out : bbs_.TakeDue()) {
                    FromBbs(out);
                    moved = true;
                }
            }
            if (channel_) {
                const std::optional<std::int64_t> due = channel_->NextEventMs();
                if (due && *due <= clock_.ms) moved = true;
                for (sim::AirChannel::Delivery& frame : channel_->Advance(clock_.ms)) {
                    if (!up_ || frame.link != channelLink_) continue;
                    if (frame.toEnd == 1) {
                        bbs_.Receive(frame.data);
                    } else {
                        downBytes += static_cast<std::int64_t>(frame.data.size());
                        Deliver(MakeConnData(0, peer_, frame.data));
                    }
                    moved = true;
                }
                // The BBS's disconnect follows the data it sent before it.
                if (bbsEnding_ && channel_->Outstanding(channelLink_, 1) == 0) {
                    bbsEnding_ = false;
                    EndFromBbs();
                    moved = true;
                }
            }
        }
    }
    // When something arrives next.
    std::optional<std::int64_t> NextEventMs() const {
        std::optional<std::int64_t> next;
        if (BbsMayTransmit()) next = bbs_.NextReleaseMs();
        if (!uplink_.empty() && (!next || uplink_.front().releaseMs < *next))
            next = uplink_.front().releaseMs;
        if (channel_) {
            const std::optional<std::int64_t> air = channel_->NextEventMs();
            if (air && (!next || *air < *next)) next = std::max(*air, clock_.ms);
        }
        return next;
    }

  private:
    enum class FrameKind { Connect, Data, Unproto };
    struct Frame {
        FrameKind kind;
        std::int64_t releaseMs;
        std::string from, to, bytes;
    };

    std::string Name(platform::DdeString handle) const {
        return handle == 0 || handle > names_.size() ? std::string() : names_[handle - 1];
    }

    void Deliver(const std::vector<std::uint8_t>& record) {
        platform::DdeData data(record);
        platform::DdeEvent event;
        event.kind = platform::DdeEventKind::AdviseData;
        event.conv = 1;
        event.data = &data;
        if (callback_) callback_(event);
    }
    void LinkText(const std::string& text) { Deliver(MakeEngineText(0, ENGDATA_LINK, text)); }

    bool OnChannel() const { return bitsPerSecond > 0 && !fastAir; }

    // On the channel the BBS's replies stay in its outbox until it can transmit them, so
    // that it knows what the station cannot have heard yet.
    bool BbsMayTransmit() const {
        return !channel_ || channelLink_ == 0 ||
               (!channel_->Busy() && channel_->Outstanding(channelLink_, 1) == 0);
    }

    void EndChannelLink() {
        if (channel_ && channelLink_ != 0) channel_->RemoveLink(channelLink_);
        channelLink_ = 0;
        bbsEnding_ = false;
    }

    // On the channel the BBS needs a moment to greet; the station's nudge, a CR once its
    // link is up, draws a second prompt behind the greeting's.
    bool ConnectBbs(const std::string& call) {
        if (!OnChannel()) return bbs_.Connect(call);
        simbbs::BbsFaults& faults = bbs_.faults();
        const std::int64_t replyDelay = faults.replyDelayMs;
        faults.replyDelayMs = std::max(replyDelay, greetDelayMs);
        const bool connected = bbs_.Connect(call);
        faults.replyDelayMs = replyDelay;
        return connected;
    }

    void EndFromBbs() {
        up_ = false;
        bbs_.Disconnect();
        uplink_.clear();
        EndChannelLink();
        LinkText("(0) *** DISCONNECTED From " + peer_);
    }

    void Queue(FrameKind kind, const ENGINEREC& rec, std::string bytes) {
        if (kind == FrameKind::Data && channel_ && channelLink_ != 0) {
            channel_->Queue(channelLink_, 0, std::move(bytes), clock_.ms);
            return;
        }
        const std::int64_t start = std::max(clock_.ms, busyUntil_);
        const std::int64_t release = start + simbbs::AirTimeMs(bytes.size(), bitsPerSecond);
        // One transmitter: frames leave in order, each behind the one before.
        busyUntil_ = release;
        uplink_.push_back({kind, release, CallText(rec.From), CallText(rec.To), std::move(bytes)});
    }

    void Handle(const ENGINEREC& rec) {
        std::string bytes(rec.Data.begin(), rec.Data.end());
        switch (rec.Kind) {
            case ENGREC_COMMAND:
                if (bytes.empty()) return;
                if (bytes[0] == ENGCMD_CONNECT) {
                    ++connects;
                    busyUntil_ = std::max(clock_.ms, busyUntil_) + connectDelayMs;
                    uplink_.push_back(
                        {FrameKind::Connect, busyUntil_, CallText(rec.From), CallText(rec.To), {}});
                } else if (bytes[0] == ENGCMD_DISCONNECT && up_) {
                    up_ = false;
                    bbs_.Disconnect();
                    std::erase_if(uplink_,
                                  [](const Frame& f) { return f.kind == FrameKind::Data; });
                    EndChannelLink();
                    pendingTexts_.push_back("(0) *** DISCONNECTED From " + peer_);
                } else if (bytes[0] == ENGCMD_STATUS) {
                    const auto waiting =
                        channel_ && channelLink_ != 0
                            ? static_cast<std::ptrdiff_t>(channel_->Outstanding(channelLink_, 0))
                            : std::count_if(uplink_.begin(), uplink_.end(), [](const Frame& f) {
                                  return f.kind == FrameKind::Data;
                              });
                    pendingRecords_.push_back(
                        MakeOutstanding(0, static_cast<std::int16_t>(waiting)));
                }
                break;
            case ENGREC_DATA:
                if (!up_) return;
                upBytes += static_cast<std::int64_t>(bytes.size());
                Queue(FrameKind::Data, rec, std::move(bytes));
                break;
            case ENGREC_UNPROTO:
                Queue(FrameKind::Unproto, rec, std::move(bytes));
                break;
            case ENGREC_UNPROTO_VIA: {
                // The via list goes before the text, which carries its NUL.
                const std::size_t calls = rec.Data.empty() ? 0 : rec.Data[0];
                std::string text = bytes.substr(std::min(bytes.size(), 1 + 10 * calls));
                text = text.substr(0, text.find('\0'));
                Queue(FrameKind::Unproto, rec, std::move(text));
                break;
            }
            default:
                break;
        }
    }

    void Arrive(const Frame& frame) {
        switch (frame.kind) {
            case FrameKind::Connect:
                peer_ = frame.to;
                if (ConnectBbs(frame.from)) {
                    up_ = true;
                    if (OnChannel()) {
                        if (!channel_)
                            channel_.emplace(
                                sim::AirChannelConfig{bitsPerSecond, txDelayMs, maxFrames},
                                clock_.ms);
                        channelLink_ = channel_->AddLink({frame.from, frame.to, {}});
                    }
                    LinkText("(0) *** CONNECTED With " + peer_);
                } else {
                    LinkText("(0) *** DISCONNECTED RETRYOUT " + peer_);
                }
                break;
            case FrameKind::Data:
                if (up_) bbs_.Receive(frame.bytes);
                break;
            case FrameKind::Unproto: {
                const auto* info = reinterpret_cast<const std::uint8_t*>(frame.bytes.data());
                bbs_.ReceiveUnproto(frame.from, frame.to, {info, frame.bytes.size()});
                break;
            }
        }
    }

    void FromBbs(const simbbs::BbsOut& out) {
        switch (out.kind) {
            case simbbs::BbsOutKind::Data:
                if (!up_) return;
                if (channel_ && channelLink_ != 0) {
                    channel_->Queue(channelLink_, 1,
                                    std::string(out.bytes.begin(), out.bytes.end()), clock_.ms);
                    return;
                }
                downBytes += static_cast<std::int64_t>(out.bytes.size());
                Deliver(MakeConnData(0, peer_, std::string(out.bytes.begin(), out.bytes.end())));
                break;
            case simbbs::BbsOutKind::Disconnect:
                if (!up_) return;
                if (channel_ && channelLink_ != 0 && channel_->Outstanding(channelLink_, 1) > 0) {
                    bbsEnding_ = true;
                    return;
                }
                EndFromBbs();
                break;
            case simbbs::BbsOutKind::Unproto:
                Deliver(MakeEngineText(0, ENGDATA_MON_U,
                                       "1:Fm " + out.from + " To " + out.to + " <UI pid F0>\r" +
                                           std::string(out.bytes.begin(), out.bytes.end())));
                break;
        }
    }

  public:
    // Engine answers to the last poke (link texts, outstanding counts), handed over once
    // the forwarder's step is done.
    void Answer() {
        std::vector<std::string> texts;
        texts.swap(pendingTexts_);
        for (const std::string& text : texts) LinkText(text);
        std::vector<std::vector<std::uint8_t>> records;
        records.swap(pendingRecords_);
        for (const auto& record : records) Deliver(record);
    }

  private:
    AirClock& clock_;
    simbbs::SimBbs& bbs_;
    platform::DdeCallback callback_;
    std::vector<std::string> names_;
    std::deque<Frame> uplink_;
    std::vector<std::string> pendingTexts_;
    std::vector<std::vector<std::uint8_t>> pendingRecords_;
    std::string peer_;
    bool up_ = false;
    std::int64_t busyUntil_ = 0;
    std::optional<sim::AirChannel> channel_;
    int channelLink_ = 0;
    bool bbsEnding_ = false;
};

}  // namespace qim::e2e
