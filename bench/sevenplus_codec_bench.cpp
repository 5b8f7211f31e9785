// 7PLUS encoding and decoding of a 5 MB file against base64 on the same file, in the
// same run. Prints MB/s (1 MB = 10^6 bytes) for each, best of several rounds, and the
// verdict against the goal: 7PLUS within 3x of base64's time both ways.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/process.h"
#include "sevenplus/converter_host.h"
#include "sevenplus/converter_window.h"

namespace {

namespace fs = std::filesystem;

class QuietHost : public qim::ConverterHost {
  public:
    void ShowMainFile(std::string_view) override {}
    void ShowStatus(std::string_view) override {}
    void ShowAction(std::string_view) override {}
    void Console(std::string_view) override {}
    bool AskYesNo(std::string_view, std::string_view) override { return true; }
    void Redraw() override {}
};

int Run(const std::string& commandLine) {
    QuietHost host;
    qim::TConverterWindow engine(host);
    engine.CmdLine = commandLine;
    engine.ProcessCommandLine();
    return engine.Status;
}

// Every round starts from the same files: what the last one wrote is removed untimed.
template <typename Prepare, typename Work>
double BestSeconds(int rounds, Prepare prepare, Work work) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void Run(const std::vector<std::string>& argv, const char* input, const char* output) {
    if (platform::RunProgram(argv, input, output) != 0) {
        std::fprintf(stderr, "failed: %s %s\n", argv.front().c_str(), input);
        std::exit(1);
    }
}

}  // namespace

int main() {
    constexpr std::size_t kSize = 5 * 1024 * 1024;
    constexpr int kRounds = 7;
    // Both tools write to the same file system; a memory one keeps the disk's moods out
    // of the figures.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = base / ("qim7p_bench." + std::to_string(::getpid()));
    fs::create_directories(root / "recv");
    fs::current_path(root);

    std::string data(kSize, '\0');
    std::mt19937 random(1);
    for (char& c : data) c = static_cast<char>(random());
    std::ofstream("data.bin", std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(kSize));

    // Parts of 512 lines: the default 138 would need more than 255 parts for 5 MB.
    auto removeParts = [&] {
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.path().extension().string().rfind(".P", 0) == 0) fs::remove(entry.path());
    };
    const double encode = BestSeconds(kRounds, removeParts, [] {
        if (Run("data.bin -S -Y") != qim::CNV_OK) std::exit(1);
    });
    fs::current_path(root / "recv");
    const double decode = BestSeconds(
        kRounds, [] { fs::remove("DATA.BIN"); },
        [&] {
            if (Run((root / "data.p01").string()) != qim::CNV_OK) std::exit(1);
        });
    fs::current_path(root);
    const double base64 = BestSeconds(
        kRounds, [] { fs::remove("data.b64"); }, [] { Run({"base64"}, "data.bin", "data.b64"); });
    const double base64d = BestSeconds(
        kRounds, [] { fs::remove("back.bin"); },
        [] {
            Run({"base64", "-d"}, "data.b64", "back.bin");
        });

    // The line coding alone, without files: what the engine costs beside the file system
    // (7PLUS writes one file per part, base64 one file in all).
    QuietHost quiet;
    qim::TConverterWindow codec(quiet);
    codec.BuildCrcTable();
    codec.BuildDecodeTable();
    codec.BuildCodeTable();
    const std::size_t lines = kSize / 62;
    std::string text(lines * 69, '\0');
    const double coding = BestSeconds(
        kRounds, [] {},
        [&] {
            for (std::size_t i = 0; i < lines; ++i)
                codec.EncodeDataLine(reinterpret_cast<const std::uint8_t*>(data.data()) + 62 * i,
                                     static_cast<unsigned>(i & 511), text.data() + 69 * i);
        });
    std::string back(lines * 62, '\0');
    const double uncoding = BestSeconds(
        kRounds, [] {},
        [&] {
            for (std::size_t i = 0; i < lines; ++i) {
                const std::string_view line(text.data() + 69 * i, 69);
                if (!codec.DataLineGood(line)) std::exit(1);
                codec.DecodeDataBytes(line, reinterpret_cast<std::uint8_t*>(back.data()) + 62 * i);
            }
        });
    if (back != data.substr(0, back.size())) std::exit(1);

    std::uintmax_t encoded = 0;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().extension().string().rfind(".P", 0) == 0) encoded += entry.file_size();
    const double mb = static_cast<double>(kSize) / 1e6;
    std::printf("5 MB file (%zu bytes), %ju bytes of 7PLUS text, best of %d\n", kSize, encoded,
                kRounds);
    std::printf("%-20s %8.1f MB/s\n", "7PLUS encode", mb / encode);
    std::printf("%-20s %8.1f MB/s\n", "base64", mb / base64);
    std::printf("%-20s %8.1f MB/s\n", "7PLUS decode", mb / decode);
    std::printf("%-20s %8.1f MB/s\n", "base64 -d", mb / base64d);
    std::printf("%-20s %8.1f MB/s\n", "line coding only", mb / coding);
    std::printf("%-20s %8.1f MB/s\n", "line decoding only", mb / uncoding);
    // Times as multiples of base64's: the goal is 3x at most both ways.
    constexpr double kGoal = 3;
    const double encodeRatio = encode / base64;
    const double decodeRatio = decode / base64d;
    std::printf("encode takes %.2fx the time of base64, decode %.2fx that of base64 -d\n",
                encodeRatio, decodeRatio);
    std::printf("verdict (goal: within %.0fx both ways): %s\n", kGoal,
                encodeRatio <= kGoal && decodeRatio <= kGoal ? "goal met" : "GOAL MISSED");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return 0;
}
