#include "tools/bbs_station.h"

#include <algorithm>
#include <utility>

#include "tools/bbs/sim_words.h"

namespace qim::sim {

using simbbs::AsBytes;
using simbbs::AsText;

// The BBS's side of one link. The engine makes one per connect and drops it with the
// link; the BBS itself lives on in its BbsStation.
class BbsStation::LinkStation final : public RemoteStation {
  public:
    explicit LinkStation(BbsStation& owner) : owner_(owner) {}
    ~LinkStation() override { owner_.LinkEnded(*this); }

    void OnConnected(StationLink& link) override {
        // The BBS takes one station at a time; a second caller is sent away at once.
        if (!owner_.TakeLink(*this, link)) link.Disconnect();
    }
    void OnData(StationLink&, std::string_view bytes) override {
        owner_.Received(*this, AsBytes(bytes));
    }
    void OnDisconnected() override { owner_.LinkEnded(*this); }

  private:
    BbsStation& owner_;
};

BbsStation::BbsStation(simbbs::SimBbsConfig config, int port, std::int64_t answerMs,
                       std::int64_t nowMs, Log log)
    : clock_(nowMs),
      bbs_(clock_, std::move(config)),
      port_(port),
      answerMs_(answerMs),
      log_(std::move(log)) {}

bool BbsStation::Open() {
    return bbs_.Open();
}

const std::string& BbsStation::LinkCall() const {
    return bbs_.config().viaNode ? bbs_.config().nodeCall : bbs_.config().call;
}

StationFactory BbsStation::Factory(StationFactory others) {
    return [this, others = std::move(others)](std::string_view call) {
        if (qim::SameIgnoringCase(call, LinkCall()))
            return std::unique_ptr<RemoteStation>(std::make_unique<LinkStation>(*this));
        return others ? others(call) : nullptr;
    };
}

void BbsStation::Attach(EngineSim& engine) {
    engine_ = &engine;
    engine.SetUnprotoListener([this](const UnprotoFrame& frame) { HearUnproto(frame); });
}

void BbsStation::HearUnproto(const UnprotoFrame& frame) {
    if (frame.port != port_) return;
    bbs_.ReceiveUnproto(frame.from, frame.to, AsBytes(frame.text));
}

bool BbsStation::TakeLink(LinkStation& station, StationLink& link) {
    // A BBS needs a moment to greet; the station's nudge, a CR once its link is up,
    // usually comes first, and its prompt behind the greeting's.
    simbbs::BbsFaults& faults = bbs_.faults();
    const std::int64_t replyDelay = faults.replyDelayMs;
    faults.replyDelayMs = std::max(replyDelay, answerMs_);
    const bool connected = holder_ == nullptr && bbs_.Connect(link.LocalCall());
    faults.replyDelayMs = replyDelay;
    if (!connected) {
        log_("BBS BUSY " + Escape(link.LocalCall()));
        return false;
    }
    holder_ = &station;
    link_ = &link;
    sysop_ = false;
    sid_.clear();
    log_("BBS CONNECTED " + bbs_.stationCall());
    return true;
}

void BbsStation::Received(LinkStation& station, std::span<const std::uint8_t> bytes) {
    if (&station != holder_) return;
    const std::int32_t lastHeld = bbs_.mailbox().LastNumber();
    bbs_.Receive(bytes);
    // What the station achieved, for whoever watches the log.
    if (bbs_.stationSid() != sid_) {
        sid_ = bbs_.stationSid();
        log_("BBS SID " + Escape(sid_));
    }
    if (bbs_.sysop() && !sysop_) log_("BBS SYSOP " + bbs_.stationCall());
    sysop_ = bbs_.sysop();
    for (auto it = bbs_.mailbox().messages().upper_bound(lastHeld);
         it != bbs_.mailbox().messages().end(); ++it) {
        log_("BBS STORED " + std::to_string(it->first) + " " + Escape(it->second.bid));
    }
}

void BbsStation::LinkEnded(LinkStation& station) {
    if (&station != holder_) return;
    holder_ = nullptr;
    link_ = nullptr;
    bbs_.Disconnect();
    log_("BBS DISCONNECTED");
}

void BbsStation::Tick(std::int64_t nowMs) {
    clock_.Set(nowMs);
    for (const simbbs::BbsOut& out : bbs_.TakeDue()) {
        switch (out.kind) {
            case simbbs::BbsOutKind::Data:
                if (link_ != nullptr) link_->Send(AsText(out.bytes));
                break;
            case simbbs::BbsOutKind::Disconnect:
                if (link_ != nullptr) link_->Disconnect();
                break;
            case simbbs::BbsOutKind::Unproto:
                log_("BBS UNPROTO " + Escape(out.to) + " " + Escape(AsText(out.bytes)));
                if (engine_ != nullptr)
                    engine_->HearUnproto(port_, out.from, out.to, AsText(out.bytes));
                break;
        }
    }
}

}  // namespace qim::sim
