/*
 * Bridges one simulated link to a TCP connection. The constructor starts the connect,
 * AnswerConnect is asked until it stops answering Waiting, and from then on OnData pushes towards
 * the peer while OnTick pulls from it. Both add to toPeer_, which holds bytes in telnet form that
 * the socket has not yet taken. Once Close has set fd_ to -1, later data, ticks and closes do
 * nothing.
 */
#include "tools/tcp_peer.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/string_helpers.h"

namespace qim::sim {

std::optional<PeerAddress> ParsePeerAddress(std::string_view text) {
    // The last colon splits, so the host may hold colons itself: "::1:8010" gives "::1" and 8010.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view digits = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // from_chars fails on an empty port and stops early in "80x"; "70000" parses and falls to the
    // range check.
    if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535)
        return std::nullopt;
    return PeerAddress{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

TcpPeerStation::TcpPeerStation(std::string call, const PeerAddress& address, Log log,
                               std::int64_t timeoutMs)
    : call_(std::move(call)),
      address_(address.host + ":" + std::to_string(address.port)),
      log_(std::move(log)),
      timeoutMs_(timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(address.port);
    if (getaddrinfo(address.host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        log_("PEER UNKNOWN " + call_ + " " + address_);
        return;
    }
    // Only the first address found is tried. A non-blocking connect usually reports EINPROGRESS,
    // and AnswerConnect collects its outcome later.
    fd_ = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                   found->ai_protocol);
    if (fd_ >= 0 && ::connect(fd_, found->ai_addr, found->ai_addrlen) != 0 &&
        errno != EINPROGRESS) {
        // errno is read before close can overwrite it.
        refused_ = errno == ECONNREFUSED;
        ::close(fd_);
        fd_ = -1;
    }
    freeaddrinfo(found);
}

TcpPeerStation::~TcpPeerStation() {
    if (fd_ >= 0) ::close(fd_);
}

ConnectAnswer TcpPeerStation::AnswerConnect(std::int64_t nowMs) {
    if (fd_ < 0) return refused_ ? ConnectAnswer::Busy : ConnectAnswer::NoAnswer;
    // The timeout runs from the first asking, not from construction: first asked at 5000 with
    // timeoutMs_ 10000, an unanswered connect is Waiting up to 14999 and NoAnswer at 15000.
    if (!startMs_) startMs_ = nowMs;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 0) {
        if (nowMs - *startMs_ < timeoutMs_) return ConnectAnswer::Waiting;
        log_("PEER NO ANSWER " + call_ + " " + address_);
        return ConnectAnswer::NoAnswer;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // A failed connect makes the socket ready too, so SO_ERROR has to tell success from failure.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error == 0) {
        log_("PEER CONNECTED " + call_ + " " + address_);
        upMs_ = nowMs;
        return ConnectAnswer::Accepted;
    }
    log_("PEER REFUSED " + call_ + " " + address_ + " " + std::strerror(error));
    // Nobody listening there is a station that turns the call down; anything else is a
    // path that does not get through.
    return error == ECONNREFUSED ? ConnectAnswer::Busy : ConnectAnswer::NoAnswer;
}

void TcpPeerStation::OnData(StationLink&, std::string_view bytes) {
    if (ended_) return;
    toPeer_ += TelnetEscape(bytes);
    Flush();
}

void TcpPeerStation::Flush() {
    while (!toPeer_.empty() && fd_ >= 0) {
        const ssize_t n = ::send(fd_, toPeer_.data(), toPeer_.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // With the socket buffer full, the rest stays queued for a later Flush.
            if (errno != EAGAIN && errno != EWOULDBLOCK) Close("PEER LOST ");
            return;
        }
        toPeer_.erase(0, static_cast<std::size_t>(n));
    }
}

void TcpPeerStation::OnDisconnected() {
    // The link ends here: what is still queued for the peer goes first, as the last frames
    // of a link do, then the connection closes.
    if (fd_ >= 0 && !toPeer_.empty()) {
        // In blocking mode send waits for room instead of giving EAGAIN, so Flush goes on until
        // the queue is empty or the connection fails.
        const int flags = ::fcntl(fd_, F_GETFL);
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        Flush();
    }
    Close("PEER CLOSED ");
}

void TcpPeerStation::Close(std::string_view why) {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ended_ = true;
    log_(std::string(why) + call_);
}

void TcpPeerStation::OnTick(StationLink& link, std::int64_t nowMs) {
    if (ended_ || fd_ < 0) return;
    Flush();
    // Bytes that come earlier wait in the socket: with the link up at 2000, reading starts at the
    // first tick from 2300 on.
    if (nowMs - upMs_ < kFirstAnswerMs) return;
    char buffer[4096];
    std::string replies;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            // The peer hung up: the link ends once what it sent is on the air.
            Close("PEER ENDED ");
            link.Disconnect();
            return;
        }
        const std::string meant =
            reader_.Read(std::string_view(buffer, static_cast<std::size_t>(n)), replies);
        // "ab\rcd" goes out as two frames, "ab\r" and "cd"; the tail is not held back for a CR in
        // the next read.
        for (std::size_t at = 0; at < meant.size();) {
            const std::size_t cr = meant.find('\r', at);
            const std::size_t end = cr == std::string::npos ? meant.size() : cr + 1;
            const std::string_view frame = std::string_view(meant).substr(at, end - at);
            log_("PEER DATA " + call_ + " " + Escape(frame));
            link.Send(frame);
            at = end;
        }
    }
    // Replies are telnet commands, so they skip TelnetEscape, which would double their IAC and
    // turn them into data.
    if (!replies.empty()) {
        toPeer_ += replies;
        Flush();
    }
}

StationFactory MakePeerFactory(std::map<std::string, PeerAddress> peers, TcpPeerStation::Log log,
                               StationFactory others) {
    return [peers = std::move(peers), log = std::move(log),
            others = std::move(others)](std::string_view call) -> std::unique_ptr<RemoteStation> {
        // The map's own lookup is case-sensitive, hence the scan; of keys differing only in case,
        // the first in map order wins.
        for (const auto& [peerCall, address] : peers) {
            if (SameIgnoringCase(peerCall, call))
                return std::make_unique<TcpPeerStation>(UpperCopy(call), address, log);
        }
        return others ? others(call) : nullptr;
    };
}

}  // namespace qim::sim
