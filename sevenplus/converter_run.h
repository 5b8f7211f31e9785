// One run of the converter, as the program makes it: the command line handled, the
// completion broadcast, and the exit code.
#pragma once

#include <string>

#include "platform/message_bus.h"
#include "sevenplus/converter_host.h"

namespace qim {

// SEPTAWIN (0, 0) on the station's message bus. The name is registered when the notice
// is made, as the converter's main window did when it was built. Without a bus (none
// given, or none reachable) nothing is posted.
class SeptaWinNotice : public CompletionNotice {
  public:
    explicit SeptaWinNotice(platform::MessageBus* bus);
    void PostDone() override;

  private:
    platform::MessageBus* bus_;
    unsigned message_ = 0;
};

// Runs the engine once on the command line. Returns the process exit code: the first
// code the run asked for (1 after a failed write, 10 when an overwrite was refused, 12
// without memory), else 0.
int RunEngine(const std::string& commandLine, ConverterHost& host);

// RunEngine, then the broadcast, which follows every run, however it ended.
int RunConverter(const std::string& commandLine, ConverterHost& host, CompletionNotice& notice);

}  // namespace qim
