// QIM7PLUS without windows: the command line is the program's arguments, the texts go
// to the terminal, and the overwrite question is answered there.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "sevenplus/converter_run.h"

#ifdef QIM_HAVE_DBUS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "platform/qt/dbus_message_bus.h"
#endif

namespace {

// Status and Action lines go to standard error, one text a line; the console report
// is standard output, as it always was.
class TerminalHost : public qim::ConverterHost {
  public:
    void ShowMainFile(std::string_view text) override { Line(text); }
    void ShowStatus(std::string_view text) override { Line(text); }
    void ShowAction(std::string_view text) override { Line(text); }
    void Console(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    bool AskYesNo(std::string_view text, std::string_view caption) override {
        std::fprintf(stderr, "%.*s: %.*s (y/n) ", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
        std::string answer;
        if (!std::getline(std::cin, answer)) return false;
        return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
    }
    void Redraw() override {}

  private:
    static void Line(std::string_view text) {
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    TerminalHost host;
#ifdef QIM_HAVE_DBUS
    // SEPTAWIN tells a running lister that the run is over; without a session bus the
    // converter works all the same.
    QCoreApplication app(argc, argv);
    QDBusConnection session = QDBusConnection::sessionBus();
    std::unique_ptr<platform::DbusMessageBus> bus;
    if (session.isConnected()) bus = std::make_unique<platform::DbusMessageBus>(session);
    qim::SeptaWinNotice notice(bus.get());
    const int exitCode = qim::RunConverter(commandLine, host, notice);
    // The post is queued; a call to the bus daemon returns only after it has gone out.
    if (bus) session.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    return exitCode;
#else
    qim::SeptaWinNotice notice(nullptr);
    return qim::RunConverter(commandLine, host, notice);
#endif
}
