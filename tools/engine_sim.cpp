/*
 * Plays a packet radio engine for DDE clients: their pokes arrive as records that open, feed and
 * end links, and the answers go back through the advise loops they have started. Time passes only
 * in Tick, which settles waiting connects, carries queued frames and then closes links that have
 * drained. The links in links_ are the shared state: callbacks and commands merely queue frames or
 * set flags on them. An ended link is marked first and erased later, so that loops and pointers in
 * use stay valid.
 */
#include "tools/engine_sim.h"

#include <algorithm>
#include <cstdio>

#include "common/string_helpers.h"
#include "forwarder/engine_names.h"

namespace qim::sim {

namespace {

using engine::kItemHeard;
using engine::kItemInfoData;
using engine::kItemMonData;
using engine::kItemPorts;
using engine::kItemStatusData;
using engine::kTopicData;
using engine::kTopicHuman;

// The format must take a %d and then a %s. Ports count from 0 in the code and from 1 in the texts,
// so port 0 with "(%d) *** CONNECTED To %s" starts "(1) ***". Anything beyond 95 characters is
// cut.
std::string Format(const char* format, int port, std::string_view call) {
    char text[96];
    std::snprintf(text, sizeof text, format, port + 1, std::string(call).c_str());
    return text;
}

// Commas go between the calls only: A and B give "A,B", and no calls give an empty text.
std::string Join(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& call : calls) out += (out.empty() ? "" : ",") + call;
    return out;
}

// The data of a record as its Length counts it, never more than is there.
std::string_view Counted(const ENGINEREC& rec, std::size_t offset) {
    // Length counts from the offset on: with 10 bytes of data, offset 4 and Length 8, 6 bytes are
    // returned. A negative Length must be caught here, because as a size_t it would become huge
    // and pass the minimum below. The view points into the record and lives no longer than it.
    if (offset > rec.Data.size() || rec.Length <= 0) return {};
    const std::size_t n = std::min<std::size_t>(rec.Length, rec.Data.size() - offset);
    return {reinterpret_cast<const char*>(rec.Data.data()) + offset, n};
}

}  // namespace

// Makes any bytes fit on one line of printable ASCII. The backslash is doubled so that a real one
// can be told from an escape; the byte 01 becomes \x01.
std::string Escape(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        // Without the unsigned step, bytes from 80 up could be negative and print as more than two
        // hex digits.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

// One connection between the client's side (local) and a station (remote). It starts by counting
// down ticksLeft, becomes connected, may then be asked to end by either side, and is finished once
// ended is set. links_ owns it through a unique_ptr, so a Link pointer survives the vector growing
// but not the erasing of ended links.
class EngineSim::Link final : public StationLink {
  public:
    Link(EngineSim& sim, int port, std::string local, std::string remote,
         std::vector<std::string> via)
        : sim_(sim),
          port(port),
          local(std::move(local)),
          remote(std::move(remote)),
          via(std::move(via)) {}

    std::string_view RemoteCall() const override { return remote; }
    std::string_view LocalCall() const override { return local; }
    void Send(std::string_view bytes) override {
        // Longer data is split into frames of at most maxFrame bytes, which must be above zero for
        // the loop to advance. Empty data queues nothing.
        for (std::size_t at = 0; at < bytes.size(); at += sim_.config_.maxFrame) {
            toForwarder.emplace_back(bytes.substr(at, sim_.config_.maxFrame));
        }
    }
    // Sets a flag only, so a station may call this from its own callbacks without being destroyed
    // under its feet. Tick ends the link once the frames for the client are through.
    void Disconnect() override { remoteEnding = true; }

    EngineSim& sim_;
    int port;
    std::string local;
    std::string remote;
    std::vector<std::string> via;
    bool connected = false;
    // Taken from the configuration when the connect starts; the answer is then Busy.
    bool refused = false;
    // Ticks until the connect is answered; of no use once connected.
    int ticksLeft = 0;
    // Null when nobody answers at the call or the connect is refused.
    std::unique_ptr<RemoteStation> station;
    // Frames not yet carried, one queue for each direction, oldest in front.
    std::deque<std::string> toRemote;
    std::deque<std::string> toForwarder;
    // Set when the client asked to disconnect: no more of its data is accepted, but toRemote still
    // drains.
    bool localEnding = false;
    bool remoteEnding = false;
    bool ended = false;
    int airLink = 0;  // on the port's channel; 0: not yet there
};

EngineSim::EngineSim(platform::DdeServer& server, SimConfig config, StationFactory factory, Log log)
    : server_(server),
      config_(std::move(config)),
      factory_(std::move(factory)),
      log_(std::move(log)) {}

// Defined here because Link is complete only in this file, and destroying the unique_ptrs in
// links_ needs the full type.
EngineSim::~EngineSim() = default;

// Builds the line that stands before a monitored frame's text, such as "01:Fm A To B Via X,Y <UI
// pid=F0 Len=5>" and a CR for port 0. The remainder keeps the port at two digits: port 99 shows as
// 00.
std::string EngineSim::MonitorHeader(int port, std::string_view from, std::string_view to,
                                     const std::vector<std::string>& via, std::string_view frame) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d:", (port + 1) % 100);
    std::string header = std::string(prefix) + "Fm " + std::string(from) + " To " + std::string(to);
    if (!via.empty()) header += " Via " + Join(via);
    return header + " <" + std::string(frame) + ">\r";
}

bool EngineSim::OnConnect(platform::DdeConv conv, std::string_view topic) {
    if (!SameIgnoringCase(topic, kTopicHuman) && !SameIgnoringCase(topic, kTopicData)) {
        log_("REFUSED TOPIC " + Escape(topic));
        return false;
    }
    // Kept in upper case because OnPoke and Advise compare the topic exactly.
    clients_[conv].topic = UpperCopy(topic);
    log_("CONVERSATION " + UpperCopy(topic));
    return true;
}

// Ends the conversation and its advise loops; the radio links stay up.
void EngineSim::OnDisconnect(platform::DdeConv conv) {
    auto it = clients_.find(conv);
    if (it == clients_.end()) return;
    log_("CONVERSATION END " + it->second.topic);
    clients_.erase(it);
}

bool EngineSim::OnAdviseStart(platform::DdeConv conv, std::string_view item) {
    auto it = clients_.find(conv);
    if (it == clients_.end()) return false;
    // Stored in upper case, the form that Advise looks up. The item itself is not checked, so a
    // loop on an unknown item is accepted and stays silent.
    it->second.loops.insert(UpperCopy(item));
    log_("ADVISE " + it->second.topic + " " + UpperCopy(item));
    return true;
}

std::optional<std::vector<std::uint8_t>> EngineSim::OnRequest(platform::DdeConv,
                                                              std::string_view item) {
    if (!SameIgnoringCase(item, kItemPorts)) return std::nullopt;
    return std::vector<std::uint8_t>(config_.portReply.begin(), config_.portReply.end());
}

// The data topic takes the client's own call, the human topic takes engine records. False refuses
// the poke; a record with an unknown kind is still accepted, and HandleRecord logs it.
bool EngineSim::OnPoke(platform::DdeConv conv, std::string_view item,
                       std::span<const std::uint8_t> data) {
    auto it = clients_.find(conv);
    if (it == clients_.end()) return false;
    const std::string& topic = it->second.topic;
    if (topic == kTopicData && SameIgnoringCase(item, kItemInfoData)) {
        // The call ends at the first NUL, or at the end of the data when there is none.
        const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
        ownCall_.assign(data.begin(), end);
        log_("MYCALL " + Escape(ownCall_));
        return true;
    }
    if (topic != kTopicHuman) return false;
    const auto rec = ParseEngineRec(data);
    if (!rec) {
        log_("BAD RECORD " + Escape({reinterpret_cast<const char*>(data.data()), data.size()}));
        return false;
    }
    // Registering is logged and changes nothing else.
    if (SameIgnoringCase(item, kItemMonData) && rec->Kind == ENGREC_REGISTER) {
        log_("REGISTER " + Escape(Counted(*rec, 0)));
        return true;
    }
    if (!SameIgnoringCase(item, kItemInfoData)) return false;
    HandleRecord(*rec);
    return true;
}

// The call poked on the data topic wins over the one in the record, which serves until a call has
// been set.
std::string EngineSim::LocalCall(const ENGINEREC& rec) const {
    return ownCall_.empty() ? CallText(rec.From) : ownCall_;
}

void EngineSim::HandleRecord(const ENGINEREC& rec) {
    const int port = rec.Port;
    const std::string to = CallText(rec.To);
    switch (rec.Kind) {
        case ENGREC_COMMAND:
            HandleCommand(rec);
            return;
        case ENGREC_DATA: {
            const std::string_view bytes = Counted(rec, 0);
            Link* link = FindLink(port, to);
            // Data after a disconnect request is turned away like data without a link; taking it
            // would keep the queue from draining and the link from ending.
            if (link == nullptr || !link->connected || link->localEnding) {
                log_("DATA " + std::to_string(port) + " " + to + " NOLINK " + Escape(bytes));
                return;
            }
            log_("DATA " + std::to_string(port) + " " + to + " " + Escape(bytes));
            // With a maxFrame of 256, 600 bytes become frames of 256, 256 and 88. The "at == 0"
            // lets an empty record through as one empty frame.
            for (std::size_t at = 0; at < bytes.size() || at == 0; at += config_.maxFrame) {
                link->toRemote.emplace_back(bytes.substr(at, config_.maxFrame));
                if (bytes.empty()) break;
            }
            return;
        }
        case ENGREC_UNPROTO:
        case ENGREC_UNPROTO_VIA: {
            UnprotoFrame frame;
            frame.port = port;
            frame.from = LocalCall(rec);
            frame.to = to;
            std::size_t textAt = 0;
            if (rec.Kind == ENGREC_UNPROTO_VIA) {
                const auto via = ParseViaList(rec.Data);
                if (!via) {
                    log_("BAD VIA LIST");
                    return;
                }
                frame.via = *via;
                // The via list takes one leading byte and a fixed-width field for each call; the
                // text starts behind it.
                textAt = 1 + kEngineCallField * via->size();
            }
            frame.text = std::string(Counted(rec, textAt));
            log_("UNPROTO " + std::to_string(port) + " " + to +
                 (frame.via.empty() ? "" : " VIA " + Join(frame.via)) + " " + Escape(frame.text));
            // An unproto frame needs no link, so it goes out at once, past the queues and limits
            // of Tick. The listener comes last, after the frame has been logged and monitored.
            Monitor(port, ENGDATA_MON_T,
                    MonitorHeader(port, frame.from, to, frame.via,
                                  "UI pid=F0 Len=" + std::to_string(frame.text.size())),
                    frame.text);
            airBytes_ += static_cast<std::int64_t>(frame.text.size());
            if (unprotoListener_) unprotoListener_(frame);
            return;
        }
        default: {
            char kind[8];
            std::snprintf(kind, sizeof kind, "%02X", static_cast<unsigned>(rec.Kind));
            log_(std::string("UNKNOWN RECORD ") + kind);
            return;
        }
    }
}

void EngineSim::HandleCommand(const ENGINEREC& rec) {
    const int port = rec.Port;
    const std::string to = CallText(rec.To);
    if (rec.Data.empty()) {
        log_("EMPTY COMMAND");
        return;
    }
    switch (rec.Data[0]) {
        case ENGCMD_CONNECT:
            Connect(port, to, {});
            return;
        case ENGCMD_CONNECT_VIA: {
            // Skips the command byte; the data is known not to be empty, so the rest is a valid
            // span.
            const auto via = ParseViaList(std::span(rec.Data).subspan(1));
            if (!via) {
                log_("BAD VIA LIST");
                return;
            }
            Connect(port, to, *via);
            return;
        }
        case ENGCMD_DISCONNECT: {
            log_("DISCONNECT " + std::to_string(port) + " " + to);
            Link* link = FindLink(port, to);
            if (link == nullptr) return;
            // A link still waiting has accepted no data, so there is nothing to drain and it can
            // end right here.
            if (!link->connected) {
                EndLink(link, Format("(%d) *** DISCONNECTED From %s", port, to));
            } else {
                // The frames still queued go out first, as a real link would send them.
                link->localEnding = true;
            }
            return;
        }
        case ENGCMD_STATUS: {
            // Counts the client's undelivered frames on all links of the port, not just those to
            // the named call. The reply has 16 signed bits, so 40000 frames would be reported as
            // 32767.
            std::size_t frames = 0;
            for (const auto& link : links_) {
                if (link->port == port && !link->ended) frames += Waiting(*link, 0);
            }
            log_("STATUS " + std::to_string(port) + " " + to + " " + std::to_string(frames));
            Advise(
                kTopicData, kItemStatusData,
                MakeOutstanding(static_cast<std::uint8_t>(port),
                                static_cast<std::int16_t>(std::min<std::size_t>(frames, 0x7FFF))));
            return;
        }
        case ENGCMD_HEARD: {
            log_("HEARD " + std::to_string(port));
            // One advise for each heard call; a port that has heard nobody sends none.
            for (const auto& [call, entry] : heard_[port]) {
                Advise(
                    kTopicData, kItemHeard,
                    MakeHeardEntry(static_cast<std::uint8_t>(port), call, entry.first, entry.last));
            }
            return;
        }
        default: {
            char letter[8];
            std::snprintf(letter, sizeof letter, "%02X", static_cast<unsigned>(rec.Data[0]));
            log_(std::string("UNKNOWN COMMAND ") + letter);
            return;
        }
    }
}

void EngineSim::Connect(int port, const std::string& call, std::vector<std::string> via) {
    log_("CONNECT " + std::to_string(port) + " " + call + (via.empty() ? "" : " VIA " + Join(via)));
    // A connect to a station already linked or being connected on this port is logged and
    // otherwise ignored.
    if (FindLink(port, call) != nullptr) return;
    auto link = std::make_unique<Link>(*this, port, ownCall_, call, std::move(via));
    link->refused = config_.refuseConnects;
    // The factory is not asked when connects are refused, so no station object is made for them.
    link->station = link->refused ? nullptr : factory_(call);
    // A busy station answers at once; where nobody answers, the engine retries first.
    link->ticksLeft = link->station || link->refused ? config_.connectTicks : config_.retryTicks;
    Monitor(port, ENGDATA_MON_T, MonitorHeader(port, link->local, call, link->via, "SABM P"), {});
    links_.push_back(std::move(link));
}

// A station calls the client. There is no waiting for an answer: the link is connected from the
// start, and the client learns of it before the station can send.
void EngineSim::IncomingConnect(int port, std::string_view call) {
    auto link = std::make_unique<Link>(*this, port, ownCall_, std::string(call),
                                       std::vector<std::string>{});
    link->station = factory_(call);
    link->connected = true;
    Monitor(port, ENGDATA_MON_U, MonitorHeader(port, call, ownCall_, {}, "SABM P"), {});
    Heard(port, call);
    LinkText(port, Format("(%d) *** CONNECTED To %s", port, call));
    Link* raw = link.get();
    // The link joins links_ before the station hears of it, so whatever the station does in
    // OnConnected meets a link the engine already knows. The raw pointer outlasts the move of the
    // unique_ptr.
    links_.push_back(std::move(link));
    if (raw->station) raw->station->OnConnected(*raw);
}

// The call must match exactly, case included. Ended links are passed over, so a new link to the
// same call can be made before the old one is erased.
EngineSim::Link* EngineSim::FindLink(int port, std::string_view call) {
    for (const auto& link : links_) {
        if (!link->ended && link->port == port && link->remote == call) return link.get();
    }
    return nullptr;
}

// Drops whatever is queued, tells the client and then the station, which hears of it only if the
// link had been connected. The link stays in links_, because callers are often in the middle of a
// loop over it.
void EngineSim::EndLink(Link* link, std::string_view text) {
    if (link->ended) return;
    // Set before the callbacks below, so that a nested call returns at once.
    link->ended = true;
    link->toRemote.clear();
    link->toForwarder.clear();
    // An airLink other than 0 comes from CarryOnChannel, so the port's channel exists.
    if (link->airLink != 0) channels_.at(link->port).RemoveLink(link->airLink);
    LinkText(link->port, text);
    if (link->station && link->connected) link->station->OnDisconnected();
}

// An empty call drops every link, those still connecting included. It erases the ended links
// itself, so it must not be called from a station's callback, where Tick still holds a pointer to
// the link.
void EngineSim::DropLink(std::string_view call) {
    for (const auto& link : links_) {
        if (!link->ended && (call.empty() || link->remote == call)) {
            EndLink(link.get(),
                    Format("(%d) *** DISCONNECTED RETRYOUT %s", link->port, link->remote));
        }
    }
    std::erase_if(links_, [](const auto& link) { return link->ended; });
}

// For CarryFrames a zero speed means no air time limit, and zero frames per tick means no count
// limit.
void EngineSim::SetSpeed(std::int64_t bytesPerSecond, int framesPerTick) {
    config_.bytesPerSecond = bytesPerSecond;
    config_.framesPerTick = framesPerTick;
}

void EngineSim::Advise(std::string_view topic, std::string_view item,
                       const std::vector<std::uint8_t>& record) {
    // A record goes to each conversation on the topic with a loop on the item. Nothing is kept for
    // a client that starts its loop later.
    for (const auto& [conv, client] : clients_) {
        if (client.topic == topic && client.loops.count(std::string(item))) {
            server_.Advise(conv, item, record);
        }
    }
}

void EngineSim::LinkText(int port, std::string_view text) {
    log_("LINK " + std::to_string(port) + " " + Escape(text));
    Advise(kTopicData, kItemInfoData,
           MakeEngineText(static_cast<std::uint8_t>(port), ENGDATA_LINK, text));
}

void EngineSim::Monitor(int port, EngDataKind kind, std::string_view header,
                        std::string_view text) {
    Advise(kTopicHuman, kItemMonData,
           MakeEngineText(static_cast<std::uint8_t>(port), kind,
                          std::string(header) + std::string(text)));
}

void EngineSim::SendMonitor(int port, EngDataKind kind, std::string_view from, std::string_view to,
                            std::string_view frame, std::string_view text) {
    Monitor(port, kind, MonitorHeader(port, from, to, {}, frame), text);
    // The client's own transmissions do not enter the heard list.
    if (kind != ENGDATA_MON_T) Heard(port, from);
}

// Sends the text as it is, with any kind byte: no header is added and the heard list stays
// untouched.
void EngineSim::SendRaw(int port, std::uint8_t kind, std::string_view text) {
    Advise(kTopicHuman, kItemMonData,
           MakeEngineText(static_cast<std::uint8_t>(port), static_cast<EngDataKind>(kind), text));
}

// Puts a station's unproto frame before the client. The unproto listener is not called, so a
// station that listens there does not receive its own frames back.
void EngineSim::HearUnproto(int port, std::string_view from, std::string_view to,
                            std::string_view text) {
    SendMonitor(port, ENGDATA_MON_U, from, to, "UI pid=F0 Len=" + std::to_string(text.size()),
                text);
}

void EngineSim::AddHeard(int port, std::string_view call, std::int32_t first, std::int32_t last) {
    heard_[port][std::string(call)] = HeardEntry{first, last};
}

void EngineSim::Heard(int port, std::string_view call) {
    // Kept in seconds: a call heard at 5000 ms and again at 65400 ms has first 5 and last 65.
    const auto now = static_cast<std::int32_t>(nowMs_ / 1000);
    auto [it, inserted] = heard_[port].try_emplace(std::string(call), HeardEntry{now, now});
    if (!inserted) it->second.last = now;
}

void EngineSim::Tick(std::int64_t nowMs) {
    // No time has passed while lastTickMs_ is negative, and a clock that goes back counts as zero
    // rather than as negative air time.
    const std::int64_t elapsed =
        lastTickMs_ < 0 ? 0 : std::max<std::int64_t>(0, nowMs - lastTickMs_);
    nowMs_ = nowMs;

    // Connects waiting for their answer (stations answering may add links: index loop).
    for (std::size_t i = 0; i < links_.size(); ++i) {
        Link* link = links_[i].get();
        // The countdown comes last in the condition, so it runs for waiting links only. With
        // ticksLeft at 3, the answer comes on the third tick.
        if (link->ended || link->connected || --link->ticksLeft > 0) continue;
        const ConnectAnswer answer = link->station   ? link->station->AnswerConnect(nowMs)
                                     : link->refused ? ConnectAnswer::Busy
                                                     : ConnectAnswer::NoAnswer;
        if (answer == ConnectAnswer::Waiting) {
            // The station is asked again on the next tick, and so on until it decides.
            link->ticksLeft = 1;
            continue;
        }
        if (answer != ConnectAnswer::Accepted) {
            EndLink(link,
                    Format(answer == ConnectAnswer::Busy ? "(%d) *** DISCONNECTED Busy %s"
                                                         : "(%d) *** DISCONNECTED RETRYOUT %s",
                           link->port, link->remote));
            continue;
        }
        // Only a station can accept, so link->station is set here. The client gets its CONNECTED
        // text before OnConnected runs, and so before any data the station queues there.
        link->connected = true;
        Monitor(link->port, ENGDATA_MON_U,
                MonitorHeader(link->port, link->remote, link->local, link->via, "UA F"), {});
        Heard(link->port, link->remote);
        LinkText(link->port, Format("(%d) *** CONNECTED With %s", link->port, link->remote));
        link->station->OnConnected(*link);
    }

    // Gathered first, since carrying may add links; the set serves each port once per tick.
    std::set<int> ports;
    for (const auto& link : links_) ports.insert(link->port);
    for (int port : ports) {
        if (OnChannel())
            CarryOnChannel(port);
        else
            CarryFrames(port, elapsed);
    }

    for (std::size_t i = 0; i < links_.size(); ++i) {
        Link* link = links_[i].get();
        if (link->ended || !link->connected) continue;
        // Runs after the carrying, so frames sent from here wait for the next tick.
        if (link->station) link->station->OnTick(*link, nowMs);
        // Each side's disconnect waits for that side's own frames; EndLink then discards what is
        // still queued the other way.
        if (link->localEnding && Waiting(*link, 0) == 0) {
            Monitor(link->port, ENGDATA_MON_T,
                    MonitorHeader(link->port, link->local, link->remote, link->via, "DISC P"), {});
            EndLink(link, Format("(%d) *** DISCONNECTED From %s", link->port, link->remote));
        } else if (link->remoteEnding && Waiting(*link, 1) == 0) {
            Monitor(link->port, ENGDATA_MON_U,
                    MonitorHeader(link->port, link->remote, link->local, link->via, "DISC P"), {});
            EndLink(link, Format("(%d) *** DISCONNECTED From %s", link->port, link->remote));
        }
    }
    // The loops above are done with their Link pointers, so the ended links can go now.
    std::erase_if(links_, [](const auto& link) { return link->ended; });
    lastTickMs_ = nowMs;
}

// Puts the port's queued frames on the air, both directions taking turns, as far as
// the air time of the last tick and the frames per tick allow.
void EngineSim::CarryFrames(int port, std::int64_t elapsedMs) {
    const bool timed = config_.bytesPerSecond > 0;
    double& budget = budget_[port];
    if (timed) {
        // Air time cannot be saved up beyond one tick's worth.
        const double earned = static_cast<double>(config_.bytesPerSecond) * elapsedMs / 1000.0;
        // A frame may start while the budget is above zero and may overdraw it. At 120 bytes a
        // second and one-second ticks, a 200-byte frame leaves 120 - 200 = -80, and the next tick
        // brings that to 40, enough to start another.
        budget = std::min(budget + earned, std::max(earned, 1.0));
    }
    int frames = 0;
    bool carried = true;
    // Each round takes at most one frame per link and direction. The rounds go on until one
    // carries nothing, so a reply queued in OnData can still leave on this tick.
    while (carried) {
        carried = false;
        for (std::size_t i = 0; i < links_.size(); ++i) {
            Link* link = links_[i].get();
            if (link->ended || !link->connected || link->port != port) continue;
            for (bool outgoing : {true, false}) {
                auto& queue = outgoing ? link->toRemote : link->toForwarder;
                if (queue.empty()) continue;
                // The limits hold for the whole port, so reaching one ends its turn for this tick.
                if (config_.framesPerTick > 0 && frames >= config_.framesPerTick) return;
                if (timed && budget <= 0) return;
                // Taken off the queue before Carried, whose station callback may add to the
                // queues.
                const std::string frame = std::move(queue.front());
                queue.pop_front();
                if (timed) budget -= static_cast<double>(frame.size());
                ++frames;
                carried = true;
                Carried(link, outgoing, frame);
            }
        }
    }
}

// Frames one end has sent that have not arrived: end 0 is the client, end 1 the station. Those
// handed to the channel count too; otherwise a link would be closed with frames still on the air.
std::size_t EngineSim::Waiting(const Link& link, int end) const {
    std::size_t frames = end == 0 ? link.toRemote.size() : link.toForwarder.size();
    if (link.airLink != 0) frames += channels_.at(link.port).Outstanding(link.airLink, end);
    return frames;
}

// A frame has reached the other end of its link.
void EngineSim::Carried(Link* link, bool outgoing, const std::string& frame) {
    const int port = link->port;
    airBytes_ += static_cast<std::int64_t>(frame.size());
    const std::string info = "I pid=F0 Len=" + std::to_string(frame.size());
    if (outgoing) {
        Monitor(port, ENGDATA_MON_T,
                MonitorHeader(port, link->local, link->remote, link->via, info), frame);
        // The remote's acknowledgement is shown before the station sees the data, so it precedes
        // any reply in the monitor.
        Monitor(port, ENGDATA_MON_S,
                MonitorHeader(port, link->remote, link->local, link->via, "RR"), {});
        if (link->station) link->station->OnData(*link, frame);
    } else {
        Advise(kTopicData, kItemInfoData,
               MakeConnData(static_cast<std::uint8_t>(port), link->remote, frame));
        Monitor(port, ENGDATA_MON_I,
                MonitorHeader(port, link->remote, link->local, link->via, info), frame);
        Heard(port, link->remote);
    }
}

// The port as a shared half-duplex channel: the links' queued frames go onto it, and it
// carries them as far as the clock has come. A station that answers what it got has its
// reply on the channel before the next transmission starts.
void EngineSim::CarryOnChannel(int port) {
    // The speed is given in bits: 150 bytes a second become 1200.
    const AirChannelConfig air{static_cast<int>(config_.bytesPerSecond * 8), config_.txDelayMs,
                               std::max(1, config_.maxFrames)};
    // The channel is built on the port's first use, with the settings and time of that moment;
    // later calls find the same one.
    AirChannel& channel = channels_.try_emplace(port, air, nowMs_).first->second;
    // Empties the links' queues into the channel and gives each link its channel number on first
    // sight. Waiting keeps counting these frames through that number.
    auto feed = [&] {
        for (const auto& link : links_) {
            if (link->ended || !link->connected || link->port != port) continue;
            if (link->airLink == 0)
                link->airLink = channel.AddLink({link->local, link->remote, link->via});
            for (; !link->toRemote.empty(); link->toRemote.pop_front())
                channel.Queue(link->airLink, 0, std::move(link->toRemote.front()), nowMs_);
            for (; !link->toForwarder.empty(); link->toForwarder.pop_front())
                channel.Queue(link->airLink, 1, std::move(link->toForwarder.front()), nowMs_);
        }
    };
    feed();
    for (std::optional<std::int64_t> next = channel.NextEventMs(); next && *next <= nowMs_;
         next = channel.NextEventMs()) {
        // Deliveries name the link by number, so one that has ended meanwhile is simply not found.
        // The index loop allows for stations that add links while they take the data.
        for (const AirChannel::Delivery& delivery : channel.Advance(nowMs_)) {
            for (std::size_t i = 0; i < links_.size(); ++i) {
                Link* link = links_[i].get();
                if (link->port == port && link->airLink == delivery.link && !link->ended)
                    Carried(link, delivery.toEnd == 1, delivery.data);
            }
        }
        // Replies queued during the deliveries must be on the channel before it advances again, or
        // they would miss their turn.
        feed();
    }
}

}  // namespace qim::sim
