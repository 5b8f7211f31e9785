#include "common/lzhuf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "common/record_bytes.h"
#include "platform/dos_file.h"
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
constexpr std::size_t kChunk = 64 * 1024;  // unit of file reads and writes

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

// Bytes in, from memory or from a file a chunk at a time. Once the end is reached (or a
// read fails) it stays there.
class LzhSource {
  public:
    explicit LzhSource(std::span<const std::uint8_t> data)
        : p_(data.data()), end_(p_ + data.size()), total_(data.size()) {}
    explicit LzhSource(std::FILE* file) : file_(file), chunk_(kChunk) { p_ = end_ = chunk_.data(); }

    bool Get(std::uint8_t& c) {
        if (p_ == end_ && !Refill()) return false;
        c = *p_++;
        return true;
    }

    // True when another byte can be had.
    bool Peek() { return p_ != end_ || Refill(); }

    bool Failed() const { return failed_; }
    std::uint64_t Total() const { return total_; }  // bytes read so far

  private:
    bool Refill() {
        if (file_ == nullptr) return false;
        const std::size_t got = std::fread(chunk_.data(), 1, chunk_.size(), file_);
        if (got < chunk_.size()) {
            failed_ = std::ferror(file_) != 0;
            file_ = nullptr;
        }
        p_ = chunk_.data();
        end_ = p_ + got;
        total_ += got;
        return got > 0;
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> chunk_;
    std::uint64_t total_ = 0;
    bool failed_ = false;
};

// Bits MSB first into a byte vector; the tail byte is padded with zero bits. With a file
// the finished bytes move out to it a chunk at a time.
class BitWriter {
  public:
    BitWriter(std::vector<std::uint8_t>& out, std::FILE* file) : out_(out), file_(file) {}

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

    void Spill() {
        if (file_ != nullptr && out_.size() >= kChunk) Drain();
    }

    // Writes out what has gathered; false once any write has failed.
    bool Drain() {
        if (file_ != nullptr && !out_.empty()) {
            failed_ = std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size() || failed_;
            out_.clear();
        }
        return !failed_;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::FILE* file_;
    std::uint64_t acc_ = 0;  // only the low `count_` bits are pending
    int count_ = 0;
    bool failed_ = false;
};

// Bits MSB first; past the end of the source it reads zero bits.
class BitReader {
  public:
    explicit BitReader(LzhSource& in) : in_(in) {}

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
            std::uint8_t byte = 0;
            in_.Get(byte);
            buf_ |= std::uint64_t{byte} << (56 - count_);
            count_ += 8;
        }
    }

    LzhSource& in_;
    std::uint64_t buf_ = 0;  // left-aligned
    int count_ = 0;
};

std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// The binary match trees over the ring, one per first byte. A node keeps, beside its
// children, their strings' bytes 1-8 as big-endian numbers: one integer compare orders and
// measures most pairs, and the walk needs no load that waits on another besides the next
// child. Only strings that agree on those bytes go back to the ring. The child is picked by
// index rather than by branch, so the processor does not guess wrong at every level. The
// trees take the same shape, and find the same matches, as a byte-by-byte walk would.
struct LzhMatcher {
    std::array<std::uint8_t, kRingBytes + kRingSlack> ring;
    std::array<std::array<std::uint16_t, 2>, kTreeSlots> kid;     // left, right
    std::array<std::array<std::uint64_t, 2>, kTreeSlots> kidKey;  // their bytes 1-8
    std::array<std::uint16_t, kTreeSlots> up;
    int LzhMatchLength = 0;
    int LzhMatchPos = 0;

    void LzhResetMatchTree() {
        for (auto& k : kid) k = {kNil, kNil};
        kidKey.fill({0, 0});
        up.fill(kNil);
    }

    std::uint64_t KeyOf(int p) const { return LoadBigEndian64(&ring[p + 1]); }

    void Link(int p, int side, int q, std::uint64_t key) {
        kid[p][side] = static_cast<std::uint16_t>(q);
        kidKey[p][side] = key;
    }

    // The side of its parent that p hangs on.
    int SideOf(int p) const { return kid[up[p]][1] == p ? 1 : 0; }

    // Equal bytes of the strings at a and b, which agree on bytes 0-8, at most
    // LZH_MAX_MATCH; `right` tells whether a's byte is the greater at the first difference.
    static int LongCommonLength(const std::uint8_t* a, const std::uint8_t* b, int& right) {
        for (int i = 9; i < LZH_MAX_MATCH; i += 8) {
            const std::uint64_t x = LoadBigEndian64(a + i);
            const std::uint64_t y = LoadBigEndian64(b + i);
            if (x != y) {
                const int at = i + std::countl_zero(x ^ y) / 8;
                if (at >= LZH_MAX_MATCH) break;
                right = x > y;
                return at;
            }
        }
        return LZH_MAX_MATCH;
    }

    // Length and nearness of a match as one number, so the best is the greatest: the
    // longest, and of equally long ones the nearest. The low 11 bits are 2048 - the ring
    // distance (1-2047).
    static int Score(int length, int r, int p) {
        return length << 11 | (2048 - ((r - p) & kRingMask));
    }

    void LzhInsertMatch(int r) {
        const std::uint8_t* const str = &ring[r];
        const std::uint64_t key = KeyOf(r);
        kid[r] = {kNil, kNil};
        int p = kNil + 1 + str[0];
        int right = 1;
        int best = ((LZH_THRESHOLD + 1) << 11) - 1;  // anything longer than the threshold beats it
        for (;;) {
            const int q = kid[p][right];
            const std::uint64_t other = kidKey[p][right];
            if (q == kNil) {
                Link(p, right, r, key);
                up[r] = static_cast<std::uint16_t>(p);
                break;
            }
            p = q;
            if (key != other) [[likely]] {
                best = std::max(best, Score(1 + std::countl_zero(key ^ other) / 8, r, p));
                right = key > other;
                continue;
            }
            const int length = LongCommonLength(str, &ring[p], right);
            best = std::max(best, Score(length, r, p));
            if (length >= LZH_MAX_MATCH) {
                Replace(p, r, key);
                break;
            }
        }
        if (best >> 11 > LZH_THRESHOLD) {
            LzhMatchLength = best >> 11;
            LzhMatchPos = 2047 - (best & 2047);
        } else {
            LzhMatchLength = 0;
        }
    }

    // A full match: r takes p's place, p leaves the tree.
    void Replace(int p, int r, std::uint64_t key) {
        kid[r] = kid[p];
        kidKey[r] = kidKey[p];
        up[kid[p][0]] = static_cast<std::uint16_t>(r);
        up[kid[p][1]] = static_cast<std::uint16_t>(r);
        Link(up[p], SideOf(p), r, key);
        up[r] = up[p];
        up[p] = kNil;
    }

    void LzhRemoveMatch(int p) {
        if (up[p] == kNil) return;
        int q;
        if (kid[p][1] == kNil) {
            q = kid[p][0];
        } else if (kid[p][0] == kNil) {
            q = kid[p][1];
        } else {
            q = kid[p][0];
            if (kid[q][1] != kNil) {
                do {
                    q = kid[q][1];
                } while (kid[q][1] != kNil);
                Link(up[q], 1, kid[q][0], kidKey[q][0]);
                up[kid[q][0]] = up[q];
                Link(q, 0, kid[p][0], kidKey[p][0]);
                up[kid[p][0]] = static_cast<std::uint16_t>(q);
            }
            Link(q, 1, kid[p][1], kidKey[p][1]);
            up[kid[p][1]] = static_cast<std::uint16_t>(q);
        }
        up[q] = up[p];
        Link(up[p], SideOf(p), q, KeyOf(q));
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

    // Codes the whole source after the length prefix; nothing for an empty source.
    void Run(LzhSource& source, BitWriter& bits) {
        model.LzhInitModel();
        match.LzhResetMatchTree();
        match.ring.fill(0);
        std::fill_n(match.ring.begin(), kStart, ' ');

        std::uint8_t c;
        int len = 0;
        while (len < LZH_MAX_MATCH && source.Get(c)) match.ring[kStart + len++] = c;
        if (len == 0) return;
        for (int i = 1; i <= LZH_MAX_MATCH; ++i) match.LzhInsertMatch(kStart - i);
        match.LzhInsertMatch(kStart);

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
            for (; i < matched && source.Get(c); ++i) {
                match.LzhRemoveMatch(s);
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
            bits.Spill();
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

// The densest code is a 1-bit symbol and a 9-bit distance for 60 bytes: 48 bytes per
// code byte. A length beyond that (plus one match of slack) cannot be genuine.
bool LengthPossible(std::uint32_t length, std::uint64_t codeBytes) {
    return length <= codeBytes * (8 * LZH_MAX_MATCH / 10) + LZH_MAX_MATCH;
}

// Expands `length` bytes, handing them to `put` a chunk at a time. The window holds the
// ring's last 2048 bytes ahead of the chunk being made, starting as the ring stands before
// the first byte (positions 1988-2047 unwritten, then 0-1987 blank), so a distance always
// lands inside it.
template <class Put>
void LzhDecode(BitReader& bits, std::uint32_t length, Put&& put) {
    LzhModel model;
    model.LzhInitModel();
    std::vector<std::uint8_t> window(LZH_RING_SIZE + kChunk + LZH_MAX_MATCH);
    std::fill_n(window.begin(), LZH_MAX_MATCH, 0);
    std::fill_n(window.begin() + LZH_MAX_MATCH, kStart, ' ');
    std::uint8_t* const buf = window.data();
    std::size_t pos = LZH_RING_SIZE;
    std::uint64_t left = length;
    while (left > 0) {
        const int symbol = LzhReadSymbol(model, bits);
        if (symbol < 256) {
            buf[pos++] = static_cast<std::uint8_t>(symbol);
            --left;
        } else {
            // Masked as the ring position is: a damaged code may name distances up to 4095.
            const auto back = static_cast<std::size_t>(LzhReadOffset(bits) & kRingMask) + 1;
            const std::size_t from = pos - back;
            const auto count = std::min<std::uint64_t>(
                static_cast<std::uint64_t>(symbol - 255 + LZH_THRESHOLD), left);
            for (std::size_t k = 0; k < count; ++k) buf[pos + k] = buf[from + k];
            pos += count;
            left -= count;
        }
        if (pos >= LZH_RING_SIZE + kChunk) {
            put(buf + LZH_RING_SIZE, pos - LZH_RING_SIZE);
            std::memmove(buf, buf + pos - LZH_RING_SIZE, LZH_RING_SIZE);
            pos = LZH_RING_SIZE;
        }
    }
    put(buf + LZH_RING_SIZE, pos - LZH_RING_SIZE);
}

// The destination of a file conversion. A destination that is the source itself is
// written under a temporary name beside it and renamed into place at the end.
class LzhDestination {
  public:
    ~LzhDestination() {
        if (file_ && !temp_.empty()) Finish(false);
    }

    bool Create(std::string_view path, std::FILE* source) {
        path_ = path;
        if (platform::IsSameFile(fileno(source), path))
            file_ = platform::CreateTempFileBeside(path, temp_);
        else
            file_ = platform::OpenDosFile(path, "wb");
        return file_ != nullptr;
    }

    std::FILE* get() const { return file_.get(); }

    // Closes the file; a temporary goes into place when `keep`, and away otherwise. True
    // when the file is complete where it belongs.
    bool Finish(bool keep) {
        const bool closed = std::fclose(file_.release()) == 0;
        if (temp_.empty()) return closed && keep;
        if (closed && keep && platform::RenameFile(temp_, path_)) return true;
        // The result is already a failure; a temporary that stays is not the output.
        (void)platform::RemoveFile(temp_);
        return false;
    }

  private:
    std::string path_;
    std::string temp_;
    platform::DosFile file_;
};

LzhResult CompressFile(LzhSource& input, std::optional<std::uint64_t> size,
                       LzhDestination& destination) {
    constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint8_t> out(std::size_t{kLengthBytes});
    const auto declared = static_cast<std::uint32_t>(size.value_or(0));
    StoreLe32(out, 0, static_cast<std::int32_t>(declared));
    BitWriter bits(out, destination.get());
    auto compressor = std::make_unique<LzhCompressor>();
    compressor->Run(input, bits);
    bool written = bits.Drain();
    if (input.Failed() || input.Total() > kMaxLength) {
        destination.Finish(false);
        return LzhResult::ReadFailed;
    }
    // A source that was not a plain file, or that changed while it was read.
    if (input.Total() != declared) {
        std::array<std::uint8_t, kLengthBytes> prefix;
        StoreLe32(prefix, 0, static_cast<std::int32_t>(input.Total()));
        written = written && std::fseek(destination.get(), 0, SEEK_SET) == 0 &&
                  std::fwrite(prefix.data(), 1, prefix.size(), destination.get()) == prefix.size();
    }
    return destination.Finish(written) ? LzhResult::Ok : LzhResult::WriteFailed;
}

LzhResult ExpandFile(LzhSource& input, std::optional<std::uint64_t> size,
                     LzhDestination& destination) {
    std::array<std::uint8_t, kLengthBytes> prefix;
    std::size_t got = 0;
    while (got < prefix.size() && input.Get(prefix[got])) ++got;
    if (got < prefix.size()) {
        destination.Finish(!input.Failed());
        return LzhResult::ReadFailed;
    }
    const auto length = static_cast<std::uint32_t>(LoadLe32(prefix, 0));
    if (size &&
        !LengthPossible(length, std::max<std::uint64_t>(*size, kLengthBytes) - kLengthBytes)) {
        return destination.Finish(true) ? LzhResult::LengthDamaged : LzhResult::WriteFailed;
    }
    bool written = true;
    BitReader bits(input);
    LzhDecode(bits, length, [&](const std::uint8_t* data, std::size_t count) {
        written =
            written && (count == 0 || std::fwrite(data, 1, count, destination.get()) == count);
    });
    if (input.Failed()) {
        destination.Finish(false);
        return LzhResult::ReadFailed;
    }
    return destination.Finish(written) ? LzhResult::Ok : LzhResult::WriteFailed;
}

}  // namespace

std::vector<std::uint8_t> LzhCompress(std::span<const std::uint8_t> source) {
    std::vector<std::uint8_t> out;
    out.reserve(kLengthBytes + source.size() / 2 + 16);
    const auto length = static_cast<std::uint32_t>(source.size());
    out.resize(std::size_t{kLengthBytes});
    StoreLe32(out, 0, static_cast<std::int32_t>(length));
    if (source.empty()) return out;
    LzhSource input(source);
    BitWriter bits(out, nullptr);
    auto compressor = std::make_unique<LzhCompressor>();
    compressor->Run(input, bits);
    return out;
}

LzhResult LzhExpand(std::span<const std::uint8_t> code, std::vector<std::uint8_t>& out) {
    out.clear();
    if (code.size() < kLengthBytes) return LzhResult::ReadFailed;
    const auto length = static_cast<std::uint32_t>(LoadLe32(code, 0));
    if (length == 0) return LzhResult::Ok;
    if (!LengthPossible(length, code.size() - kLengthBytes)) return LzhResult::LengthDamaged;

    out.reserve(length);
    LzhSource input(code.subspan(kLengthBytes));
    BitReader bits(input);
    LzhDecode(bits, length, [&](const std::uint8_t* data, std::size_t count) {
        out.insert(out.end(), data, data + count);
    });
    return LzhResult::Ok;
}

LzhResult LzhConvertFile(std::string_view sourcePath, std::string_view destinationPath, int mode) {
    const platform::DosFile source = platform::OpenDosFile(sourcePath, "rb");
    if (!source) return LzhResult::SourceNotOpened;
    LzhSource input(source.get());
    // The first read happens before the destination is touched: a folder, say, fails here.
    input.Peek();
    if (input.Failed()) return LzhResult::ReadFailed;
    const std::optional<std::uint64_t> size = platform::RegularFileSize(fileno(source.get()));
    // The length prefix has 32 bits.
    if (mode == LZH_MODE_COMPRESS && size && *size > std::numeric_limits<std::uint32_t>::max())
        return LzhResult::ReadFailed;

    LzhDestination destination;
    if (!destination.Create(destinationPath, source.get())) return LzhResult::DestinationNotCreated;
    return mode == LZH_MODE_COMPRESS ? CompressFile(input, size, destination)
                                     : ExpandFile(input, size, destination);
}

}  // namespace qim
