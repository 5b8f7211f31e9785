// One run of the converter, as the program makes it: the command line handled, the
// completion broadcast, and the exit code.
#pragma once

#include <string>
#include <vector>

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

// How a run ended, for the end of the program.
struct RunOutcome {
    // The process exit code: the code the run asked for (1 after a failed write, 10 when
    // an overwrite was refused, 12 without memory), else the result code of a run that
    // failed, else 0.
    int exitCode = 0;
    // The engine's last report of a run that failed, for the user to read before the
    // program ends; empty after a success and after the user's own No.
    std::string failure;
};

// Runs the engine once on an argument vector, each word one token.
RunOutcome RunEngine(const std::vector<std::string>& args, ConverterHost& host);
// The same on a joined command text, split at its blanks.
RunOutcome RunEngine(const std::string& commandLine, ConverterHost& host);

// RunEngine, then the broadcast, which follows every run, however it ended; the exit code.
int RunConverter(const std::vector<std::string>& args, ConverterHost& host,
                 CompletionNotice& notice);
int RunConverter(const std::string& commandLine, ConverterHost& host, CompletionNotice& notice);

}  // namespace qim
