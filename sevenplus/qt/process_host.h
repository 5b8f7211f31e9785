// The engine's host while the windows show: the engine runs on a thread of its own, so
// the process dialog and the About box stay live; its texts reach the dialog through the
// window thread's event loop (the latest text of each line, however many came
// meanwhile), its question is the "SeptaWin" box shown there, and the console report
// goes to standard output.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "sevenplus/converter_host.h"

namespace qim {

class ConvProcessDialog;

class ProcessWindowHost final : public ConverterHost {
  public:
    // The dialog must outlive the run.
    explicit ProcessWindowHost(ConvProcessDialog* dialog);

    void ShowMainFile(std::string_view text) override;
    void ShowStatus(std::string_view text) override;
    void ShowAction(std::string_view text) override;
    void Console(std::string_view text) override;
    bool AskYesNo(std::string_view text, std::string_view caption) override;
    void Redraw() override {}

  private:
    void Set(std::size_t line, std::string_view text);
    // On the window thread: the texts set since the last call onto the dialog.
    void Flush();

    ConvProcessDialog* dialog_;
    std::mutex mutex_;
    std::array<std::string, 3> texts_;
    std::array<bool, 3> changed_{};
    bool flushPosted_ = false;
};

}  // namespace qim
