#include "sevenplus/converter_run.h"

#include "common/window_messages.h"
#include "sevenplus/converter_window.h"

namespace qim {

SeptaWinNotice::SeptaWinNotice(platform::MessageBus* bus) : bus_(bus) {
    if (bus_) message_ = bus_->RegisterMessage(SEPTAWIN);
}

void SeptaWinNotice::PostDone() {
    if (bus_ && message_ != 0) bus_->Post(message_, 0, 0);
}

namespace {

// A result that is no failure: done, nothing to do, or a version asked for.
bool Succeeded(int status) {
    return status == CNV_OK || status == CNV_VERSION_MINOR || status == CNV_VERSION_MAJOR;
}

RunOutcome Run(TConverterWindow& engine) {
    engine.ProcessCommandLine();
    RunOutcome outcome;
    const int requested = engine.RequestedExit();
    if (requested >= 0) {
        outcome.exitCode = requested;
    } else if (!Succeeded(engine.Status)) {
        outcome.exitCode = engine.Status;
    }
    if (outcome.exitCode != 0 && outcome.exitCode != CNV_EXIT_DECLINED)
        outcome.failure = engine.LastReport();
    return outcome;
}

int PostAfter(const RunOutcome& outcome, CompletionNotice& notice) {
    // Also after an end at once: a lister waiting for the parts must learn that none
    // come, or it would queue them later under the header it keeps.
    notice.PostDone();
    return outcome.exitCode;
}

}  // namespace

RunOutcome RunEngine(const std::vector<std::string>& args, ConverterHost& host) {
    TConverterWindow engine(host);
    engine.Args = args;
    return Run(engine);
}

RunOutcome RunEngine(const std::string& commandLine, ConverterHost& host) {
    TConverterWindow engine(host);
    engine.CmdLine = commandLine;
    return Run(engine);
}

int RunConverter(const std::vector<std::string>& args, ConverterHost& host,
                 CompletionNotice& notice) {
    return PostAfter(RunEngine(args, host), notice);
}

int RunConverter(const std::string& commandLine, ConverterHost& host, CompletionNotice& notice) {
    return PostAfter(RunEngine(commandLine, host), notice);
}

}  // namespace qim
