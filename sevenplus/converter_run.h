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

// Returns the process exit code: 0 after a run, or the code the run asked for (1 after a
// failed write, 10 when an overwrite was refused, 12 without memory). The broadcast is
// posted after every run that did not end the program at once.
int RunConverter(const std::string& commandLine, ConverterHost& host, CompletionNotice& notice);

}  // namespace qim
