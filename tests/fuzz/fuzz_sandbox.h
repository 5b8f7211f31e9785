// The folder every fuzz target runs its inputs in, and the checks that nothing was
// written outside it.
//
// Each input runs in <tmp>/qimfuzz.XXXXXX/up/up/work, the current directory while the
// input runs and only then: libFuzzer reads and writes its corpus between inputs, so a
// relative corpus path still means the folder it was given from. After each input the
// folder is emptied, and the fuzzer stops (abort) when
// - anything appeared beside "work" or its two parents (a path climbing out with ".."),
// - a file that an absolute or climbing path in the input names appeared outside it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"

namespace qim::fuzz {

class Sandbox {
  public:
    Sandbox() {
        home_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "qimfuzz.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        outer_ = pattern;
        work_ = outer_ / "up" / "up" / "work";
        std::filesystem::create_directories(work_);
        std::filesystem::current_path(work_);
    }

    ~Sandbox() {
        std::error_code ignored;
        std::filesystem::current_path(home_, ignored);
        std::filesystem::remove_all(outer_, ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Makes the folder current for one input and notes the paths outside it that the
    // input names.
    void Enter(const std::uint8_t* data, std::size_t size) {
        std::filesystem::current_path(work_);
        named_.clear();
        NotePaths(std::string_view(reinterpret_cast<const char*>(data), size));
    }

    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) {
        std::ofstream(work_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    void Write(const std::string& name, const std::string& bytes) {
        Write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    const std::filesystem::path& work() const { return work_; }

    // Empties the folder, checks that nothing was written outside it and gives the
    // current directory back.
    void Reset() {
        std::filesystem::current_path(work_);
        for (const auto& entry : std::filesystem::directory_iterator(work_))
            std::filesystem::remove_all(entry.path());
        for (std::filesystem::path folder = work_; folder != outer_;) {
            const std::filesystem::path child = folder;
            folder = folder.parent_path();
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path() != child) Outside(entry.path().string());
        }
        for (const Named& named : named_) {
            std::error_code error;
            if (!named.existed && std::filesystem::symlink_status(named.path, error).type() !=
                                      std::filesystem::file_type::not_found)
                Outside(named.path.string());
        }
        named_.clear();
        std::filesystem::current_path(home_);
    }

  private:
    struct Named {
        std::filesystem::path path;
        bool existed;
    };

    [[noreturn]] static void Outside(const std::string& path) {
        std::fprintf(stderr, "written outside the sandbox: %s\n", path.c_str());
        std::abort();
    }

    // Every run of path characters holding a separator, and each of its tails from a
    // separator on, as a DOS path mapped from the folder; those that lie outside it.
    void NotePaths(std::string_view text) {
        constexpr std::size_t kMaxNamed = 64;
        constexpr std::size_t kMaxPath = 255;
        auto isPathChar = [](char c) {
            return c > ' ' && c < 0x7F && std::strchr("\"*<>?|", c) == nullptr;
        };
        std::size_t at = 0;
        while (at < text.size() && named_.size() < kMaxNamed) {
            if (!isPathChar(text[at])) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && isPathChar(text[end])) ++end;
            const std::string_view run = text.substr(at, std::min(end - at, kMaxPath));
            for (std::size_t from = 0; from < run.size() && named_.size() < kMaxNamed; ++from) {
                if (from > 0 && run[from] != '/' && run[from] != '\\') continue;
                Note(run.substr(from));
            }
            at = end;
        }
    }
    void Note(std::string_view dosPath) {
        if (dosPath.find_first_of("/\\") == std::string_view::npos) return;
        const std::filesystem::path mapped =
            (work_ / platform::MapPath(dosPath)).lexically_normal();
        const std::string text = mapped.string();
        const std::string inside = work_.string() + "/";
        if (text.starts_with(inside) || mapped == work_) return;
        std::error_code error;
        named_.push_back({mapped, std::filesystem::symlink_status(mapped, error).type() !=
                                      std::filesystem::file_type::not_found});
    }

    std::filesystem::path home_;
    std::filesystem::path outer_;
    std::filesystem::path work_;
    std::vector<Named> named_;
};

// Reads a file of the folder whole; empty when it is missing.
inline std::string ReadFile(const std::string& dosPath) {
    std::ifstream in(platform::MapPath(dosPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A broken invariant: says which, and stops the fuzzer with the input kept.
#define QIM_FUZZ_CHECK(condition)                                                              \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

}  // namespace qim::fuzz

// Crash files go to the folder the fuzzer was started from, not into the sandbox the
// input ran in: a relative or missing -artifact_prefix (and -exact_artifact_path) is made
// absolute before libFuzzer reads its flags.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> texts;
    static std::vector<char*> args;
    const std::string home = std::filesystem::current_path().string() + "/";
    bool prefixGiven = false;
    texts.assign(*argv, *argv + *argc);
    for (std::string& arg : texts) {
        for (const std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            if (!arg.starts_with(flag)) continue;
            prefixGiven = prefixGiven || flag == "-artifact_prefix=";
            if (arg.size() > flag.size() && arg[flag.size()] != '/') arg.insert(flag.size(), home);
        }
    }
    if (!prefixGiven) texts.insert(texts.begin() + 1, "-artifact_prefix=" + home);
    args.clear();
    for (std::string& text : texts) args.push_back(text.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(texts.size());
    *argv = args.data();
    return 0;
}
