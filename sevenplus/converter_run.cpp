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

int RunConverter(const std::string& commandLine, ConverterHost& host, CompletionNotice& notice) {
    TConverterWindow engine(host);
    engine.CmdLine = commandLine;
    engine.ProcessCommandLine();
    if (!engine.EndedAtOnce()) notice.PostDone();
    const int requested = engine.RequestedExit();
    return requested >= 0 ? requested : 0;
}

}  // namespace qim
