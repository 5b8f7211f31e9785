// qimpe_sim: a packet engine without radio, on the session bus. It offers the service
// "QQ9ZZZ Packet Engine Server" to the forwarder and logs every record it takes on
// standard output, one line each. Commands on standard input change what happens
// (see Usage below); the program ends when standard input closes.
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "forwarder/engine_names.h"
#include "platform/qt/bus_names.h"
#include "platform/qt/dbus_dde_server.h"
#include "tools/bbs_seed.h"
#include "tools/bbs_station.h"
#include "tools/engine_sim.h"
#include "tools/remote_stations.h"
#include "tools/tcp_peer.h"

namespace {

// Turns command-line options and lines on standard input into calls on one EngineSim and, with
// --bbs, one BbsStation. main builds the chain of station factories, registers the simulator on
// the bus and then runs one event loop. In that loop a timer moves the BBS and the links on, and a
// notifier splits standard input into lines for Command, so a command and a tick never overlap.
// Command tries the engine's verbs first, then settle, then the BBS's. Records to the clients pass
// through CountingServer, whose count tells WatchQuiet when a waiting settle can be answered.
constexpr const char* kUsage =
    "commands on standard input:\n"
    "  ports REPLY                  answer PORTS with REPLY, e.g. 2;PORT A;PORT B\n"
    "  refuse on|off                called stations answer busy\n"
    "  speed BYTES_PER_S FRAMES     air time per port (0: no limit)\n"
    "  drop [CALL]                  links fail with retry-out (all without CALL)\n"
    "  incoming PORT CALL           CALL connects to this station\n"
    "  unproto PORT FROM TO TEXT    another station sends an unproto frame\n"
    "  monitor PORT KIND FROM TO TEXT   a monitor frame of kind I, S, T or U\n"
    "  heard PORT CALL FIRST LAST   an entry of the heard list (seconds since 1970)\n"
    "  raw PORT KIND TEXT           a record of any kind letter\n"
    "  flood COUNT [BYTES]          COUNT unproto monitor frames at once\n"
    "  echo TEXT                    prints ECHO TEXT once the commands before it are done\n"
    "  settle MARK                  prints SETTLED MARK once nothing has gone to the forwarder\n"
    "                               for ten ticks and the BBS has nothing due within 1 s\n"
    "with --bbs:\n"
    "  post TYPE TO AT FROM SIZE TITLE  the BBS stores a message of SIZE bytes and lists it\n"
    "  cut download|upload AFTER [COUNT]  the next COUNT (1) streams end in a cut link after\n"
    "                               AFTER bytes\n"
    "  corrupt [COUNT]              the next COUNT (1) streams sent have a wrong checksum\n"
    "  chunk SIZE [STREAM_SIZE]     bytes of the BBS's data per frame (0: whole replies)\n"
    "  slow MS                      the BBS waits MS before each reply\n"
    "  quit                         ends the engine, closing its conversations\n"
    "  crash                        leaves the bus at once\n"
    "TEXT takes \\r, \\n, \\\\ and \\xHH.\n";

// Flushes after each line, because standard output to a pipe is block-buffered and a program
// waiting for READY or ECHO would otherwise not see it in time.
void Print(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end of the text has nothing to escape and stays as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r') {
            out += '\r';
        } else if (next == 'n') {
            // Needs two characters after the x: \x41 gives "A". With fewer left, as in \x4 at the
            // end, the last branch drops the backslash and the text becomes "x4".
            out += '\n';
        } else if (next == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(
                std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

// The rest of the line after the words read so far, without its first blank.
std::string Rest(std::istringstream& words) {
    // When the words before have used up the line, getline reads nothing and the result is empty.
    // The same holds after a number that could not be read, since the stream has then failed.
    std::string rest;
    std::getline(words, rest);
    // Takes off just the one separating blank, so text that starts with blanks keeps the others:
    // "echo   a" prints ECHO, its own blank and then "  a".
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return Unescape(rest);
}

// A kind other than I, S or T, including an empty one, counts as U.
qim::EngDataKind MonitorKind(const std::string& kind) {
    if (kind == "I") return qim::ENGDATA_MON_I;
    if (kind == "S") return qim::ENGDATA_MON_S;
    if (kind == "T") return qim::ENGDATA_MON_T;
    return qim::ENGDATA_MON_U;
}

std::string FrameOf(qim::EngDataKind kind, std::size_t length) {
    if (kind == qim::ENGDATA_MON_S) return "RR";
    return std::string(kind == qim::ENGDATA_MON_U ? "UI" : "I") +
           " pid=F0 Len=" + std::to_string(length);
}

// The engine's own commands; false for a verb that is none of them.
bool EngineCommand(qim::sim::EngineSim& sim, const std::string& verb, std::istringstream& words) {
    // A false return leaves the stream just behind the verb, so Command can hand the same stream
    // on to BbsCommand. Each branch must therefore read from `words` only once its verb has
    // matched.
    if (verb == "ports") {
        sim.SetPortReply(Rest(words));
    } else if (verb == "refuse") {
        std::string on;
        words >> on;
        // Anything but the exact word "on", even no word at all, switches refusing off.
        sim.SetRefuseConnects(on == "on");
    } else if (verb == "speed") {
        // A number left out stays 0, which means no limit: "speed 120" sets 120 bytes per second
        // and no frame limit.
        long long bytes = 0;
        int frames = 0;
        words >> bytes >> frames;
        sim.SetSpeed(bytes, frames);
    } else if (verb == "drop") {
        // Without a call the string stays empty, and DropLink takes that as every link.
        std::string call;
        words >> call;
        sim.DropLink(call);
    } else if (verb == "incoming") {
        int port = 0;
        std::string call;
        words >> port >> call;
        sim.IncomingConnect(port, call);
    } else if (verb == "unproto") {
        int port = 0;
        std::string from, to;
        words >> port >> from >> to;
        sim.HearUnproto(port, from, to, Rest(words));
    } else if (verb == "monitor") {
        int port = 0;
        std::string kind, from, to;
        words >> port >> kind >> from >> to;
        // The text is unescaped before its length goes into the frame, so Len counts real bytes:
        // hi\r is 3, not 4.
        const std::string text = Rest(words);
        const qim::EngDataKind dataKind = MonitorKind(kind);
        sim.SendMonitor(port, dataKind, from, to, FrameOf(dataKind, text.size()), text);
    } else if (verb == "heard") {
        int port = 0;
        std::string call;
        long long first = 0, last = 0;
        words >> port >> call >> first >> last;
        // The call is read as one word, so a blank or control character in it has to be written as
        // an escape such as \x20. The times are read wide and then narrowed to the 32 bits that
        // AddHeard takes.
        sim.AddHeard(port, Unescape(call), static_cast<std::int32_t>(first),
                     static_cast<std::int32_t>(last));
    } else if (verb == "raw") {
        int port = 0;
        std::string kind;
        words >> port >> kind;
        // Only the first character of the kind is used; a missing kind is sent as 0.
        sim.SendRaw(port, kind.empty() ? 0 : static_cast<std::uint8_t>(kind[0]), Rest(words));
    } else if (verb == "flood") {
        int count = 0;
        // Holds when the command gives no size: "flood 500" sends 500 frames of 64 bytes.
        int bytes = 64;
        words >> count >> bytes;
        // A negative size cast to size_t would become a huge one, so it is raised to 0 first.
        const std::string text(static_cast<std::size_t>(std::max(bytes, 0)), 'x');
        for (int i = 0; i < count; ++i) sim.HearUnproto(0, "QQ9FLD", "FLOOD", text);
        // Comes after the last HearUnproto call has returned, so a reader can take it as the end
        // of the burst.
        Print("FLOODED " + std::to_string(count));
    } else if (verb == "echo") {
        Print("ECHO " + Rest(words));
    } else if (verb == "quit") {
        // Only asks the event loop to end. main then goes on after exec() and closes the
        // conversations, which crash does not do.
        QCoreApplication::exit(0);
    } else if (verb == "crash") {
        // Ends the process without destructors, exit handlers or a flush of stdio. Lines already
        // printed are not lost, because Print flushes each one.
        std::_Exit(0);
    } else {
        return false;
    }
    return true;
}

// The BBS's commands; false for a verb that is none of them.
bool BbsCommand(qim::sim::BbsStation& station, const std::string& verb, std::istringstream& words) {
    // A reference to the BBS's own settings: what is assigned below changes the running BBS, and a
    // new command replaces the earlier value instead of adding to it.
    qim::simbbs::BbsFaults& faults = station.bbs().faults();
    if (verb == "post") {
        std::string type, to, at, from;
        long long size = 0;
        words >> type >> to >> at >> from >> size;
        qim::simbbs::BbsMessage message;
        // A type that is not exactly one letter becomes B.
        message.type = type.size() == 1 ? type[0] : 'B';
        message.to = to;
        message.atBbs = at;
        message.from = from;
        message.title = Rest(words);
        // The body is made before the message is stored, so the number handed to SeedBody is
        // worked out ahead as the last number plus one.
        const std::int32_t next = station.bbs().mailbox().LastNumber() + 1;
        // Keeps the size between 0 and 1 MiB (1048576 bytes), so a mistyped number can neither
        // wrap in the cast nor use up the memory.
        message.body =
            qim::sim::SeedBody(next, static_cast<std::size_t>(std::clamp(size, 0LL, 1LL << 20)));
        // Post gives the number of the stored message, or 0 when it could not be stored.
        const std::int32_t number = station.bbs().Post(std::move(message));
        Print(number != 0 ? "POSTED " + std::to_string(number) : std::string("POST FAILED"));
    } else if (verb == "cut") {
        std::string what;
        long long after = 0;
        // Stays 1 when the line ends after the byte count: "cut upload 500" cuts one upload after
        // 500 bytes.
        int count = 1;
        words >> what >> after >> count;
        const auto bytes = static_cast<std::size_t>(std::max(after, 0LL));
        if (what == "download") {
            faults.cutDownloads = count;
            faults.cutDownloadAfter = bytes;
        } else if (what == "upload") {
            faults.cutUploads = count;
            faults.cutUploadAfter = bytes;
        } else {
            // No fault has been changed at this point; Command reports the line as an unknown
            // command.
            return false;
        }
    } else if (verb == "corrupt") {
        int count = 1;
        words >> count;
        faults.corruptDownloads = count;
    } else if (verb == "chunk") {
        long long size = 0;
        long long streamSize = 0;
        words >> size >> streamSize;
        // Negative sizes become 0 before the cast, which would otherwise make them huge.
        faults.chunkSize = static_cast<std::size_t>(std::max(size, 0LL));
        faults.streamChunkSize = static_cast<std::size_t>(std::max(streamSize, 0LL));
    } else if (verb == "slow") {
        long long ms = 0;
        words >> ms;
        faults.replyDelayMs = std::max(ms, 0LL);
    } else {
        return false;
    }
    return true;
}

// Who asked to be told when the air has settled, and how long it has been quiet.
struct QuietWatch {
    // Several settle commands may wait at once; they are answered together, in the order they
    // came.
    std::vector<std::string> marks;
    // The counter of CountingServer as it stood at the previous tick.
    std::uint64_t advisedBefore = 0;
    int quietTicks = 0;
};

// Counts the records that go to the forwarder, so that the quiet watch can tell traffic.
class CountingServer final : public platform::DdeServer {
  public:
    explicit CountingServer(platform::DdeServer& server) : server_(server) {}
    bool Register(std::string_view service, platform::DdeServerHandler& handler) override {
        return server_.Register(service, handler);
    }
    void Unregister() override { server_.Unregister(); }
    bool Advise(platform::DdeConv conv, std::string_view item,
                std::span<const std::uint8_t> data) override {
        // Only records the real server accepted are counted, so an Advise that fails does not
        // count as traffic.
        const bool sent = server_.Advise(conv, item, data);
        if (sent) ++advised;
        return sent;
    }
    void Disconnect(platform::DdeConv conv) override { server_.Disconnect(conv); }
    std::string Topic(platform::DdeConv conv) const override { return server_.Topic(conv); }

    // Only ever grows. WatchQuiet compares it with the value of the tick before, so the total
    // itself does not matter.
    std::uint64_t advised = 0;

  private:
    platform::DdeServer& server_;
};

// Counted in ticks, not time: one second at the default --tick-ms of 100, but 200 ms at 20.
constexpr int kQuietTicks = 10;
constexpr std::int64_t kQuietAheadMs = 1000;

void WatchQuiet(QuietWatch& watch, std::uint64_t advised, qim::sim::BbsStation* bbs,
                std::int64_t nowMs) {
    // Must run once per tick even when nobody waits, as it also keeps the count of quiet ticks. If
    // the counter goes from 40 to 42, the count returns to 0, and ten further ticks at 42 bring it
    // to 10. A settle that arrives after a long silence is thus answered at the next tick.
    watch.quietTicks = advised == watch.advisedBefore ? watch.quietTicks + 1 : 0;
    watch.advisedBefore = advised;
    if (watch.marks.empty() || watch.quietTicks < kQuietTicks) return;
    if (bbs != nullptr) {
        const std::optional<std::int64_t> next = bbs->bbs().NextReleaseMs();
        // Silence is not enough while the BBS still has something due. At 5000 ms a release at
        // 5800 keeps the marks waiting, one at 6200 does not. The quiet count is kept, so the
        // question is asked again at the next tick.
        if (next && *next <= nowMs + kQuietAheadMs) return;
    }
    for (const std::string& mark : watch.marks) Print("SETTLED " + mark);
    watch.marks.clear();
}

void Command(qim::sim::EngineSim& sim, qim::sim::BbsStation* bbs, QuietWatch& quiet,
             const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    // Blank lines are passed over without a message.
    if (verb.empty() || EngineCommand(sim, verb, words)) return;
    if (verb == "settle") {
        // Only noted here; WatchQuiet prints the answer from a later tick.
        quiet.marks.push_back(Rest(words));
        return;
    }
    if (bbs != nullptr && BbsCommand(*bbs, verb, words)) return;
    // A BBS verb without --bbs gets its own message, to tell a missing option from a typing error.
    // Escape keeps control characters in the line from breaking the one-line output.
    Print((bbs == nullptr && (verb == "post" || verb == "cut" || verb == "corrupt" ||
                              verb == "chunk" || verb == "slow")
               ? "NO BBS "
               : "UNKNOWN COMMAND ") +
          qim::sim::Escape(line));
}

// The BBS's login dialogue from --login; nothing for an unknown kind.
std::optional<qim::simbbs::BbsLogin> LoginKind(const QString& kind) {
    // The names are case-sensitive, and an empty value counts as none.
    if (kind.isEmpty() || kind == QLatin1String("none")) return qim::simbbs::BbsLogin::None;
    if (kind == QLatin1String("password")) return qim::simbbs::BbsLogin::Password;
    if (kind == QLatin1String("challenge")) return qim::simbbs::BbsLogin::Challenge;
    return std::nullopt;
}

// Returns the exit status for main to pass on: 2 for unusable options or mailbox, while 1 is used
// when the service cannot be registered.
int Fail(const char* text) {
    std::fprintf(stderr, "qimpe_sim: %s\n", text);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Packet engine simulator: the service \"") +
        QString::fromLatin1(qim::engine::kService.data(),
                            static_cast<qsizetype>(qim::engine::kService.size())) +
        QStringLiteral("\" on the session bus (QIM_BUS_SUFFIX is honoured).\n") +
        QString::fromLatin1(kUsage));
    parser.addHelpOption();
    const QCommandLineOption ports("ports", "Reply to PORTS.", "reply", "1;SIM PORT 1");
    const QCommandLineOption bytes("bytes-per-second", "Air time of a port (0: none).", "n", "0");
    const QCommandLineOption frames("frames-per-tick", "Frames a port carries per tick.", "n", "0");
    const QCommandLineOption fastAir("fast-air",
                                     "Plain air: bytes at the speed, both ways at once, instead of "
                                     "a shared half-duplex channel.");
    const QCommandLineOption txDelay("txdelay-ms", "TXDELAY of each transmission on the channel.",
                                     "ms", "300");
    const QCommandLineOption maxFrame("maxframe", "I-frames per transmission on the channel.", "n",
                                      "4");
    const QCommandLineOption tick("tick-ms", "Milliseconds between ticks.", "ms", "100");
    const QCommandLineOption connect("connect-ticks", "Ticks until a connect is answered.", "n",
                                     "1");
    const QCommandLineOption refuse("refuse", "Called stations answer busy.");
    const QCommandLineOption station("station", "The kind of station at CALL (echo, silent).",
                                     "CALL=KIND");
    const QCommandLineOption others("others", "Kind of every other station; none: no answer.",
                                    "kind", "echo");
    const QCommandLineOption quiet("quiet", "Log nothing.");
    const QCommandLineOption bbsCall("bbs", "A simulated FBB BBS answers at CALL.", "CALL");
    const QCommandLineOption bbsPort("bbs-port", "The BBS's radio port, from 0.", "n", "0");
    const QCommandLineOption mailbox("mailbox", "The BBS's mailbox folder, below the current one.",
                                     "dir", "SIMBBS");
    const QCommandLineOption seed("seed", "Ready-made messages added to the mailbox.", "n", "0");
    const QCommandLineOption listEvery("list-every",
                                       "Seconds between the BBS's \"n !!\" lines "
                                       "(0: never).",
                                       "s", "600");
    const QCommandLineOption sysop("sysop", "The BBS's sysop password (none: no sysop login).",
                                   "password");
    const QCommandLineOption node("node", "The BBS sits behind the node CALL.", "CALL");
    const QCommandLineOption nodeFails("node-unreachable", "The node cannot reach the BBS.");
    const QCommandLineOption login("login", "The BBS's login: none, password or challenge.", "kind",
                                   "none");
    const QCommandLineOption loginName("login-name", "The name the login takes (any: empty).",
                                       "name");
    const QCommandLineOption loginPassword("login-password", "The login's password.", "password");
    const QCommandLineOption answer("answer-ms", "Milliseconds the BBS takes to greet a station.",
                                    "ms", "500");
    const QCommandLineOption peer("peer", "A connect to CALL reaches the telnet peer at HOST:PORT.",
                                  "CALL=HOST:PORT");
    parser.addOptions({ports,     bytes,         frames, tick,    connect,   refuse,
                       station,   others,        quiet,  bbsCall, bbsPort,   mailbox,
                       seed,      listEvery,     sysop,  node,    nodeFails, login,
                       loginName, loginPassword, answer, peer});
    parser.addOptions({fastAir, txDelay, maxFrame});
    // Ends the program itself for --help or an unknown option, so all options have to be added
    // before this call.
    parser.process(app);

    qim::sim::SimConfig config;
    config.portReply = parser.value(ports).toStdString();
    // toLongLong and toInt give 0 for text that is no number, which here means no limit.
    config.bytesPerSecond = parser.value(bytes).toLongLong();
    config.framesPerTick = parser.value(frames).toInt();
    config.fastAir = parser.isSet(fastAir);
    config.txDelayMs = std::max(0, parser.value(txDelay).toInt());
    // Out-of-range values are pulled to the nearest end: 12 becomes 7, and 0 or a non-number
    // becomes 1.
    config.maxFrames = std::clamp(parser.value(maxFrame).toInt(), 1, 7);
    config.connectTicks = std::max(1, parser.value(connect).toInt());
    config.refuseConnects = parser.isSet(refuse);
    std::map<std::string, std::string> kinds;
    for (const QString& entry : parser.values(station)) {
        const qsizetype equals = entry.indexOf('=');
        // An entry needs at least one character before the "="; others are passed over.
        if (equals > 0)
            kinds[entry.left(equals).toStdString()] = entry.mid(equals + 1).toStdString();
    }
    std::string otherKind = parser.value(others).toStdString();
    if (otherKind == "none") otherKind.clear();
    const bool logging = !parser.isSet(quiet);
    // Only the log of the simulated parts obeys --quiet. READY and the answers to commands go
    // straight to Print, so a controlling program still gets them.
    const auto log = [logging](std::string_view line) {
        if (logging) Print(line);
    };
    // The start of a chain: the peers and then the BBS each wrap the factory built so far, and the
    // simulator gets the outermost one.
    qim::sim::StationFactory factory = qim::sim::MakeStationFactory(std::move(kinds), otherKind);
    std::map<std::string, qim::sim::PeerAddress> peers;
    for (const QString& entry : parser.values(peer)) {
        const qsizetype equals = entry.indexOf('=');
        const std::optional<qim::sim::PeerAddress> address =
            equals > 0 ? qim::sim::ParsePeerAddress(entry.mid(equals + 1).toStdString())
                       : std::nullopt;
        // Unlike --station, a malformed entry ends the program, whether the call is missing or the
        // address cannot be parsed.
        if (!address) return Fail("--peer takes CALL=HOST:PORT");
        // Calls are stored in upper case, and a later entry for the same call replaces the earlier
        // one.
        peers[entry.left(equals).toUpper().toStdString()] = *address;
    }
    if (!peers.empty())
        factory = qim::sim::MakePeerFactory(std::move(peers), log, std::move(factory));

    // The BBS, when there is one, answers before the other stations.
    std::unique_ptr<qim::sim::BbsStation> bbs;
    if (parser.isSet(bbsCall)) {
        qim::simbbs::SimBbsConfig bbsConfig;
        bbsConfig.call = parser.value(bbsCall).toUpper().toStdString();
        bbsConfig.mailboxFolder = parser.value(mailbox).toStdString();
        // The mailbox names its files in DOS form, which a Linux root would not survive.
        if (bbsConfig.mailboxFolder.empty() || bbsConfig.mailboxFolder.front() == '/')
            return Fail("--mailbox takes a folder below the current one");
        bbsConfig.sysopPassword = parser.value(sysop).toStdString();
        // Seconds to milliseconds: the default 600 becomes 600000. Negative values become 0, which
        // means never.
        bbsConfig.listEveryMs = std::max(0LL, parser.value(listEvery).toLongLong()) * 1000;
        if (parser.isSet(node)) {
            bbsConfig.viaNode = true;
            bbsConfig.nodeCall = parser.value(node).toUpper().toStdString();
            // Read only together with --node; without it --node-unreachable has no effect.
            bbsConfig.nodeReachesBbs = !parser.isSet(nodeFails);
        }
        const std::optional<qim::simbbs::BbsLogin> loginKind = LoginKind(parser.value(login));
        if (!loginKind) return Fail("--login takes none, password or challenge");
        bbsConfig.login = *loginKind;
        bbsConfig.loginName = parser.value(loginName).toStdString();
        bbsConfig.loginPassword = parser.value(loginPassword).toStdString();
        if (bbsConfig.login != qim::simbbs::BbsLogin::None && bbsConfig.loginPassword.empty())
            return Fail("a login needs --login-password");
        bbs = std::make_unique<qim::sim::BbsStation>(
            std::move(bbsConfig), parser.value(bbsPort).toInt(),
            std::max(0LL, parser.value(answer).toLongLong()), QDateTime::currentMSecsSinceEpoch(),
            log);
        // Has to succeed before the seed messages are posted, as they go into this mailbox.
        if (!bbs->Open()) return Fail("the BBS's mailbox folder cannot be made");
        for (qim::simbbs::BbsMessage& message :
             qim::sim::SeedMessages(parser.value(seed).toInt())) {
            if (bbs->bbs().Post(std::move(message), false) == 0)
                return Fail("the BBS's mailbox cannot store a message");
        }
        factory = bbs->Factory(std::move(factory));
    }

    platform::DbusDdeServer busServer;
    // The simulator must be given this wrapper and not busServer itself, or its records would go
    // uncounted and settle would report quiet during traffic.
    CountingServer server(busServer);
    // The simulator holds references to the server and takes over the factory made by the BBS. It
    // is declared after both, so it is destroyed before them.
    qim::sim::EngineSim sim(server, config, std::move(factory), log);
    // Done before registering, so the BBS is attached by the time a client can find the service.
    if (bbs) bbs->Attach(sim);
    if (!server.Register(qim::engine::kService, sim)) {
        std::fprintf(stderr,
                     "qimpe_sim: the packet engine service is taken or the session bus "
                     "is not there\n");
        return 1;
    }

    QuietWatch quietWatch;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // One time for the whole tick, so the BBS, the links and the quiet watch agree on what is
        // due. The watch comes last so that records sent during this tick already reset its count.
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        if (bbs) bbs->Tick(now);
        sim.Tick(now);
        WatchQuiet(quietWatch, server.advised, bbs.get(), now);
    });
    // At least 1 ms: a QTimer with interval 0 fires whenever the loop is idle and would keep the
    // processor busy.
    ticker.start(std::max(1, parser.value(tick).toInt()));

    // Holds input whose line is not complete yet. Reads of "echo o" and "k\nquit\n" give the lines
    // "echo ok" and "quit".
    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error. The notifier is switched off because a closed input stays
        // readable and would keep firing. A last line without a newline is not run.
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        // One read can bring several lines; they run in order, and what follows the last newline
        // waits for the next read.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // Accepts lines that end in CR LF as well.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Command(sim, bbs.get(), quietWatch, line);
        }
    });

    // Printed only once the service is registered, so a program that waits for this line can
    // connect right away. Commands sent earlier wait in the pipe until the event loop runs.
    Print("READY " + platform::DdeBusName(qim::engine::kService).value_or(""));
    const int result = app.exec();
    // The engine closes its conversations before it goes, and makes sure they are sent.
    server.Unregister();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The answer is not used. The call blocks until the bus replies, and messages queued earlier
    // on the same connection go out ahead of it, so they have left before the process ends.
    bus.interface()->isServiceRegistered(bus.baseService());
    return result;
}
