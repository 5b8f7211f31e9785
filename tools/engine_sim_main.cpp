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
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/qt/bus_names.h"
#include "platform/qt/dbus_dde_server.h"
#include "tools/engine_sim.h"
#include "tools/remote_stations.h"

namespace {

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
    "  quit                         ends the engine, closing its conversations\n"
    "  crash                        leaves the bus at once\n"
    "TEXT takes \\r, \\n, \\\\ and \\xHH.\n";

void Print(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r') {
            out += '\r';
        } else if (next == 'n') {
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
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return Unescape(rest);
}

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

void Command(qim::sim::EngineSim& sim, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "ports") {
        sim.SetPortReply(Rest(words));
    } else if (verb == "refuse") {
        std::string on;
        words >> on;
        sim.SetRefuseConnects(on == "on");
    } else if (verb == "speed") {
        long long bytes = 0;
        int frames = 0;
        words >> bytes >> frames;
        sim.SetSpeed(bytes, frames);
    } else if (verb == "drop") {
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
        const std::string text = Rest(words);
        const qim::EngDataKind dataKind = MonitorKind(kind);
        sim.SendMonitor(port, dataKind, from, to, FrameOf(dataKind, text.size()), text);
    } else if (verb == "heard") {
        int port = 0;
        std::string call;
        long long first = 0, last = 0;
        words >> port >> call >> first >> last;
        sim.AddHeard(port, Unescape(call), static_cast<std::int32_t>(first),
                     static_cast<std::int32_t>(last));
    } else if (verb == "raw") {
        int port = 0;
        std::string kind;
        words >> port >> kind;
        sim.SendRaw(port, kind.empty() ? 0 : static_cast<std::uint8_t>(kind[0]), Rest(words));
    } else if (verb == "flood") {
        int count = 0;
        int bytes = 64;
        words >> count >> bytes;
        const std::string text(static_cast<std::size_t>(std::max(bytes, 0)), 'x');
        for (int i = 0; i < count; ++i) sim.HearUnproto(0, "QQ9FLD", "FLOOD", text);
        Print("FLOODED " + std::to_string(count));
    } else if (verb == "echo") {
        Print("ECHO " + Rest(words));
    } else if (verb == "quit") {
        QCoreApplication::exit(0);
    } else if (verb == "crash") {
        std::_Exit(0);
    } else if (!verb.empty()) {
        Print("UNKNOWN COMMAND " + qim::sim::Escape(line));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Packet engine simulator: the service \"QQ9ZZZ Packet Engine Server\" on "
                       "the session bus (QIM_BUS_SUFFIX is honoured).\n") +
        QString::fromLatin1(kUsage));
    parser.addHelpOption();
    const QCommandLineOption ports("ports", "Reply to PORTS.", "reply", "1;SIM PORT 1");
    const QCommandLineOption bytes("bytes-per-second", "Air time of a port (0: none).", "n", "0");
    const QCommandLineOption frames("frames-per-tick", "Frames a port carries per tick.", "n", "0");
    const QCommandLineOption tick("tick-ms", "Milliseconds between ticks.", "ms", "100");
    const QCommandLineOption connect("connect-ticks", "Ticks until a connect is answered.", "n",
                                     "1");
    const QCommandLineOption refuse("refuse", "Called stations answer busy.");
    const QCommandLineOption station("station", "The kind of station at CALL (echo, silent).",
                                     "CALL=KIND");
    const QCommandLineOption others("others", "Kind of every other station; none: no answer.",
                                    "kind", "echo");
    const QCommandLineOption quiet("quiet", "Log nothing.");
    parser.addOptions({ports, bytes, frames, tick, connect, refuse, station, others, quiet});
    parser.process(app);

    qim::sim::SimConfig config;
    config.portReply = parser.value(ports).toStdString();
    config.bytesPerSecond = parser.value(bytes).toLongLong();
    config.framesPerTick = parser.value(frames).toInt();
    config.connectTicks = std::max(1, parser.value(connect).toInt());
    config.refuseConnects = parser.isSet(refuse);
    std::map<std::string, std::string> kinds;
    for (const QString& entry : parser.values(station)) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            kinds[entry.left(equals).toStdString()] = entry.mid(equals + 1).toStdString();
    }
    std::string otherKind = parser.value(others).toStdString();
    if (otherKind == "none") otherKind.clear();
    const bool logging = !parser.isSet(quiet);

    platform::DbusDdeServer server;
    qim::sim::EngineSim sim(server, config,
                            qim::sim::MakeStationFactory(std::move(kinds), otherKind),
                            [logging](std::string_view line) {
                                if (logging) Print(line);
                            });
    if (!server.Register("QQ9ZZZ Packet Engine Server", sim)) {
        std::fprintf(stderr,
                     "qimpe_sim: the packet engine service is taken or the session bus "
                     "is not there\n");
        return 1;
    }

    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&sim] { sim.Tick(QDateTime::currentMSecsSinceEpoch()); });
    ticker.start(std::max(1, parser.value(tick).toInt()));

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Command(sim, line);
        }
    });

    Print("READY " + platform::DdeBusName("QQ9ZZZ Packet Engine Server").value_or(""));
    const int result = app.exec();
    // The engine closes its conversations before it goes, and makes sure they are sent.
    server.Unregister();
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.interface()->isServiceRegistered(bus.baseService());
    return result;
}
