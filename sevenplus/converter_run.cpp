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

int RunEngine(const std::string& commandLine, ConverterHost& host) {
    TConverterWindow engine(host);
    engine.CmdLine = commandLine;
    engine.ProcessCommandLine();
    const int requested = engine.RequestedExit();
    return requested >= 0 ? requested : 0;
}

int RunConverter(const std::string& commandLine, ConverterHost& host, CompletionNotice& notice) {
    const int exitCode = RunEngine(commandLine, host);
    // Also after an end at once: a lister waiting for the parts must learn that none
    // come, or it would queue them later under the header it keeps.
    notice.PostDone();
    return exitCode;
}

}  // namespace qim
