/*
 * Checks the bridge between a simulated radio link and a Telnet peer on TCP, from the pieces up.
 * The first tests feed TelnetReader, TelnetEscape and the address parser by hand; the later ones
 * run a TcpPeerStation against a real socket on the loopback, with FakeLink in place of the radio
 * side. Bytes from the peer come out as frames on a tick, and OnData sends the link's bytes the
 * other way.
 */
#include "tools/tcp_peer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using qim::sim::ConnectAnswer;
using qim::sim::PeerAddress;
using qim::sim::TcpPeerStation;
using qim::sim::TelnetEscape;
using qim::sim::TelnetReader;

TEST(TelnetTest, ThePeersBytesComeBackAsItMeantThem) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;  // as the reads bring them
        std::string meant;
        std::string replies;
    };
    // An LF is dropped just when it follows a CR, even across two reads, so CR LF LF LF leaves CR
    // LF LF. In the options case FF FB 01 is answered by FF FE 01, and FF FD 18, cut before its
    // last byte by the end of a read, by FF FC 18; the FF FC and FF FE commands get no answer. One
    // reader serves all pieces of a case, since it has to remember such a cut.
    const Case cases[] = {
        {"CrLf", {"a\r\nb\r\n"}, "a\rb\r", ""},
        {"CrLfAcrossReads", {"a\r", "\nb"}, "a\rb", ""},
        {"LfThePeerMeant", {"\r\n\n\n"}, "\r\n\n", ""},
        {"CrWithoutLf", {"a\rb"}, "a\rb", ""},
        {"DoubledIac", {"\xFF\xFF\x01\xFF", "\xFF"}, "\xFF\x01\xFF", ""},
        {"OptionsRefusedWhereAnAnswerIsDue",
         {"\xFF\xFC\x01x\xFF\xFB\x01\xFF\xFD", "\x18y\xFF\xFE\x03"},
         "xy",
         "\xFF\xFE\x01\xFF\xFC\x18"},
        {"SubNegotiationAndCommandsPassedOver",
         {"a\xFF\xFA\x18\x01\xFF",
          "\xF0"
          "b\xFF\xF1"
          "c"},
         "abc",
         ""},
        {"CrLfInsideBinary", {"\x02\x03\r\n\r\n\xFF\xFF"}, "\x02\x03\r\r\xFF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetReader reader;
        std::string meant, replies;
        for (const std::string& piece : c.pieces) meant += reader.Read(piece, replies);
        EXPECT_EQ(meant, c.meant);
        EXPECT_EQ(replies, c.replies);
    }
    EXPECT_EQ(TelnetEscape(std::string("a\xFF\r\n\xFF\xFF", 6)), "a\xFF\xFF\r\n\xFF\xFF\xFF\xFF");
}

TEST(PeerAddressTest, HostAndPort) {
    const auto address = qim::sim::ParsePeerAddress("127.0.0.1:6300");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->host, "127.0.0.1");
    EXPECT_EQ(address->port, 6300);
    for (const char* bad : {"127.0.0.1", ":6300", "host:", "host:0", "host:65536", "host:6x"})
        EXPECT_FALSE(qim::sim::ParsePeerAddress(bad)) << bad;
}

// Keeps one entry per Send, so a test can see where each frame ends and not just the joined text.
class FakeLink : public qim::sim::StationLink {
  public:
    std::string_view RemoteCall() const override { return "QQ9BBS"; }
    std::string_view LocalCall() const override { return "QQ9ZZZ"; }
    void Send(std::string_view bytes) override { frames.emplace_back(bytes); }
    void Disconnect() override { ended = true; }
    std::vector<std::string> frames;
    bool ended = false;
};

// A listening socket on a free port of the loopback.
class Listener {
  public:
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The port was left at 0, so bind let the system choose a free one; it has to be asked for
        // before a station can be pointed at it.
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        ::listen(fd, 1);
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
    void Close() {
        ::close(fd);
        fd = -1;
    }
    int fd = -1;
    std::uint16_t port = 0;
};

// Waits up to five seconds for data. An empty result means a timeout, a closed connection or an
// error, so a caller that loops must stop on it.
std::string ReadSome(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return {};
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// On the loopback a connection is answered by the time the listener accepts it (or at
// once, when nobody listens).
ConnectAnswer Answer(TcpPeerStation& station) {
    return station.AnswerConnect(0);
}

TEST(TcpPeerStationTest, CarriesTheLinkThroughTheTelnetSide) {
    Listener listener;
    std::vector<std::string> log;
    // The constructor already starts the connection; the blocking accept below depends on that.
    TcpPeerStation station("QQ9BBS", PeerAddress{"127.0.0.1", listener.port},
                           [&](std::string_view line) { log.emplace_back(line); });
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(Answer(station), ConnectAnswer::Accepted);

    FakeLink link;
    const std::string greeting = "\xFF\xFC\x01\r\nQQ9BBS BBS\r\n\r\nCallsign : ";
    ASSERT_EQ(::send(peer, greeting.data(), greeting.size(), 0), ssize_t(greeting.size()));
    station.OnTick(link, TcpPeerStation::kFirstAnswerMs - 1);
    EXPECT_TRUE(link.frames.empty()) << "the first answer is on the air for a while";
    station.OnTick(link, TcpPeerStation::kFirstAnswerMs);
    // A frame ends behind each CR and with the read.
    EXPECT_EQ(link.frames, (std::vector<std::string>{"\r", "QQ9BBS BBS\r", "\r", "Callsign : "}));

    const std::string option = "\xFF\xFD\x18";
    ::send(peer, option.data(), option.size(), 0);
    station.OnTick(link, TcpPeerStation::kFirstAnswerMs);
    // The peer gets the 3-byte answer to its option first, sent by the tick above, then these 6
    // bytes with the FF doubled: 3 + 5 + 2 = 10.
    station.OnData(link, std::string("F< 1\r\xFF", 6));
    std::string got;
    while (got.size() < 9) {
        const std::string more = ReadSome(peer);
        if (more.empty()) break;
        got += more;
    }
    EXPECT_EQ(got, std::string("\xFF\xFC\x18"
                               "F< 1\r\xFF\xFF",
                               10));

    ::close(peer);
    station.OnTick(link, TcpPeerStation::kFirstAnswerMs);
    EXPECT_TRUE(link.ended);
}

TEST(TcpPeerStationTest, NobodyListeningIsABusyStation) {
    std::uint16_t port = 0;
    {
        Listener gone;
        // The number outlives the listener, whose socket closes at the end of this block, so the
        // station finds a port that refuses it.
        port = gone.port;
    }
    TcpPeerStation station("QQ9BBS", PeerAddress{"127.0.0.1", port}, [](std::string_view) {});
    EXPECT_EQ(Answer(station), ConnectAnswer::Busy);
}

}  // namespace
