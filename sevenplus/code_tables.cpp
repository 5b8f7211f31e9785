// The 7PLUS alphabet, its CRC and the layout of the lines.
#include <array>
#include <cstring>
#include <vector>

#include "sevenplus/converter_window.h"

namespace qim {
namespace {

// The byte values of the alphabet, as runs of consecutive characters.
struct CodeRun {
    int first;
    int last;
};
// The runs hold 9 + 84 + 17 + 1 + 105 = 216 characters, the base of the number system. A
// character's digit is its place in this sequence, so 33 is digit 0 and 43 is digit 9. Changing a
// run shifts the digits after it and breaks the tables built from it.
constexpr CodeRun kCodeRuns[] = {{33, 41}, {43, 126}, {128, 144}, {146, 146}, {148, 252}};

// The two characters of every number below 216 * 216, low digit first, so that a group
// of four digits costs one division. The alphabet never changes, so one table serves.
const std::vector<std::array<char, 2>>& DigitPairs() {
    static const std::vector<std::array<char, 2>> pairs = [] {
        std::vector<char> code;
        for (const CodeRun& run : kCodeRuns)
            for (int c = run.first; c <= run.last; ++c) code.push_back(static_cast<char>(c));
        std::vector<std::array<char, 2>> table(216 * 216);
        // For example, 1000 = 136 + 4 * 216, so its entry holds the characters of digits 136 and
        // 4, the bytes 173 and 37.
        for (std::size_t v = 0; v < table.size(); ++v) table[v] = {code[v % 216], code[v / 216]};
        return table;
    }();
    return pairs;
}

}  // namespace

// Fills the byte table for polynomial 0x1021, highest bit first, then the look-ahead tables of
// CrcBlock and EncodeDataLine. Entry 1 starts as 0x0100, reaches 0x8000 after seven shifts and
// becomes 0x1021 with the eighth; the cast drops the bits that moved past bit 15.
void TConverterWindow::BuildCrcTable() {
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        CrcTable[i] = static_cast<std::uint16_t>(crc);
    }
    auto ahead = [this](std::uint16_t reg, int steps) {
        for (int i = 0; i < steps; ++i) reg = CrcStep(reg, 0);
        return reg;
    };
    for (unsigned x = 0; x < 256; ++x) {
        for (int j = 0; j < 4; ++j) {
            // Index j stands for 2 * (j + 1) zero bytes, so j = 3 moves a register on by eight.
            // The CRC is linear over XOR, so the high and the low byte can be looked up apart and
            // combined, which needs two tables of 256 instead of one of 65536.
            aheadHigh_[static_cast<std::size_t>(j)][x] =
                ahead(static_cast<std::uint16_t>(x << 8), 2 * (j + 1));
            aheadLow_[static_cast<std::size_t>(j)][x] =
                ahead(static_cast<std::uint16_t>(x), 2 * (j + 1));
        }
        ahead64High_[x] = ahead(static_cast<std::uint16_t>(x << 8), 64);
        ahead64Low_[x] = ahead(static_cast<std::uint16_t>(x), 64);
    }
}

std::uint16_t TConverterWindow::CrcBlock(const std::uint8_t* p, std::size_t count,
                                         std::uint16_t reg) const {
    // Eight steps at once: the register moved on by eight zero bytes, each pair of input
    // bytes moved on by the steps that follow it, and the last pair as it is.
    for (; count >= 8; count -= 8, p += 8) {
        reg = static_cast<std::uint16_t>(
            aheadHigh_[3][reg >> 8] ^ aheadLow_[3][reg & 0xFF] ^ aheadHigh_[2][p[0]] ^
            aheadLow_[2][p[1]] ^ aheadHigh_[1][p[2]] ^ aheadLow_[1][p[3]] ^ aheadHigh_[0][p[4]] ^
            aheadLow_[0][p[5]] ^ ((p[6] << 8) | p[7]));
    }
    // The up to seven bytes left over go one at a time and give the same register as the block
    // step would.
    for (; count > 0; --count) reg = CrcStep(reg, *p++);
    return reg;
}

void TConverterWindow::BuildDecodeTable() {
    // Real digits end at 215, so 255 marks a byte outside the alphabet and cannot be mistaken for
    // one.
    DecodeTable.fill(255);
    int digit = 0;
    for (const CodeRun& run : kCodeRuns)
        for (int c = run.first; c <= run.last; ++c)
            DecodeTable[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(digit++);
}

void TConverterWindow::BuildCodeTable() {
    std::size_t digit = 0;
    for (const CodeRun& run : kCodeRuns)
        for (int c = run.first; c <= run.last; ++c)
            CodeTable[digit++] = static_cast<std::uint8_t>(c);
}

unsigned TConverterWindow::GetLineCheck(unsigned& crc14, unsigned& lineNumber,
                                        std::string_view line) const {
    const std::uint32_t v = Digit(line, 64) + 216 * Digit(line, 65) + 46656 * Digit(line, 66);
    crc14 = v & 0x3FFF;
    lineNumber = v >> 14;
    return crc14;
}

unsigned TConverterWindow::GetLineCrc(unsigned& crc15, std::string_view line) const {
    // Two digits reach 46656, which has room for 15 bits but not for 16. That is why the writers
    // mask this CRC with 0x7FFF.
    crc15 = Digit(line, 67) + 216 * Digit(line, 68);
    return crc15;
}

// The line must already hold its first 67 characters, check characters included, because they are
// read before the resize.
void TConverterWindow::AddLineCrc(std::string& line) const {
    std::uint16_t reg = 0;
    for (int i = 66; i >= 0; --i)
        reg = CrcStep(reg, static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]));
    const unsigned value = reg & 0x7FFF;
    line.resize(kLineChars);
    line[67] = static_cast<char>(CodeTable[value % 216]);
    line[68] = static_cast<char>(CodeTable[value / 216]);
}

// Finds the two-byte mark and takes the CRC, modulo 216, over everything up to and including the
// two characters after it. With `set` the check character is written and its digit returned;
// otherwise the result is 1 for a match and 0 for none. When setting, 0 can mean a missing or
// cut-off mark as well as digit 0.
int TConverterWindow::HeaderCheckChar(std::string& line, int set) const {
    const std::size_t mark = line.find("\xB0\xB1");
    if (mark == std::string::npos) return 0;
    const std::size_t n = mark + 4;
    if (n > line.size() || (set == 0 && n >= line.size())) return 0;
    const unsigned c = Crc(std::string_view(line).substr(0, n)) % 216;
    if (set) {
        // Only makes room when the line ends right before the check character; the blank is
        // overwritten at once.
        if (n == line.size()) line.push_back(' ');
        line[n] = static_cast<char>(CodeTable[c]);
        return static_cast<int>(c);
    }
    // A foreign byte decodes to 255 and so never equals a remainder below 216.
    return DecodeTable[static_cast<std::uint8_t>(line[n])] == c ? 1 : 0;
}

int TConverterWindow::HeaderCheckOk(std::string_view line) const {
    // HeaderCheckChar wants a string it may change, so the view is copied, though checking changes
    // nothing.
    std::string copy(line);
    return HeaderCheckChar(copy, 0);
}

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

}  // namespace

// Turns 62 bytes into 69 characters. Each half of 31 bytes is 248 bits, cut into eight groups of
// 31 bits. A group takes four digits, since 216^4 = 2176782336 is just above 2^31 = 2147483648.
// `bytes` must have 62 readable bytes, so a short last block has to be padded, and `out` needs
// room for 69.
void TConverterWindow::EncodeDataLine(const std::uint8_t* bytes, unsigned lineNumber,
                                      char* out) const {
    for (int half = 0; half < 2; ++half) {
        const std::uint8_t* b = bytes + 31 * half;
        char* o = out + 32 * half;
        std::uint32_t w[7];
        for (int k = 0; k < 7; ++k) w[k] = BigEndian32(b + 4 * k);
        // The half ends after 31 bytes, so the last word takes only three; a fourth would lie
        // beyond the block in the second half.
        const std::uint32_t w7 = (std::uint32_t{b[28]} << 16) | (std::uint32_t{b[29]} << 8) | b[30];
        // Each group borrows the bits the word before it left over, one more every time. If w[0]
        // is 1, g[0] is 0 and that single bit becomes bit 30 of g[1].
        const std::uint32_t g[8] = {
            w[0] >> 1,
            (w[1] >> 2) | ((w[0] & 0x01) << 30),
            (w[2] >> 3) | ((w[1] & 0x03) << 29),
            (w[3] >> 4) | ((w[2] & 0x07) << 28),
            (w[4] >> 5) | ((w[3] & 0x0F) << 27),
            (w[5] >> 6) | ((w[4] & 0x1F) << 26),
            (w[6] >> 7) | ((w[5] & 0x3F) << 25),
            ((w[6] & 0x7F) << 24) | w7,
        };
        const std::vector<std::array<char, 2>>& pairs = DigitPairs();
        for (int k = 0; k < 8; ++k) {
            // A group is below 2^31, so its upper pair of digits is below 216 * 216 too.
            const std::uint32_t high = g[k] / (216 * 216);
            const std::uint32_t low = g[k] - high * (216 * 216);
            std::memcpy(o + 4 * k, pairs[low].data(), 2);
            std::memcpy(o + 4 * k + 2, pairs[high].data(), 2);
        }
    }
    // The LineCrc runs from position 66 back to 0. Its part over positions 63 to 0 does
    // not depend on the LineCheck, so it is taken beside the LineCheck's CRC and the
    // three check characters are put in front of it afterwards.
    const auto* coded = reinterpret_cast<const std::uint8_t*>(out);
    std::uint8_t backwards[64];
    for (int k = 0; k < 8; ++k) {
        std::uint64_t word;
        // The first word copied is positions 56 to 63, and the swap puts position 63 first.
        // CrcBlock can then run forwards over what is a backwards CRC.
        std::memcpy(&word, coded + 56 - 8 * k, 8);
        word = __builtin_bswap64(word);
        std::memcpy(backwards + 8 * k, &word, 8);
    }
    const std::uint16_t forward = CrcBlock(coded, 64, 0);
    const std::uint16_t tail = CrcBlock(backwards, 64, 0);
    std::uint32_t check = ((lineNumber & 0x1FF) << 14) | (forward & 0x3FFF);
    out[64] = static_cast<char>(CodeTable[check % 216]);
    check /= 216;
    out[65] = static_cast<char>(CodeTable[check % 216]);
    out[66] = static_cast<char>(CodeTable[check / 216]);
    std::uint16_t head = CrcStep(0, coded[66]);
    head = CrcStep(head, coded[65]);
    head = CrcStep(head, coded[64]);
    // `head` is the register after positions 66, 65 and 64. Moving it on by 64 zero bytes and
    // adding `tail` by XOR gives what one run over all 67 characters would, as AddLineCrc does it.
    const unsigned crc15 = (ahead64High_[head >> 8] ^ ahead64Low_[head & 0xFF] ^ tail) & 0x7FFF;
    out[67] = static_cast<char>(CodeTable[crc15 % 216]);
    out[68] = static_cast<char>(CodeTable[crc15 / 216]);
}

// The reverse of EncodeDataLine's packing; it writes 62 bytes to `out` whatever the line holds.
// Damaged characters give wrong bytes and no error, so DataLineGood has to be asked separately.
void TConverterWindow::DecodeDataBytes(std::string_view line, std::uint8_t* out) const {
    // Characters the line lacks read as digit 255, like damaged ones.
    std::uint8_t padded[64];
    const std::uint8_t* c = reinterpret_cast<const std::uint8_t*>(line.data());
    if (line.size() < 64) {
        std::memset(padded, 0xFF, sizeof padded);
        std::memcpy(padded, line.data(), line.size());
        c = padded;
    }
    for (int half = 0; half < 2; ++half) {
        std::uint32_t g[8];
        for (int k = 0; k < 8; ++k) {
            const int at = 32 * half + 4 * k;
            // Even four digits of 255 make 2581765095, which fits 32 bits, so a damaged group does
            // not wrap around.
            g[k] = ((std::uint32_t{DecodeTable[c[at + 3]]} * 216 + DecodeTable[c[at + 2]]) * 216 +
                    DecodeTable[c[at + 1]]) *
                       216 +
                   DecodeTable[c[at]];
        }
        const std::uint32_t w[8] = {
            (g[0] << 1) | (g[1] >> 30), (g[1] << 2) | (g[2] >> 29),
            (g[2] << 3) | (g[3] >> 28), (g[3] << 4) | (g[4] >> 27),
            (g[4] << 5) | (g[5] >> 26), (g[5] << 6) | (g[6] >> 25),
            (g[6] << 7) | (g[7] >> 24), g[7] << 8,
        };
        std::uint8_t* o = out + 31 * half;
        for (int k = 0; k < 8; ++k) {
            // The eighth word carries 24 bits in its upper three bytes; its lowest byte is just
            // the shift's zeros.
            const int bytes = k < 7 ? 4 : 3;
            for (int j = 0; j < bytes; ++j)
                o[4 * k + j] = static_cast<std::uint8_t>(w[k] >> (24 - 8 * j));
        }
    }
}

bool TConverterWindow::DataLineGood(std::string_view line) const {
    // 64 data characters and the three of the LineCheck are needed. The LineCrc at 67 and 68 is
    // not looked at, so a line cut off there can still be good.
    if (line.size() < 67) return false;
    unsigned crc14 = 0, number = 0;
    GetLineCheck(crc14, number, line);
    return (Crc(line.substr(0, 64)) & 0x3FFF) == crc14;
}

std::uint32_t METAINDEX::CountMissing() const {
    std::uint32_t count = 0;
    for (std::uint16_t word : Missing)
        count += static_cast<std::uint32_t>(__builtin_popcount(word));
    return count;
}

}  // namespace qim
