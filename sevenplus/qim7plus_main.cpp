// QIM7PLUS: with a display, the converter's windows (the About box, the dialogs without a
// command line, the process dialog while the engine runs, the warning box with the report
// of a run that failed); without one, the terminal: the command line is the program's
// arguments, Status and Action go to standard error, the console report to standard
// output, and the overwrite question is answered there. Either way the arguments are the
// engine's tokens word for word, SEPTAWIN follows every run, and the exit code tells
// whether the run failed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sevenplus/converter_run.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/result_codes.h"

#ifdef QIM_HAVE_DBUS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "platform/qt/dbus_message_bus.h"
#endif
#ifdef QIM_HAVE_WINDOWS
#include <QApplication>

#include "sevenplus/converter_front.h"
#include "sevenplus/qt/converter_app.h"
#include "sevenplus/qt/converter_art.h"
#include "sevenplus/qt/window_texts.h"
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

#ifdef QIM_HAVE_DBUS
// The station's bus, when there is one: SEPTAWIN tells a running lister that the run is
// over, and the converter works all the same without it.
class StationBus {
  public:
    StationBus() : session_(QDBusConnection::sessionBus()) {
        if (session_.isConnected()) bus_ = std::make_unique<platform::DbusMessageBus>(session_);
    }
    platform::MessageBus* Bus() const { return bus_.get(); }
    // The post is queued; a call to the bus daemon returns only after it has gone out.
    void Flush() {
        if (bus_) session_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }

  private:
    QDBusConnection session_;
    std::unique_ptr<platform::DbusMessageBus> bus_;
};
#endif

#ifdef QIM_HAVE_WINDOWS
int RunWindows(const std::vector<std::string>& commandLine, const char* programName) {
    // Qt sees no argument of ours: the converter's options are not its business.
    int argc = 1;
    char* argv[] = {const_cast<char*>(programName), nullptr};
    QApplication app(argc, argv);
    app.setApplicationName(QString::fromLatin1(qim::window_texts::kApplicationName));
    app.setWindowIcon(qim::ConverterIcon());
    // Closing the About box must not end the program.
    app.setQuitOnLastWindowClosed(false);
    StationBus station;
    qim::SeptaWinNotice notice(station.Bus());
    qim::SystemSeconds clock;
    qim::TConverterApp converter(commandLine, notice, clock);
    QObject::connect(&converter, &qim::TConverterApp::Ended, &app, [&](int exitCode) {
        station.Flush();
        app.exit(exitCode);
    });
    converter.InitMainWindow();
    return app.exec();
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> commandLine(argv + (argc > 0 ? 1 : 0), argv + argc);
#ifdef QIM_HAVE_WINDOWS
    if (qim::ShowsWindows(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                          std::getenv("QT_QPA_PLATFORM")))
        return RunWindows(commandLine, argc > 0 ? argv[0] : "QIM7PLUS");
#endif
    if (commandLine.empty()) {
        // Without windows there are no dialogs to ask with.
        std::fputs(qim::texts::kUsage, stderr);
        return qim::CNV_NOT_FOUND;
    }
    TerminalHost host;
#ifdef QIM_HAVE_DBUS
    QCoreApplication app(argc, argv);
    StationBus station;
    qim::SeptaWinNotice notice(station.Bus());
    const int exitCode = qim::RunConverter(commandLine, host, notice);
    station.Flush();
    return exitCode;
#else
    qim::SeptaWinNotice notice(nullptr);
    return qim::RunConverter(commandLine, host, notice);
#endif
}
