// What the 7PLUS engine needs from whoever runs it: the three lines of the process
// dialog, the console report, the overwrite question, and the completion broadcast.
#pragma once

#include <string_view>

namespace qim {

class ConverterHost {
  public:
    virtual ~ConverterHost() = default;

    // The "Main File:" line: the file being encoded.
    virtual void ShowMainFile(std::string_view text) = 0;
    // The Status line: modes and errors.
    virtual void ShowStatus(std::string_view text) = 0;
    // The Action line: progress and results.
    virtual void ShowAction(std::string_view text) = 0;
    // The console report, which no window shows.
    virtual void Console(std::string_view text) = 0;
    // A question box with Yes and No; true for Yes.
    virtual bool AskYesNo(std::string_view text, std::string_view caption) = 0;
    // The engine runs without returning to a message loop; this is where a window
    // front end may repaint the texts set so far.
    virtual void Redraw() = 0;
};

// The broadcast that tells the other programs a run is over (the window message
// SEPTAWIN with 0, 0). Kept behind this seam so the engine never talks to the bus.
class CompletionNotice {
  public:
    virtual ~CompletionNotice() = default;
    virtual void PostDone() = 0;
};

}  // namespace qim
