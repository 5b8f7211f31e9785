// 7PLUS encoding and decoding of a 5 MB file against base64 on the same file, in the
// same run, in an empty folder and in one holding 3000 other files. Prints MB/s (1 MB =
// 10^6 bytes) for each, best of several rounds, and the verdicts against the goals:
// 7PLUS within 3x of base64's time both ways, and the full folder within 1.2x of the empty
// one.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/dos_path.h"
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

// 7PLUS encoding and decoding in `root`, best of `rounds`: the encoder writes its parts
// beside data.bin, the decoder rebuilds the file in recv/.
struct Codec {
    double encode = 0;
    double decode = 0;
    std::uint64_t encodeReads = 0;  // folders read by the path mapping in all rounds
    std::uint64_t decodeReads = 0;
    std::uintmax_t encodedBytes = 0;
};

bool IsPart(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension.size() == 4 && (extension[1] == 'P' || extension[1] == 'p');
}

Codec Measure(const fs::path& root, int rounds) {
    Codec codec;
    fs::current_path(root);
    auto removeParts = [&] {
        for (const auto& entry : fs::directory_iterator(root))
            if (IsPart(entry.path())) fs::remove(entry.path());
    };
    std::uint64_t reads = platform::FolderReads();
    // Parts of 512 lines: the default 138 would need more than 255 parts for 5 MB.
    codec.encode = BestSeconds(rounds, removeParts, [] {
        if (Run("data.bin -S -Y") != qim::CNV_OK) std::exit(1);
    });
    codec.encodeReads = platform::FolderReads() - reads;
    for (const auto& entry : fs::directory_iterator(root))
        if (IsPart(entry.path())) codec.encodedBytes += entry.file_size();
    fs::current_path(root / "recv");
    reads = platform::FolderReads();
    codec.decode = BestSeconds(
        rounds, [] { fs::remove("DATA.BIN"); fs::remove("data.bin"); },
        [&] {
            if (Run((root / "data.p01").string()) != qim::CNV_OK) std::exit(1);
        });
    codec.decodeReads = platform::FolderReads() - reads;
    fs::current_path(root);
    return codec;
}

}  // namespace

int main() {
    constexpr std::size_t kSize = 5 * 1024 * 1024;
    constexpr int kRounds = 7;
    constexpr int kOtherFiles = 3000;
    // Both tools write to the same file system; a memory one keeps the disk's moods out
    // of the figures.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = base / ("qim7p_bench." + std::to_string(::getpid()));
    const fs::path emptyRoot = root / "empty";
    const fs::path fullRoot = root / "full";

    std::string data(kSize, '\0');
    std::mt19937 random(1);
    for (char& c : data) c = static_cast<char>(random());
    for (const fs::path& folder : {emptyRoot, fullRoot}) {
        fs::create_directories(folder / "recv");
        std::ofstream(folder / "data.bin", std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(kSize));
    }
    // Other files beside the parts and beside the rebuilt file, as in a station folder.
    for (int i = 0; i < kOtherFiles; ++i) {
        const std::string name = std::to_string(1000 + i) + (i % 2 ? ".MSG" : ".txt");
        std::ofstream(fullRoot / name) << "x";
        std::ofstream(fullRoot / "recv" / name) << "x";
    }

    // Side by side: the empty folder, then the full one, then base64 in the empty one.
    const Codec empty = Measure(emptyRoot, kRounds);
    const Codec full = Measure(fullRoot, kRounds);
    fs::current_path(emptyRoot);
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

    const double mb = static_cast<double>(kSize) / 1e6;
    std::printf("5 MB file (%zu bytes), %ju bytes of 7PLUS text, best of %d\n", kSize,
                empty.encodedBytes, kRounds);
    std::printf("%-20s %8s %14s\n", "", "empty", "3000 files");
    std::printf("%-20s %8.1f %8.1f MB/s   folder reads in all rounds: %llu, %llu\n", "7PLUS encode",
                mb / empty.encode, mb / full.encode,
                static_cast<unsigned long long>(empty.encodeReads),
                static_cast<unsigned long long>(full.encodeReads));
    std::printf("%-20s %8.1f %8.1f MB/s   folder reads in all rounds: %llu, %llu\n", "7PLUS decode",
                mb / empty.decode, mb / full.decode,
                static_cast<unsigned long long>(empty.decodeReads),
                static_cast<unsigned long long>(full.decodeReads));
    std::printf("%-20s %8.1f MB/s\n", "base64", mb / base64);
    std::printf("%-20s %8.1f MB/s\n", "base64 -d", mb / base64d);
    std::printf("%-20s %8.1f MB/s\n", "line coding only", mb / coding);
    std::printf("%-20s %8.1f MB/s\n", "line decoding only", mb / uncoding);
    // Times as multiples of base64's: the goal is 3x at most both ways, in either folder,
    // and the full folder within 1.2x of the empty one.
    constexpr double kGoal = 3;
    constexpr double kFolderGoal = 1.2;
    const double encodeRatio = std::max(empty.encode, full.encode) / base64;
    const double decodeRatio = std::max(empty.decode, full.decode) / base64d;
    const double encodeFolder = full.encode / empty.encode;
    const double decodeFolder = full.decode / empty.decode;
    std::printf("encode takes %.2fx / %.2fx the time of base64, decode %.2fx / %.2fx that of "
                "base64 -d (empty / 3000 files)\n",
                empty.encode / base64, full.encode / base64, empty.decode / base64d,
                full.decode / base64d);
    std::printf("the folder of 3000 files takes %.2fx the time of the empty one to encode, "
                "%.2fx to decode\n",
                encodeFolder, decodeFolder);
    std::printf("verdict (goal: within %.0fx of base64 both ways): %s\n", kGoal,
                encodeRatio <= kGoal && decodeRatio <= kGoal ? "goal met" : "GOAL MISSED");
    std::printf("verdict (goal: 3000 files within %.1fx of the empty folder both ways): %s\n",
                kFolderGoal,
                encodeFolder <= kFolderGoal && decodeFolder <= kFolderGoal ? "goal met"
                                                                           : "GOAL MISSED");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return 0;
}
