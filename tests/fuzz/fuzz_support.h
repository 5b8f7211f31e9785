// What every 7PLUS fuzz target shares: a private folder that is the current directory,
// emptied after each input, and an engine host that says nothing and answers Yes.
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

// The fuzz runs in <tmp>/qimfuzz.XXXXXX/work; nothing may appear beside "work".
class Sandbox {
  public:
    Sandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qimfuzz.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        outer_ = pattern;
        work_ = outer_ / "work";
        std::filesystem::create_directory(work_);
        std::filesystem::current_path(work_);
    }
    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) {
        std::ofstream(work_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    void Write(const std::string& name, const std::string& bytes) {
        Write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // Empties the folder, and stops the fuzzer when a run wrote outside it.
    void Reset() {
        std::filesystem::current_path(work_);
        for (const auto& entry : std::filesystem::directory_iterator(work_))
            std::filesystem::remove_all(entry.path());
        std::size_t beside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(outer_)) {
            (void)entry;
            ++beside;
        }
        if (beside != 1) std::abort();
    }

  private:
    std::filesystem::path outer_;
    std::filesystem::path work_;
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
