// LzhConvertFile both ways on message-like text, against gzip -6 / gzip -d on the same
// input. Goal: compression within 3x of gzip -6's time, expansion within 10x of gzip -d's.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/lzhuf.h"

namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {
    "the",     "station", "band",    "signal",   "report",  "antenna",  "weather",   "meeting",
    "club",    "net",     "tonight", "morning",  "power",   "repeater", "frequency", "contest",
    "link",    "node",    "packet",  "mail",     "forward", "bulletin", "please",    "thanks",
    "good",    "new",     "old",     "local",    "remote",  "battery",  "solar",     "propagation",
    "open",    "closed",  "north",   "south",    "east",    "west",     "to",        "and",
    "of",      "on",      "in",      "at",       "for",     "with",     "from",      "is",
    "was",     "will",    "be",      "a",        "we",      "you",      "our",       "all",
    "QSL",     "QRV",     "QTH",     "QRM",      "QSB",     "QRT",      "73",        "de",
    "gateway", "digi",    "beacon",  "software", "version", "update",   "server",    "route",
    "cable",   "coax",    "tower",   "mast",     "rotator", "tuner",    "filter",    "amplifier",
    "heard",   "worked",  "copied",  "strong",   "weak",    "noise",    "level",     "storm",
};

const char* const kCalls[] = {"QQ9ZZZ", "WW1AAA", "XY2BCD", "ZZ5QRS", "QW7KLM",
                              "YX3TUV", "WQ8EFG", "XZ4HIJ", "QY6NOP", "ZW0STU"};

// Message bodies: a routing header, a greeting, free text from a skewed vocabulary with
// numbers, and a signature - so the text repeats as mail does without being trivial.
std::string MessageText(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    auto next = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    auto pick = [&](std::size_t n) {  // skewed towards the first entries
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return std::min(n - 1, static_cast<std::size_t>(u * u * static_cast<double>(n)));
    };
    const std::size_t words = std::size(kWords);
    const std::size_t calls = std::size(kCalls);
    std::string text;
    text.reserve(size + 4096);
    char line[160];
    while (text.size() < size) {
        const unsigned day = next(28) + 1;
        for (int hop = 0, hops = static_cast<int>(rng() % 4) + 1; hop < hops; ++hop) {
            std::snprintf(line, sizeof line, "R:%02u%02u%02u/%02u%02uZ @:%s.#XX.YY.EU\r\n",
                          next(30), next(12) + 1, day, next(24), next(60), kCalls[pick(calls)]);
            text += line;
        }
        text += "\r\nHello ";
        text += kCalls[pick(calls)];
        text += ",\r\n";
        for (int l = 0, lines = static_cast<int>(rng() % 12) + 2; l < lines; ++l) {
            std::string sentence;
            for (int w = 0, n = static_cast<int>(rng() % 10) + 3; w < n; ++w) {
                if (!sentence.empty()) sentence += ' ';
                if (rng() % 9 == 0)
                    sentence += std::to_string(rng() % 1000);
                else
                    sentence += kWords[pick(words)];
            }
            text += sentence + ".\r\n";
        }
        text += "73 de ";
        text += kCalls[pick(calls)];
        text += "\r\n\r\n";
    }
    text.resize(size);
    return text;
}

double Seconds(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RunShell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

int RunOne(const fs::path& dir, std::size_t size) {
    const fs::path plain = dir / "plain.txt";
    const fs::path code = dir / "plain.lzh";
    const fs::path back = dir / "plain.out";
    const fs::path gz = dir / "plain.txt.gz";
    const fs::path gunzipped = dir / "plain.gunzip";
    const std::string text = MessageText(size, static_cast<unsigned>(size));
    std::ofstream(plain, std::ios::binary).write(text.data(), static_cast<std::streamsize>(size));

    bool ok = true;
    const double compress = Seconds([&] {
        ok = qim::LzhConvertFile(plain.string(), code.string(), qim::LZH_MODE_COMPRESS) ==
                 qim::LzhResult::Ok &&
             ok;
    });
    const double expand = Seconds([&] {
        ok = qim::LzhConvertFile(code.string(), back.string(), 100) == qim::LzhResult::Ok && ok;
    });
    const double gzip = Seconds([&] {
        ok = RunShell("gzip -6 -c '" + plain.string() + "' > '" + gz.string() + "'") && ok;
    });
    const double gunzip = Seconds([&] {
        ok = RunShell("gzip -d -c '" + gz.string() + "' > '" + gunzipped.string() + "'") && ok;
    });
    if (!ok || Slurp(back) != text || Slurp(gunzipped) != text) {
        std::fprintf(stderr, "round trip failed for %zu bytes\n", size);
        return 1;
    }

    const double mb = static_cast<double>(size) / 1e6;
    const auto codeSize = static_cast<double>(fs::file_size(code));
    const auto gzSize = static_cast<double>(fs::file_size(gz));
    std::printf("%5.1f MB text: LZHUF %.1f%% of input, gzip -6 %.1f%%\n", mb,
                100.0 * codeSize / static_cast<double>(size),
                100.0 * gzSize / static_cast<double>(size));
    std::printf(
        "  compress  %7.3f s  %6.1f MB/s | gzip -6 %7.3f s  %6.1f MB/s | ratio %5.2fx (goal <= "
        "3)\n",
        compress, mb / compress, gzip, mb / gzip, compress / gzip);
    std::printf(
        "  expand    %7.3f s  %6.1f MB/s | gzip -d %7.3f s  %6.1f MB/s | ratio %5.2fx (goal <= "
        "10)\n",
        expand, mb / expand, gunzip, mb / gunzip, expand / gunzip);
    return 0;
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "qimbench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    int failed = 0;
    for (const std::size_t size : {std::size_t{1000000}, std::size_t{10000000}})
        failed += RunOne(dir, size);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return failed == 0 ? 0 : 1;
}
