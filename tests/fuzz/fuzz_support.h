// What every 7PLUS fuzz target shares: the sandbox, and an engine host that says nothing
// and answers Yes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_host.h"
#include "sevenplus/converter_window.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace qim::fuzz {

class QuietHost : public ConverterHost {
  public:
    void ShowMainFile(std::string_view) override {}
    void ShowStatus(std::string_view) override {}
    void ShowAction(std::string_view) override {}
    void Console(std::string_view) override {}
    bool AskYesNo(std::string_view, std::string_view) override { return true; }
    void Redraw() override {}
};

inline int RunLine(const std::string& commandLine) {
    QuietHost host;
    TConverterWindow engine(host);
    engine.CmdLine = commandLine;
    engine.ProcessCommandLine();
    return engine.Status;
}

// A fixed original and its parts, made once per process.
inline std::string Original(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

}  // namespace qim::fuzz
