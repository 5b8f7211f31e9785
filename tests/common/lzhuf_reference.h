// The LZHUF encoder as it stood before its match trees were reworked for speed, kept to
// check that the codec's output never changes: every input must compress to the same bytes.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "common/lzhuf.h"

namespace qim::reference {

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

inline std::vector<std::uint8_t> LzhCompress(std::span<const std::uint8_t> source) {
    std::vector<std::uint8_t> out(4);
    const auto length = static_cast<std::uint32_t>(source.size());
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(length >> (8 * i));
    if (source.empty()) return out;
    auto compressor = std::make_unique<LzhCompressor>();
    compressor->Run(source, out);
    return out;
}

}  // namespace qim::reference
