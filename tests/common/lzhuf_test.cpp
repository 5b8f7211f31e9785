#include "common/lzhuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/common/lzhuf_reference.h"
#include "tests/support/temp_dir.h"

namespace qim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::size_t count, std::uint8_t byte) {
    return Bytes(count, byte);
}

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes PseudoRandom(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(generator() >> 24);
    return bytes;
}

Bytes CrLfText() {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "R:000101/0005Z @:WW1AAA.#XX.YY.EU\r\nDe QQ9ZZZ, message line " +
                std::to_string(i * 37 % 101) + "\r\n\r\n";
    }
    return Text(text);
}

Bytes Expanded(const Bytes& code) {
    Bytes out;
    EXPECT_EQ(LzhExpand(code, out), LzhResult::Ok);
    return out;
}

void SetLength(Bytes& code, std::uint32_t length) {
    for (int i = 0; i < 4; ++i) code[i] = static_cast<std::uint8_t>(length >> (8 * i));
}

TEST(Lzhuf, KnownAnswersBothWays) {
    struct Case {
        const char* name;
        Bytes plain;
        Bytes code;
    };
    const std::vector<Case> cases{
        {"empty", {}, {0x00, 0x00, 0x00, 0x00}},
        {"A", Text("A"), {0x01, 0x00, 0x00, 0x00, 0xE6, 0x80}},
        {"0xFF", {0xFF}, {0x01, 0x00, 0x00, 0x00, 0x8B}},
        // One match of 60 against the pre-filled blanks; the replacement on full matches
        // leaves position 1928 in the tree, so the distance field is 59.
        {"60 blanks", Repeat(60, ' '), {0x3C, 0x00, 0x00, 0x00, 0xC5, 0x1D, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LzhCompress(c.plain), c.code);
        EXPECT_EQ(Expanded(c.code), c.plain);
    }
}

TEST(Lzhuf, RoundTripsByteForByte) {
    Bytes allValues(256);
    for (int i = 0; i < 256; ++i) allValues[i] = static_cast<std::uint8_t>(i);
    struct Case {
        const char* name;
        Bytes plain;
    };
    const std::vector<Case> cases{
        {"0x00", {0x00}},
        {"0xFF", {0xFF}},
        {"61 blanks", Repeat(61, ' ')},
        {"1000 x a", Repeat(1000, 'a')},
        {"all 256 byte values", allValues},
        // Mostly literals: about 200000 symbols, past the first rebuild at the 32455th.
        {"200 KB pseudo-random", PseudoRandom(200 * 1024, 1)},
        {"CR LF text", CrLfText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes code = LzhCompress(c.plain);
        ASSERT_GE(code.size(), 4u);
        EXPECT_EQ(code[0] | code[1] << 8 | code[2] << 16 | code[3] << 24, c.plain.size());
        EXPECT_EQ(Expanded(code), c.plain);
    }
}

// An input whose Huffman tree grows 19 levels deep (codes of 17 and 18 bits): nine match lengths
// with frequencies that each outweigh everything below them (a Fibonacci-like chain) over the
// unused symbols, and now and then a literal of an unused byte from the foot of the tree.
// Each word starts with a byte of its own and no two words follow each other twice within
// the window, so every word is one match of exactly its length.
Bytes DeepTreeInput() {
    constexpr int kClasses = 9;
    constexpr std::array<int, kClasses> weight{306, 307, 612, 919, 1531, 2450, 3981, 6431, 10412};
    constexpr std::array<int, kClasses> wordCount{2, 2, 3, 4, 7, 12, 19, 31, 50};
    constexpr int kSymbols = 120000;
    std::mt19937 generator(11);
    std::vector<Bytes> words;
    std::vector<std::size_t> lastUse;
    std::array<std::vector<int>, kClasses> classWords;
    for (int c = 0; c < kClasses; ++c) {
        for (int w = 0; w < wordCount[c]; ++w) {
            Bytes word{static_cast<std::uint8_t>(words.size())};
            while (word.size() < static_cast<std::size_t>(11 - c))
                word.push_back(static_cast<std::uint8_t>(150 + generator() % 40));
            classWords[c].push_back(static_cast<int>(words.size()));
            words.push_back(word);
            lastUse.push_back(0);
        }
    }
    const int total = std::accumulate(weight.begin(), weight.end(), 0);
    std::array<int, kClasses> credit{};
    std::vector<std::size_t> pairUse(256 * 256, 0);
    Bytes out;
    int previous = 255;
    int rare = 0;
    for (int s = 0; s < kSymbols; ++s) {
        if (s % 500 == 499) {
            out.push_back(static_cast<std::uint8_t>(190 + rare++ % 66));
            previous = 255;
            continue;
        }
        int pick = 0;
        for (int c = 0; c < kClasses; ++c) {
            credit[c] += weight[c];
            if (credit[c] > credit[pick]) pick = c;
        }
        credit[pick] -= total;
        int chosen = classWords[pick][0];
        std::size_t oldest = std::numeric_limits<std::size_t>::max();
        for (int w : classWords[pick]) {
            const std::size_t pair = pairUse[previous * 256 + w];
            if ((pair == 0 || out.size() - pair > 2200) && lastUse[w] < oldest) {
                chosen = w;
                oldest = lastUse[w];
            }
        }
        pairUse[previous * 256 + chosen] = out.size();
        lastUse[chosen] = out.size();
        previous = chosen;
        out.insert(out.end(), words[chosen].begin(), words[chosen].end());
    }
    return out;
}

TEST(Lzhuf, CodesDeeperThan16BitsRoundTrip) {
    // A 16-bit code register drops the bits below the 16th and the expander loses step.
    const Bytes plain = DeepTreeInput();
    EXPECT_EQ(Expanded(LzhCompress(plain)), plain);
}

// Random bytes over the first `letters` of a small alphabet: the fewer letters, the longer
// the matches and the deeper the trees.
Bytes FewLetters(std::size_t count, unsigned letters, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>('a' + generator() % letters);
    return bytes;
}

// Lines that share long beginnings and part at a random point, as quoted mail and log
// lines do: strings that agree far beyond their first bytes, in both orders.
Bytes LongSharedPrefixes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    const std::array<std::string, 3> stems{
        "R:261226/2338Z @:WW1AAA.#XX.YY.EU [Station QQ9ZZZ] $:", "Subject: re: re: weekly net ",
        "                                        "};
    std::string text;
    while (text.size() < count) {
        const std::string& stem = stems[generator() % stems.size()];
        text.append(stem, 0, generator() % (stem.size() + 1));
        text += static_cast<char>('0' + generator() % 10);
        text += generator() % 4 == 0 ? "\r\n" : " ";
    }
    text.resize(count);
    return Text(text);
}

Bytes Periodic(std::size_t count, std::size_t period, unsigned seed) {
    const Bytes unit = PseudoRandom(period, seed);
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = unit[i % period];
    return bytes;
}

TEST(Lzhuf, CodeIsTheSameAsTheReferenceEncoders) {
    struct Case {
        std::string name;
        Bytes plain;
    };
    std::vector<Case> cases;
    // Every short length, so the ends of the input meet the look-ahead in every way.
    for (std::size_t n = 1; n <= 130; ++n)
        cases.push_back(
            {"2 letters, " + std::to_string(n), FewLetters(n, 2, static_cast<unsigned>(n))});
    for (const std::size_t n : {2047, 2048, 2049, 4096 + 61, 20000}) {
        for (const unsigned letters : {1u, 2u, 3u, 4u, 16u, 60u}) {
            cases.push_back({std::to_string(letters) + " letters, " + std::to_string(n),
                             FewLetters(n, letters, letters * 7 + static_cast<unsigned>(n))});
        }
    }
    for (const std::size_t period : {1, 7, 59, 60, 61, 130, 2047, 2049})
        cases.push_back({"period " + std::to_string(period), Periodic(12000, period, 3)});
    cases.push_back({"shared prefixes", LongSharedPrefixes(100000, 5)});
    cases.push_back({"CR LF text", CrLfText()});
    cases.push_back({"pseudo-random, past the first rebuild", PseudoRandom(40000, 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LzhCompress(c.plain), reference::LzhCompress(c.plain));
    }
}

TEST(Lzhuf, LengthBeyondWhatTheCodeCanHoldIsRefused) {
    Bytes code = LzhCompress(Text("Hello"));
    const std::uint32_t bound = static_cast<std::uint32_t>((code.size() - 4) * 48 + 60);
    Bytes out{1, 2, 3};
    SetLength(code, 0xFFFFFFFF);
    EXPECT_EQ(LzhExpand(code, out), LzhResult::LengthDamaged);
    EXPECT_TRUE(out.empty());
    SetLength(code, bound + 1);
    EXPECT_EQ(LzhExpand(code, out), LzhResult::LengthDamaged);
    SetLength(code, bound);
    EXPECT_EQ(LzhExpand(code, out), LzhResult::Ok);
    EXPECT_EQ(out.size(), bound);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), Text("Hello"));
}

TEST(Lzhuf, MatchCopyStopsAtDeclaredLength) {
    // 'a', then matches of 60: the declared 100 ends inside the second match.
    Bytes code = LzhCompress(Repeat(1000, 'a'));
    SetLength(code, 100);
    EXPECT_EQ(Expanded(code), Repeat(100, 'a'));
}

TEST(Lzhuf, TruncatedCodeIsCompletedFromZeroBits) {
    const Bytes plain = CrLfText();
    const Bytes code = LzhCompress(plain);
    const Bytes truncated(code.begin(),
                          code.begin() + static_cast<std::ptrdiff_t>(code.size() / 2));
    Bytes zeroFilled = truncated;
    zeroFilled.resize(code.size() * 2, 0);

    const Bytes out = Expanded(truncated);
    ASSERT_EQ(out.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 1000, out.begin()));
    EXPECT_EQ(out, Expanded(zeroFilled));

    Bytes none;
    EXPECT_EQ(LzhExpand(Bytes{0x05, 0x00}, none), LzhResult::ReadFailed);
    EXPECT_TRUE(none.empty());
}

TEST(Lzhuf, DamagedCodeNeverLeavesItsBuffer) {
    // Garbage decodes to garbage of the declared length, whatever distances it names.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Bytes code = PseudoRandom(300, seed);
        SetLength(code, 4000 + seed * 97);
        EXPECT_EQ(Expanded(code).size(), 4000 + seed * 97);
    }
}

void WriteFile(const std::string& path, const Bytes& data) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LzhufFile, ConvertsBothWaysThroughDosPaths) {
    test::TempDir dir;
    fs::create_directory("bbs");
    const Bytes plain = CrLfText();
    WriteFile("bbs/12.TMP", plain);

    ASSERT_EQ(LzhConvertFile("BBS\\12.tmp", "BBS\\12.lzh", LZH_MODE_COMPRESS), LzhResult::Ok);
    EXPECT_EQ(ReadFile("bbs/12.LZH"), LzhCompress(plain));
    ASSERT_EQ(LzhConvertFile("bbs\\12.LZH", "bbs\\12.MSG", 100), LzhResult::Ok);
    EXPECT_EQ(ReadFile("bbs/12.MSG"), plain);

    WriteFile("empty", {});
    ASSERT_EQ(LzhConvertFile("EMPTY", "empty.lzh", LZH_MODE_COMPRESS), LzhResult::Ok);
    EXPECT_EQ(ReadFile("EMPTY.LZH"), (Bytes{0, 0, 0, 0}));
    ASSERT_EQ(LzhConvertFile("empty.lzh", "empty.out", 0), LzhResult::Ok);
    EXPECT_TRUE(fs::exists("EMPTY.OUT"));
    EXPECT_EQ(fs::file_size("EMPTY.OUT"), 0u);
}

// Larger than the codec's file chunks, so every chunk edge is crossed more than once.
Bytes ManyChunks() {
    Bytes plain = LongSharedPrefixes(300000, 9);
    const Bytes noise = PseudoRandom(50000, 4);
    plain.insert(plain.begin() + 100000, noise.begin(), noise.end());
    return plain;
}

TEST(LzhufFile, StreamsWhatTheCodecMakesInMemory) {
    test::TempDir dir;
    const Bytes plain = ManyChunks();
    const Bytes code = LzhCompress(plain);
    WriteFile("big.txt", plain);

    ASSERT_EQ(LzhConvertFile("BIG.TXT", "big.lzh", LZH_MODE_COMPRESS), LzhResult::Ok);
    EXPECT_EQ(ReadFile("BIG.LZH"), code);
    ASSERT_EQ(LzhConvertFile("big.lzh", "big.out", 100), LzhResult::Ok);
    EXPECT_EQ(ReadFile("BIG.OUT"), plain);

    // Declared longer than the code: the file is completed from zero bits, as in memory.
    Bytes truncated(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(code.size() / 3));
    WriteFile("short.lzh", truncated);
    Bytes expected;
    ASSERT_EQ(LzhExpand(truncated, expected), LzhResult::Ok);
    ASSERT_EQ(LzhConvertFile("short.lzh", "short.out", 100), LzhResult::Ok);
    EXPECT_EQ(ReadFile("SHORT.OUT"), expected);
}

TEST(LzhufFile, ConvertsAFileOntoItself) {
    test::TempDir dir;
    const Bytes plain = ManyChunks();
    WriteFile("msg.txt", plain);
    fs::permissions("msg.txt", fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);

    // Another spelling of the same file.
    ASSERT_EQ(LzhConvertFile("msg.txt", "MSG.TXT", LZH_MODE_COMPRESS), LzhResult::Ok);
    EXPECT_EQ(ReadFile("msg.txt"), LzhCompress(plain));
    ASSERT_EQ(LzhConvertFile("msg.txt", "msg.txt", 100), LzhResult::Ok);
    EXPECT_EQ(ReadFile("msg.txt"), plain);

    // Nothing left beside it, and the file keeps its access rights.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::status("msg.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(LzhufFile, FailuresAreReported) {
    test::TempDir dir;
    WriteFile("plain", Text("some text"));
    Bytes damaged = LzhCompress(Text("some text"));
    SetLength(damaged, 1u << 30);
    WriteFile("damaged", damaged);
    WriteFile("short", {0x09, 0x00, 0x00});
    fs::create_directory("folder");

    struct Case {
        const char* name;
        const char* source;
        const char* destination;
        int mode;
        LzhResult result;
    };
    const std::vector<Case> cases{
        {"missing source", "nothing", "out1", LZH_MODE_COMPRESS, LzhResult::SourceNotOpened},
        {"missing folder", "plain", "no\\where\\out2", LZH_MODE_COMPRESS,
         LzhResult::DestinationNotCreated},
        {"source is a folder", "folder", "out3", LZH_MODE_COMPRESS, LzhResult::ReadFailed},
        {"damaged length", "damaged", "out4", 100, LzhResult::LengthDamaged},
        {"no length prefix", "short", "out5", 100, LzhResult::ReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LzhConvertFile(c.source, c.destination, c.mode), c.result);
    }
    // A source that cannot be read leaves the destination alone; a damaged code leaves
    // it empty.
    EXPECT_FALSE(fs::exists("OUT1"));
    EXPECT_FALSE(fs::exists("NO"));
    EXPECT_FALSE(fs::exists("OUT3"));
    EXPECT_EQ(fs::file_size("OUT4"), 0u);
    EXPECT_EQ(fs::file_size("OUT5"), 0u);

    if (fs::exists("/dev/full")) {
        EXPECT_EQ(LzhConvertFile("plain", "/dev/full", LZH_MODE_COMPRESS), LzhResult::WriteFailed);
    }
}

}  // namespace
}  // namespace qim
