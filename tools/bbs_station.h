// The simulated FBB BBS on the simulated engine's air: it answers connects to its call (or
// to its node's), takes the link's frames as its connected data, sends its replies one
// chunk per frame, hears the unproto requests addressed to it and puts its header lists
// on the air as unproto frames "Fm <BBSCALL> To FBB", which the engine monitors as it
// monitors any frame. The BBS keeps its own mailbox folder; the engine paces the port.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tools/bbs/sim_bbs.h"
#include "tools/engine_sim.h"

namespace qim::sim {

// The BBS's clock: the time of the engine's last tick.
class TickClock final : public simbbs::BbsClock {
  public:
    explicit TickClock(std::int64_t nowMs) : nowMs_(nowMs) {}
    void Set(std::int64_t nowMs) { nowMs_ = nowMs; }
    std::int64_t NowMs() const override { return nowMs_; }

  private:
    std::int64_t nowMs_;
};

// Made before the engine that carries it and destroyed after it: the engine's links hold
// the BBS's link stations.
class BbsStation {
  public:
    using Log = std::function<void(std::string_view line)>;

    // `port` is the radio port the BBS is on, counted from 0; `answerMs` is the time the
    // BBS takes to greet a station that connected.
    BbsStation(simbbs::SimBbsConfig config, int port, std::int64_t answerMs, std::int64_t nowMs,
               Log log);
    BbsStation(const BbsStation&) = delete;
    BbsStation& operator=(const BbsStation&) = delete;

    // Reads the mailbox; false when its folder cannot be made.
    bool Open();

    // The stations the engine can reach: the BBS at its link call, `others` elsewhere.
    StationFactory Factory(StationFactory others);
    // Puts the BBS on the engine's air; once, before the first Tick.
    void Attach(EngineSim& engine);

    // Hands the engine what the BBS has sent by `nowMs`. Called before the engine's own
    // tick of the same time, so the engine carries it on that tick.
    void Tick(std::int64_t nowMs);

    // The call that a station connects to: the node's when the BBS sits behind one.
    const std::string& LinkCall() const;

    simbbs::SimBbs& bbs() { return bbs_; }
    bool linked() const { return link_ != nullptr; }

  private:
    class LinkStation;

    bool TakeLink(LinkStation& station, StationLink& link);
    void Received(LinkStation& station, std::span<const std::uint8_t> bytes);
    void LinkEnded(LinkStation& station);
    void HearUnproto(const UnprotoFrame& frame);

    TickClock clock_;
    simbbs::SimBbs bbs_;
    int port_;
    std::int64_t answerMs_;
    Log log_;
    EngineSim* engine_ = nullptr;
    LinkStation* holder_ = nullptr;  // the station object of the link the BBS is on
    StationLink* link_ = nullptr;
    bool sysop_ = false;
    std::string sid_;
};

}  // namespace qim::sim
