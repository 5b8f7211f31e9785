// A station reached over TCP in place of the air: a connect to its call opens the TCP
// connection, the link's data goes both ways through the telnet side of the peer, and the
// connection's end is the link's end. The peer's bytes go on the air as a terminal node
// sends a line: a frame ends behind each CR, and with what one read brought.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/engine_sim.h"
#include "tools/telnet.h"

namespace qim::sim {

struct PeerAddress {
    std::string host;
    std::uint16_t port = 0;
};

// "HOST:PORT"; nothing when the port is not a number from 1 to 65535 or the host is empty.
std::optional<PeerAddress> ParsePeerAddress(std::string_view text);

class TcpPeerStation final : public RemoteStation {
  public:
    using Log = std::function<void(std::string_view line)>;

    // The peer's first bytes reach the station no sooner than this after the link is up,
    // as a first frame takes its time on the air: a peer on the loopback greets within a
    // millisecond, before the station has taken the link's report.
    static constexpr std::int64_t kFirstAnswerMs = 300;

    // Starts the connection; `timeoutMs` is how long the peer may take to answer.
    TcpPeerStation(std::string call, const PeerAddress& address, Log log,
                   std::int64_t timeoutMs = 10000);
    ~TcpPeerStation() override;
    TcpPeerStation(const TcpPeerStation&) = delete;
    TcpPeerStation& operator=(const TcpPeerStation&) = delete;

    ConnectAnswer AnswerConnect(std::int64_t nowMs) override;
    void OnConnected(StationLink&) override {}
    void OnData(StationLink& link, std::string_view bytes) override;
    void OnDisconnected() override;
    void OnTick(StationLink& link, std::int64_t nowMs) override;

  private:
    void Flush();
    void Close(std::string_view why);

    std::string call_;
    std::string address_;
    Log log_;
    std::int64_t timeoutMs_;
    std::optional<std::int64_t> startMs_;
    std::int64_t upMs_ = 0;  // when the link came up
    int fd_ = -1;
    bool ended_ = false;
    bool refused_ = false;
    TelnetReader reader_;
    std::string toPeer_;
};

// Links to the calls in `peers` reach their TCP peers; `others` answers the rest.
StationFactory MakePeerFactory(std::map<std::string, PeerAddress> peers, TcpPeerStation::Log log,
                               StationFactory others);

}  // namespace qim::sim
