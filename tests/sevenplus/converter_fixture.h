// A converter run in a fresh folder, with a host that records every text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_host.h"
#include "sevenplus/converter_window.h"
#include "tests/support/temp_dir.h"

namespace qim::test {

class RecordingHost : public ConverterHost {
  public:
    void ShowMainFile(std::string_view text) override { mainFile.emplace_back(text); }
    void ShowStatus(std::string_view text) override { status.emplace_back(text); }
    void ShowAction(std::string_view text) override { action.emplace_back(text); }
    void Console(std::string_view text) override { console += text; }
    bool AskYesNo(std::string_view text, std::string_view caption) override {
        questions.push_back(std::string(caption) + "|" + std::string(text));
        if (answers.empty()) return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void Redraw() override { ++redraws; }
    // Forgets the texts; the answers still to give stay.
    void Clear() {
        mainFile.clear();
        status.clear();
        action.clear();
        questions.clear();
        console.clear();
    }

    bool SawStatus(std::string_view text) const { return Has(status, text); }
    bool SawAction(std::string_view text) const { return Has(action, text); }
    std::string LastAction() const { return action.empty() ? "" : action.back(); }
    std::string LastStatus() const { return status.empty() ? "" : status.back(); }

    std::vector<std::string> mainFile, status, action, questions;
    std::string console;
    std::deque<bool> answers;
    int redraws = 0;

  private:
    static bool Has(const std::vector<std::string>& texts, std::string_view text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
};

inline std::string ReadFile(const std::string& dosPath) {
    std::ifstream in(platform::MapPath(dosPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool Exists(const std::string& dosPath) {
    return platform::FileExists(dosPath);
}

inline std::string RandomBytes(std::size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The text lines of a file, each without its line end (CR LF, CR or LF).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// One engine in a fresh current folder.
class ConverterTest : public ::testing::Test {
  protected:
    // A new engine run with `commandLine`; returns its Status.
    int Run(const std::string& commandLine) {
        host.Clear();
        engine = std::make_unique<TConverterWindow>(host);
        engine->CmdLine = commandLine;
        engine->ProcessCommandLine();
        return engine->Status;
    }
    // An engine with its tables built, for calling routines directly.
    TConverterWindow& Engine() {
        engine = std::make_unique<TConverterWindow>(host);
        engine->BuildCrcTable();
        engine->BuildDecodeTable();
        engine->BuildCodeTable();
        return *engine;
    }

    // An engine of its own, whose tables stay while runs come and go.
    std::unique_ptr<TConverterWindow> Crafter() {
        auto crafter = std::make_unique<TConverterWindow>(spare_);
        crafter->BuildCrcTable();
        crafter->BuildDecodeTable();
        crafter->BuildCodeTable();
        return crafter;
    }

    TempDir dir;
    RecordingHost spare_;
    RecordingHost host;
    std::unique_ptr<TConverterWindow> engine;
};

}  // namespace qim::test
