// A packet engine for a station without radio: the DDE service "QQ9ZZZ Packet Engine
// Server" with the topics and items the forwarder uses, radio ports that carry links to
// simulated stations at a chosen speed, monitor frames, heard lists and outstanding-frame
// counts. Qt-free; the program around it (engine_sim_main.cpp) puts it on the bus.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "forwarder/engine_records.h"
#include "platform/dde.h"
#include "tools/air_channel.h"

namespace qim::sim {

struct SimConfig {
    std::string portReply = "1;SIM PORT 1";  // what a request for PORTS answers
    std::int64_t bytesPerSecond = 0;         // air time per port; 0: no limit
    int framesPerTick = 0;                   // frames a port carries per tick; 0: no limit
    std::size_t maxFrame = 256;              // data bytes of one frame on the air
    int connectTicks = 1;                    // ticks from the connect request to the answer
    int retryTicks = 5;                      // ticks until an unanswered connect gives up
    bool refuseConnects = false;             // every called station answers busy
    // With a speed, each port is a shared half-duplex channel (see air_channel.h) unless
    // `fastAir` asks for the plain model: bytes at the speed, both ways at once.
    bool fastAir = false;
    int txDelayMs = 300;  // TXDELAY of every transmission on the channel
    int maxFrames = 4;    // MAXFRAME: I-frames per transmission on the channel
};

// What a simulated station can do on its link with this station.
class StationLink {
  public:
    virtual ~StationLink() = default;
    virtual std::string_view RemoteCall() const = 0;
    virtual std::string_view LocalCall() const = 0;
    // Queues data for the forwarder; it goes on the air at the port's speed.
    virtual void Send(std::string_view bytes) = 0;
    // Ends the link once the data queued so far is on the air.
    virtual void Disconnect() = 0;
};

// How a called station answers a connect.
enum class ConnectAnswer { Waiting, Accepted, Busy, NoAnswer };

// The station at the other end of a link. One object per link.
class RemoteStation {
  public:
    virtual ~RemoteStation() = default;
    // Asked on every tick once the connect's ticks have passed, until it stops waiting: a
    // station that must reach somewhere first answers when it knows.
    virtual ConnectAnswer AnswerConnect(std::int64_t /*nowMs*/) { return ConnectAnswer::Accepted; }
    virtual void OnConnected(StationLink& link) = 0;
    virtual void OnData(StationLink& link, std::string_view bytes) = 0;
    virtual void OnDisconnected() {}
    virtual void OnTick(StationLink&, std::int64_t /*nowMs*/) {}
};

// The station that answers a connect to `call`; nullptr when nobody answers there.
using StationFactory = std::function<std::unique_ptr<RemoteStation>(std::string_view call)>;

// An unproto frame this station put on the air, for simulated stations that listen.
struct UnprotoFrame {
    int port = 0;
    std::string from;
    std::string to;
    std::vector<std::string> via;
    std::string text;
};

class EngineSim : public platform::DdeServerHandler {
  public:
    using Log = std::function<void(std::string_view line)>;

    EngineSim(platform::DdeServer& server, SimConfig config, StationFactory factory, Log log);
    ~EngineSim() override;

    // The conversations of the clients.
    bool OnConnect(platform::DdeConv conv, std::string_view topic) override;
    void OnDisconnect(platform::DdeConv conv) override;
    bool OnAdviseStart(platform::DdeConv conv, std::string_view item) override;
    bool OnPoke(platform::DdeConv conv, std::string_view item,
                std::span<const std::uint8_t> data) override;
    std::optional<std::vector<std::uint8_t>> OnRequest(platform::DdeConv conv,
                                                       std::string_view item) override;

    // Moves the links on: connects answered, frames on the air as the ports' speed allows.
    void Tick(std::int64_t nowMs);

    // What an operator (or a test) can make happen.
    void SetPortReply(std::string reply) { config_.portReply = std::move(reply); }
    void SetRefuseConnects(bool refuse) { config_.refuseConnects = refuse; }
    void SetSpeed(std::int64_t bytesPerSecond, int framesPerTick);
    // The link fails: retries out, whatever is queued is lost. Empty call: every link.
    void DropLink(std::string_view call);
    // A station connects to this one.
    void IncomingConnect(int port, std::string_view call);
    // Another station puts an unproto frame on the air.
    void HearUnproto(int port, std::string_view from, std::string_view to, std::string_view text);
    void AddHeard(int port, std::string_view call, std::int32_t first, std::int32_t last);
    // A monitor record of any kind, with the engine's header line before the text.
    void SendMonitor(int port, EngDataKind kind, std::string_view from, std::string_view to,
                     std::string_view frame, std::string_view text);
    // A record of any kind letter with `text` as its data, as a broken engine might send.
    void SendRaw(int port, std::uint8_t kind, std::string_view text);
    void SetUnprotoListener(std::function<void(const UnprotoFrame&)> listener) {
        unprotoListener_ = std::move(listener);
    }

    const std::string& OwnCall() const { return ownCall_; }
    std::size_t LinkCount() const { return links_.size(); }
    // Bytes put on the air since start, both directions, data only.
    std::int64_t AirBytes() const { return airBytes_; }

    // The engine's header line of a monitored frame: "01:Fm FROM To TO <frame>\r",
    // with " Via A,B" before the frame when digipeated.
    static std::string MonitorHeader(int port, std::string_view from, std::string_view to,
                                     const std::vector<std::string>& via, std::string_view frame);

  private:
    class Link;

    struct Client {
        std::string topic;
        std::set<std::string> loops;  // upper-case items
    };

    void HandleRecord(const ENGINEREC& rec);
    void HandleCommand(const ENGINEREC& rec);
    void Connect(int port, const std::string& call, std::vector<std::string> via);
    void Advise(std::string_view topic, std::string_view item,
                const std::vector<std::uint8_t>& record);
    void LinkText(int port, std::string_view text);
    void Monitor(int port, EngDataKind kind, std::string_view header, std::string_view text);
    void Heard(int port, std::string_view call);
    Link* FindLink(int port, std::string_view call);
    void EndLink(Link* link, std::string_view text);
    void CarryFrames(int port, std::int64_t elapsedMs);
    void CarryOnChannel(int port);
    void Carried(Link* link, bool outgoing, const std::string& frame);
    bool OnChannel() const { return config_.bytesPerSecond > 0 && !config_.fastAir; }
    // Frames of one end of the link (0: this station) not yet on the air or acknowledged.
    std::size_t Waiting(const Link& link, int end) const;
    std::string LocalCall(const ENGINEREC& rec) const;

    platform::DdeServer& server_;
    SimConfig config_;
    StationFactory factory_;
    Log log_;
    std::function<void(const UnprotoFrame&)> unprotoListener_;
    std::map<platform::DdeConv, Client> clients_;
    std::vector<std::unique_ptr<Link>> links_;
    struct HeardEntry {
        std::int32_t first = 0;
        std::int32_t last = 0;
    };
    std::map<int, std::map<std::string, HeardEntry>> heard_;
    std::map<int, double> budget_;  // air-time bytes each port may still send
    std::map<int, AirChannel> channels_;
    std::string ownCall_;
    std::int64_t nowMs_ = 0;
    std::int64_t lastTickMs_ = -1;
    std::int64_t airBytes_ = 0;
};

// Readable form of bytes for the log: printable ASCII as is, CR as \r, LF as \n, the
// rest as \xHH.
std::string Escape(std::string_view bytes);

}  // namespace qim::sim
