#include "common/lzhuf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "common/record_bytes.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

constexpr int kNodes = 2 * LZH_SYMBOLS - 1;  // 627; a leaf's son is symbol + kNodes
constexpr int kRoot = kNodes - 1;
constexpr int kNil = LZH_RING_SIZE;
constexpr int kRingMask = LZH_RING_SIZE - 1;
constexpr int kStart = LZH_RING_SIZE - LZH_MAX_MATCH;  // 1988: first ring position of data
constexpr int kRingBytes = LZH_RING_SIZE + LZH_MAX_MATCH - 1;
// Slack behind the mirrored tail so the match compare can load 8 bytes past position 59.
constexpr int kRingSlack = 8;
constexpr int kTreeSlots = LZH_RING_SIZE + 1 + 256;  // positions, nil, one root per byte
constexpr int kLengthBytes = 4;

// Upper six bits of a match distance: a fixed prefix code, left-aligned in 8 bits.
struct HighTables {
    std::array<std::uint8_t, 64> code{};
    std::array<std::uint8_t, 64> codeLen{};
    std::array<std::uint8_t, 256> decode{};
    std::array<std::uint8_t, 256> decodeLen{};
};

constexpr HighTables MakeHighTables() {
    HighTables t;
    unsigned next = 0;
    for (unsigned v = 0; v < 64; ++v) {
        const unsigned len = v < 1 ? 3 : v < 4 ? 4 : v < 12 ? 5 : v < 24 ? 6 : v < 48 ? 7 : 8;
        t.code[v] = static_cast<std::uint8_t>(next);
        t.codeLen[v] = static_cast<std::uint8_t>(len);
        for (unsigned b = next; b < next + (1u << (8 - len)); ++b) {
            t.decode[b] = static_cast<std::uint8_t>(v);
            t.decodeLen[b] = static_cast<std::uint8_t>(len);
        }
        next += 1u << (8 - len);
    }
    return t;
}

constexpr HighTables kHigh = MakeHighTables();
constexpr const auto& LzhHighCode = kHigh.code;
constexpr const auto& LzhHighCodeLen = kHigh.codeLen;
constexpr const auto& LzhHighDecode = kHigh.decode;
constexpr const auto& LzhHighDecodeLen = kHigh.decodeLen;
static_assert(LzhHighCode[1] == 0x20 && LzhHighCode[4] == 0x50 && LzhHighCode[12] == 0x90 &&
              LzhHighCode[63] == 0xFF);
static_assert(LzhHighDecode[0xFF] == 63 && LzhHighDecodeLen[0x1F] == 3);

// Adaptive Huffman model. Nodes are kept in ascending frequency order (the sibling
// property), so the tree stays a Huffman tree and its depth is bounded by the frequency
// ceiling: about 22 levels, well within the 64-bit code register of the writer.
struct LzhModel {
    std::array<std::uint16_t, kNodes + 1> freq;  // last entry: sentinel 0xFFFF
    std::array<std::int16_t, kNodes> son;
    std::array<std::int16_t, kNodes + LZH_SYMBOLS> parent;

    void LzhInitModel() {
        for (int s = 0; s < LZH_SYMBOLS; ++s) {
            freq[s] = 1;
            son[s] = static_cast<std::int16_t>(s + kNodes);
            parent[s + kNodes] = static_cast<std::int16_t>(s);
        }
        for (int i = 0, j = LZH_SYMBOLS; j <= kRoot; i += 2, ++j) {
            freq[j] = static_cast<std::uint16_t>(freq[i] + freq[i + 1]);
            son[j] = static_cast<std::int16_t>(i);
            parent[i] = parent[i + 1] = static_cast<std::int16_t>(j);
        }
        freq[kNodes] = 0xFFFF;
        parent[kRoot] = 0;
    }

    void LzhRebuildModel() {
        int j = 0;
        for (int i = 0; i < kNodes; ++i) {
            if (son[i] >= kNodes) {
                freq[j] = static_cast<std::uint16_t>((freq[i] + 1) / 2);
                son[j] = son[i];
                ++j;
            }
        }
        for (int i = 0, j = LZH_SYMBOLS; j < kNodes; i += 2, ++j) {
            const unsigned f = freq[i] + freq[i + 1];
            int k = j - 1;
            while (f < freq[k]) --k;
            ++k;
            std::memmove(&freq[k + 1], &freq[k], (j - k) * sizeof freq[0]);
            freq[k] = static_cast<std::uint16_t>(f);
            std::memmove(&son[k + 1], &son[k], (j - k) * sizeof son[0]);
            son[k] = static_cast<std::int16_t>(i);
        }
        for (int i = 0; i < kNodes; ++i) {
            const int k = son[i];
            parent[k] = static_cast<std::int16_t>(i);
            if (k < kNodes) parent[k + 1] = static_cast<std::int16_t>(i);
        }
    }

    void LzhUpdateModel(int symbol) {
        if (freq[kRoot] == LZH_MAX_FREQ) LzhRebuildModel();
        int c = parent[symbol + kNodes];
        do {
            const unsigned k = ++freq[c];
            if (k > freq[c + 1]) {
                int l = c + 1;
                while (k > freq[l + 1]) ++l;
                freq[c] = freq[l];
                freq[l] = static_cast<std::uint16_t>(k);
                const int i = son[c];
                parent[i] = static_cast<std::int16_t>(l);
                if (i < kNodes) parent[i + 1] = static_cast<std::int16_t>(l);
                const int j = son[l];
                son[l] = static_cast<std::int16_t>(i);
                parent[j] = static_cast<std::int16_t>(c);
                if (j < kNodes) parent[j + 1] = static_cast<std::int16_t>(c);
                son[c] = static_cast<std::int16_t>(j);
                c = l;
            }
            c = parent[c];
        } while (c != 0);
    }
};

// Bits MSB first into a byte vector; the tail byte is padded with zero bits.
class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // The low `n` bits of `bits`, n <= 32.
    void LzhWriteBits(int n, std::uint32_t bits) {
        acc_ = (acc_ << n) | bits;
        count_ += n;
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(acc_ >> count_));
        }
    }

    void LzhFlushBits() {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - count_)));
        count_ = 0;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;  // only the low `count_` bits are pending
    int count_ = 0;
};

// Bits MSB first from a byte span; past the end it reads zero bits.
class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> in) : p_(in.data()), end_(p_ + in.size()) {}

    int LzhReadBit() {
        if (count_ == 0) Refill();
        const int bit = static_cast<int>(buf_ >> 63);
        buf_ <<= 1;
        --count_;
        return bit;
    }

    int LzhReadOctet() { return ReadBits(8); }

    // n <= 32
    int ReadBits(int n) {
        if (count_ < n) Refill();
        const int bits = static_cast<int>(buf_ >> (64 - n));
        buf_ <<= n;
        count_ -= n;
        return bits;
    }

  private:
    void Refill() {
        while (count_ <= 56) {
            const std::uint64_t byte = p_ < end_ ? *p_++ : 0;
            buf_ |= byte << (56 - count_);
            count_ += 8;
        }
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint64_t buf_ = 0;  // left-aligned
    int count_ = 0;
};

// The binary match trees over the ring, one per first byte.
struct LzhMatcher {
    std::array<std::uint8_t, kRingBytes + kRingSlack> ring;
    std::array<std::uint16_t, kTreeSlots> left;
    std::array<std::uint16_t, kTreeSlots> right;
    std::array<std::uint16_t, kTreeSlots> up;
    int LzhMatchLength = 0;
    int LzhMatchPos = 0;

    void LzhResetMatchTree() {
        left.fill(kNil);
        right.fill(kNil);
        up.fill(kNil);
    }

    // Equal bytes of the strings at a and b counted from the first (known equal), at most
    // LZH_MAX_MATCH; `cmp` gets the sign of a's byte minus b's at the first difference.
    static int CommonLength(const std::uint8_t* a, const std::uint8_t* b, int& cmp) {
        for (int i = 1; i < LZH_MAX_MATCH; i += 8) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (const std::uint64_t diff = x ^ y; diff != 0) {
                const int at =
                    i + (std::endian::native == std::endian::little ? std::countr_zero(diff) / 8
                                                                    : std::countl_zero(diff) / 8);
                if (at >= LZH_MAX_MATCH) break;
                cmp = a[at] < b[at] ? -1 : 1;
                return at;
            }
        }
        cmp = 0;
        return LZH_MAX_MATCH;
    }

    void LzhInsertMatch(int r) {
        const std::uint8_t* key = &ring[r];
        int p = kNil + 1 + key[0];
        int cmp = 1;
        left[r] = right[r] = kNil;
        LzhMatchLength = 0;
        for (;;) {
            std::uint16_t& child = cmp >= 0 ? right[p] : left[p];
            if (child == kNil) {
                child = static_cast<std::uint16_t>(r);
                up[r] = static_cast<std::uint16_t>(p);
                return;
            }
            p = child;
            const int i = CommonLength(key, &ring[p], cmp);
            if (i > LZH_THRESHOLD) {
                const int distance = ((r - p) & kRingMask) - 1;
                if (i > LzhMatchLength) {
                    LzhMatchPos = distance;
                    LzhMatchLength = i;
                    if (i >= LZH_MAX_MATCH) break;
                } else if (i == LzhMatchLength && distance < LzhMatchPos) {
                    LzhMatchPos = distance;
                }
            }
        }
        // A full match: r takes p's place, p leaves the tree.
        up[r] = up[p];
        left[r] = left[p];
        right[r] = right[p];
        up[left[p]] = static_cast<std::uint16_t>(r);
        up[right[p]] = static_cast<std::uint16_t>(r);
        if (right[up[p]] == p)
            right[up[p]] = static_cast<std::uint16_t>(r);
        else
            left[up[p]] = static_cast<std::uint16_t>(r);
        up[p] = kNil;
    }

    void LzhRemoveMatch(int p) {
        if (up[p] == kNil) return;
        int q;
        if (right[p] == kNil) {
            q = left[p];
        } else if (left[p] == kNil) {
            q = right[p];
        } else {
            q = left[p];
            if (right[q] != kNil) {
                do {
                    q = right[q];
                } while (right[q] != kNil);
                right[up[q]] = left[q];
                up[left[q]] = up[q];
                left[q] = left[p];
                up[left[p]] = static_cast<std::uint16_t>(q);
            }
            right[q] = right[p];
            up[right[p]] = static_cast<std::uint16_t>(q);
        }
        up[q] = up[p];
        if (right[up[p]] == p)
            right[up[p]] = static_cast<std::uint16_t>(q);
        else
            left[up[p]] = static_cast<std::uint16_t>(q);
        up[p] = kNil;
    }
};

struct LzhCompressor {
    LzhModel model;
    LzhMatcher match;

    void LzhWriteSymbol(BitWriter& bits, int symbol) {
        // Collected from the leaf upwards, so the root's bit ends on top. A 16-bit register
        // would drop the leaf end of codes deeper than 16; 64 bits hold any depth the model
        // can reach. Written in pieces of at most 16 bits.
        std::uint64_t code = 0;
        int depth = 0;
        int k = model.parent[symbol + kNodes];
        do {
            code = (code >> 1) | (static_cast<std::uint64_t>(k & 1) << 63);
            ++depth;
            k = model.parent[k];
        } while (k != kRoot);
        while (depth > 0) {
            const int piece = std::min(depth, 16);
            bits.LzhWriteBits(piece, static_cast<std::uint32_t>(code >> (64 - piece)));
            code <<= piece;
            depth -= piece;
        }
        model.LzhUpdateModel(symbol);
    }

    static void LzhWriteOffset(BitWriter& bits, int distance) {
        const int high = distance >> 6;
        const int len = LzhHighCodeLen[high];
        bits.LzhWriteBits(len + 6,
                          (static_cast<std::uint32_t>(LzhHighCode[high] >> (8 - len)) << 6) |
                              static_cast<std::uint32_t>(distance & 0x3F));
    }

    void Run(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out) {
        model.LzhInitModel();
        match.LzhResetMatchTree();
        match.ring.fill(0);
        std::fill_n(match.ring.begin(), kStart, ' ');

        std::size_t in = 0;
        int len = 0;
        while (len < LZH_MAX_MATCH && in < source.size()) match.ring[kStart + len++] = source[in++];
        for (int i = 1; i <= LZH_MAX_MATCH; ++i) match.LzhInsertMatch(kStart - i);
        match.LzhInsertMatch(kStart);

        BitWriter bits(out);
        int s = 0;
        int r = kStart;
        do {
            int matched = std::min(match.LzhMatchLength, len);
            if (matched <= LZH_THRESHOLD) {
                matched = 1;
                LzhWriteSymbol(bits, match.ring[r]);
            } else {
                LzhWriteSymbol(bits, matched + 255 - LZH_THRESHOLD);
                LzhWriteOffset(bits, match.LzhMatchPos);
            }
            int i = 0;
            for (; i < matched && in < source.size(); ++i) {
                match.LzhRemoveMatch(s);
                const std::uint8_t c = source[in++];
                match.ring[s] = c;
                if (s < LZH_MAX_MATCH - 1) match.ring[s + LZH_RING_SIZE] = c;
                s = (s + 1) & kRingMask;
                r = (r + 1) & kRingMask;
                match.LzhInsertMatch(r);
            }
            for (; i < matched; ++i) {
                match.LzhRemoveMatch(s);
                s = (s + 1) & kRingMask;
                r = (r + 1) & kRingMask;
                if (--len > 0) match.LzhInsertMatch(r);
            }
        } while (len > 0);
        bits.LzhFlushBits();
    }
};

int LzhReadSymbol(LzhModel& model, BitReader& bits) {
    int c = model.son[kRoot];
    while (c < kNodes) c = model.son[c + bits.LzhReadBit()];
    c -= kNodes;
    model.LzhUpdateModel(c);
    return c;
}

int LzhReadOffset(BitReader& bits) {
    int b = bits.LzhReadOctet();
    const int high = LzhHighDecode[b];
    const int extra = LzhHighDecodeLen[b] - 2;
    b = (b << extra) | bits.ReadBits(extra);
    return (high << 6) | (b & 0x3F);
}

bool ReadWholeFile(std::FILE* file, std::vector<std::uint8_t>& data) {
    std::array<std::uint8_t, 65536> chunk;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < chunk.size()) return std::ferror(file) == 0;
    }
}

}  // namespace

std::vector<std::uint8_t> LzhCompress(std::span<const std::uint8_t> source) {
    std::vector<std::uint8_t> out;
    out.reserve(kLengthBytes + source.size() / 2 + 16);
    const auto length = static_cast<std::uint32_t>(source.size());
    out.resize(std::size_t{kLengthBytes});
    StoreLe32(out, 0, static_cast<std::int32_t>(length));
    if (source.empty()) return out;
    auto compressor = std::make_unique<LzhCompressor>();
    compressor->Run(source, out);
    return out;
}

LzhResult LzhExpand(std::span<const std::uint8_t> code, std::vector<std::uint8_t>& out) {
    out.clear();
    if (code.size() < kLengthBytes) return LzhResult::ReadFailed;
    const auto length = static_cast<std::uint32_t>(LoadLe32(code, 0));
    if (length == 0) return LzhResult::Ok;

    // The densest code is a 1-bit symbol and a 9-bit distance for 60 bytes: 48 bytes per
    // code byte. A length beyond that (plus one match of slack) cannot be genuine.
    const std::uint64_t codeBytes = code.size() - kLengthBytes;
    if (length > codeBytes * (8 * LZH_MAX_MATCH / 10) + LZH_MAX_MATCH)
        return LzhResult::LengthDamaged;

    LzhModel model;
    model.LzhInitModel();
    BitReader bits(code.subspan(kLengthBytes));

    // The output itself serves as the ring: it is preceded by the ring as it stands before
    // the first byte (ring positions 1988-2047 unwritten, then 0-1987 blank), so a
    // distance always lands inside the buffer.
    out.resize(LZH_RING_SIZE + std::size_t{length});
    std::fill_n(out.begin(), LZH_MAX_MATCH, 0);
    std::fill_n(out.begin() + LZH_MAX_MATCH, kStart, ' ');
    std::uint8_t* const buf = out.data();
    std::size_t pos = LZH_RING_SIZE;
    const std::size_t end = out.size();
    while (pos < end) {
        const int symbol = LzhReadSymbol(model, bits);
        if (symbol < 256) {
            buf[pos++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        // Masked as the ring position is: a damaged code may name distances up to 4095.
        const auto back = static_cast<std::size_t>(LzhReadOffset(bits) & kRingMask) + 1;
        const std::size_t from = pos - back;
        const std::size_t count = std::min<std::size_t>(
            static_cast<std::size_t>(symbol - 255 + LZH_THRESHOLD), end - pos);
        for (std::size_t k = 0; k < count; ++k) buf[pos + k] = buf[from + k];
        pos += count;
    }
    out.erase(out.begin(), out.begin() + LZH_RING_SIZE);
    return LzhResult::Ok;
}

LzhResult LzhConvertFile(std::string_view sourcePath, std::string_view destinationPath, int mode) {
    std::vector<std::uint8_t> input;
    {
        const platform::DosFile source = platform::OpenDosFile(sourcePath, "rb");
        if (!source) return LzhResult::SourceNotOpened;
        if (!ReadWholeFile(source.get(), input)) return LzhResult::ReadFailed;
    }

    std::vector<std::uint8_t> output;
    LzhResult result = LzhResult::Ok;
    if (mode == LZH_MODE_COMPRESS) {
        // The length prefix has 32 bits.
        if (input.size() > std::numeric_limits<std::uint32_t>::max()) return LzhResult::ReadFailed;
        output = LzhCompress(input);
    } else {
        result = LzhExpand(input, output);
    }

    platform::DosFile destination = platform::OpenDosFile(destinationPath, "wb");
    if (!destination) return LzhResult::DestinationNotCreated;
    bool written = output.empty() ||
                   std::fwrite(output.data(), 1, output.size(), destination.get()) == output.size();
    // Closed by hand: a failed flush is a failed write.
    written = std::fclose(destination.release()) == 0 && written;
    if (!written) return LzhResult::WriteFailed;
    return result;
}

}  // namespace qim
