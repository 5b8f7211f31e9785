// LzhConvertFile both ways against gzip -6 / gzip -d on the same input: synthetic
// message-like text, and real text from the machine (the licence texts and package
// changelogs every Debian system installs). Goals: compression within 2.5x of gzip -6's
// time, expansion within 10x of gzip -d's; and peak memory of a conversion under 32 MB for
// any size, measured on a 50 MB file in a process of its own.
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
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

// Order matters here: MessageText draws indexes that favour the front of the table. With 88
// entries, half of the draws fall on the first 22, so moving words about changes how well the text
// compresses.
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
    // The caller's seed fixes the whole sequence, so repeated runs of one build measure the same
    // text.
    std::mt19937 rng(seed);
    auto next = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    auto pick = [&](std::size_t n) {  // skewed towards the first entries
        // Squaring a uniform draw pulls it towards zero: with n = 88, u = 0.5 gives 0.25 * 88 =
        // index 22, not 44. The min keeps the index inside the table should rounding bring the
        // product up to n.
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return std::min(n - 1, static_cast<std::size_t>(u * u * static_cast<double>(n)));
    };
    const std::size_t words = std::size(kWords);
    const std::size_t calls = std::size(kCalls);
    std::string text;
    // The loop below ends only after a whole message, so the text runs past size before it is cut.
    // The spare 4096 bytes hold that last message without a reallocation.
    text.reserve(size + 4096);
    char line[160];
    while (text.size() < size) {
        const unsigned day = next(28) + 1;
        for (int hop = 0, hops = static_cast<int>(rng() % 4) + 1; hop < hops; ++hop) {
            // The day is drawn once per message, so all of its one to four header lines agree on
            // it; the other numbers are drawn afresh for each line.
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
                // About one word in nine is a number from 0 to 999, which breaks up the runs that
                // a small vocabulary would otherwise repeat.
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
    // Cuts the last message wherever size falls, so the result has exactly the length asked for.
    text.resize(size);
    return text;
}

// Returns the shortest of three runs, which drops most of the noise from cold caches and other
// processes. The callable therefore runs three times and must be repeatable; the conversions below
// simply write the same output file again.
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

// A file that cannot be opened gives an empty string: it adds nothing to MachineText and fails the
// comparison in RunOne.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The gzip commands name no file, so they work from standard input to standard output. Their
// measured time includes starting the process, while LzhConvertFile runs inside this one.
bool Run(const std::vector<std::string>& argv, const fs::path& input, const fs::path& output) {
    return platform::RunProgram(argv, input.string(), output.string()) == 0;
}

constexpr double kCompressGoal = 2.5;
constexpr double kExpandGoal = 10;
constexpr double kMemoryGoalMb = 32;

const char* Verdict(bool met) {
    return met ? "goal met" : "GOAL MISSED";
}

// The licence texts, then package changelogs unpacked, up to `size` bytes.
std::string MachineText(std::size_t size) {
    std::string text;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception. The inner code does the same for entries of the doc folder that are not folders.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses", ec)) {
        if (entry.is_regular_file()) text += Slurp(entry.path());
    }
    std::vector<fs::path> changelogs;
    for (const auto& package : fs::directory_iterator("/usr/share/doc", ec)) {
        std::error_code inner;
        for (const auto& entry : fs::directory_iterator(package.path(), inner)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("changelog") && name.ends_with(".gz"))
                changelogs.push_back(entry.path());
        }
    }
    // Directory order is unspecified and the loop below stops once it has enough text, so sorting
    // keeps the choice of changelogs the same from run to run.
    std::sort(changelogs.begin(), changelogs.end());
    for (const fs::path& path : changelogs) {
        if (text.size() >= size) break;
        // A changelog that gzip cannot unpack is passed over. The last one taken may overshoot
        // size, which the resize below trims.
        if (auto unpacked = platform::ProgramOutput({"gzip", "-d", "-c", path.string()}))
            text += *unpacked;
    }
    if (text.size() > size) text.resize(size);
    return text;
}

// Returns 1 only when a conversion or a round trip fails; a missed speed goal is printed but still
// returns 0. The steps run in order because each expansion reads the file that the compression
// before it left in dir.
int RunOne(const fs::path& dir, const char* label, const std::string& text) {
    const std::size_t size = text.size();
    const fs::path plain = dir / "plain.txt";
    const fs::path code = dir / "plain.lzh";
    const fs::path back = dir / "plain.out";
    const fs::path gz = dir / "plain.txt.gz";
    const fs::path gunzipped = dir / "plain.gunzip";
    // The temporary stream closes at the end of this statement, so the whole text is flushed
    // before a conversion opens the file.
    std::ofstream(plain, std::ios::binary).write(text.data(), static_cast<std::streamsize>(size));

    bool ok = true;
    const double compress = Seconds([&] {
        // The conversion stands before "&& ok" so that it still runs after an earlier failure, and
        // one failure among the three runs keeps ok false.
        ok = qim::LzhConvertFile(plain.string(), code.string(), qim::LZH_MODE_COMPRESS) ==
                 qim::LzhResult::Ok &&
             ok;
    });
    const double expand = Seconds([&] {
        ok = qim::LzhConvertFile(code.string(), back.string(), 100) == qim::LzhResult::Ok && ok;
    });
    const double gzip = Seconds([&] { ok = Run({"gzip", "-6", "-c"}, plain, gz) && ok; });
    const double gunzip = Seconds([&] { ok = Run({"gzip", "-d", "-c"}, gz, gunzipped) && ok; });
    // The timings count only if both coders give back the exact input, so this check comes before
    // any figure is printed.
    if (!ok || Slurp(back) != text || Slurp(gunzipped) != text) {
        std::fprintf(stderr, "round trip failed for %s\n", label);
        return 1;
    }

    const double mb = static_cast<double>(size) / 1e6;
    const auto codeSize = static_cast<double>(fs::file_size(code));
    const auto gzSize = static_cast<double>(fs::file_size(gz));
    std::printf("%5.1f MB %s: LZHUF %.1f%% of input, gzip -6 %.1f%%\n", mb, label,
                100.0 * codeSize / static_cast<double>(size),
                100.0 * gzSize / static_cast<double>(size));
    // The ratio is our time over gzip's: 0.50 s against 0.25 s prints 2.00x and meets the goal of
    // 2.5.
    std::printf(
        "  compress  %7.3f s  %6.1f MB/s | gzip -6 %7.3f s  %6.1f MB/s | ratio %5.2fx (goal <= "
        "%.1f: %s)\n",
        compress, mb / compress, gzip, mb / gzip, compress / gzip, kCompressGoal,
        Verdict(compress / gzip <= kCompressGoal));
    std::printf(
        "  expand    %7.3f s  %6.1f MB/s | gzip -d %7.3f s  %6.1f MB/s | ratio %5.2fx (goal <= "
        "%.0f: %s)\n",
        expand, mb / expand, gunzip, mb / gunzip, expand / gunzip, kExpandGoal,
        Verdict(expand / gunzip <= kExpandGoal));
    return 0;
}

// Peak resident memory of this process in MB (the high-water mark of a process's own
// pages starts afresh at exec, unlike the figure that wait4 reports).
double OwnPeakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Skips the six characters of "VmHWM:"; atof then passes over the blanks and stops before
        // the unit, so 20480 kB becomes 20.0.
        if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024.0;  // in kB
    }
    return -1;
}

// Peak resident memory in MB of one conversion, run by this program in a process of its own.
double ConversionPeakMb(const fs::path& from, const fs::path& to, int mode) {
    // The link names the running executable whatever argv[0] or the current folder says. The four
    // arguments after it make the argc of 5 that main tests for.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto output = platform::ProgramOutput(
        {self, "--convert", from.string(), to.string(), std::to_string(mode)});
    double peak = -1;
    // A failed child prints no number, so the scan fails and -1 stands for failure, as it does in
    // OwnPeakMb.
    if (!output || std::sscanf(output->c_str(), "%lf", &peak) != 1) return -1;
    return peak;
}

int RunMemory(const fs::path& dir) {
    constexpr std::size_t kSize = 50'000'000;
    const fs::path plain = dir / "big.txt";
    const fs::path code = dir / "big.lzh";
    {
        std::ofstream out(plain, std::ios::binary);
        // Writes fifty pieces of 1 MB with seeds 0 to 49, so only one piece is held in memory and
        // the pieces differ. The enclosing block closes the stream before the child process reads
        // the file.
        for (std::size_t written = 0, piece = 0; written < kSize; ++piece) {
            const std::string text = MessageText(1'000'000, static_cast<unsigned>(piece));
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            written += text.size();
        }
    }
    const double compress = ConversionPeakMb(plain, code, qim::LZH_MODE_COMPRESS);
    // The expansion writes to this same name, so removing the input first keeps just one plain 50
    // MB file on the disk at a time.
    fs::remove(plain);
    const double expand = ConversionPeakMb(code, plain, 100);
    std::error_code ignored;
    fs::remove(plain, ignored);
    fs::remove(code, ignored);
    if (compress < 0 || expand < 0) {
        std::fprintf(stderr, "the 50 MB conversion failed\n");
        return 1;
    }
    std::printf("50.0 MB file: peak memory compress %.1f MB, expand %.1f MB (goal < %.0f: %s)\n",
                compress, expand, kMemoryGoalMb,
                Verdict(compress < kMemoryGoalMb && expand < kMemoryGoalMb));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The child's side of ConversionPeakMb. It comes before the temporary folder is made, and
    // prints nothing but the peak, because the parent parses this output as one number.
    if (argc == 5 && std::string(argv[1]) == "--convert") {
        if (qim::LzhConvertFile(argv[2], argv[3], std::atoi(argv[4])) != qim::LzhResult::Ok)
            return 1;
        std::printf("%.1f\n", OwnPeakMb());
        return 0;
    }
    std::string pattern = (fs::temp_directory_path() / "qimbench.XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so dir is taken from pattern only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    int failed = 0;
    for (const std::size_t size : {std::size_t{1000000}, std::size_t{10000000}})
        failed += RunOne(dir, "synthetic text", MessageText(size, static_cast<unsigned>(size)));
    const std::string real = MachineText(10000000);
    // A machine with few documents installed may yield too little text; that skips the measurement
    // and does not count as a failure.
    if (real.size() < 1000000)
        std::printf("real text: only %zu bytes of licence and changelog text found; skipped\n",
                    real.size());
    else
        failed += RunOne(dir, "licence and changelog text", real);
    failed += RunMemory(dir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // The exit status reports failed conversions and round trips, not missed goals.
    return failed == 0 ? 0 : 1;
}
