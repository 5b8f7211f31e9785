// LZHUF codec of the FBB forward protocol: LZSS over a 2048-byte window with adaptive
// Huffman coding, bit-compatible with the BBS.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qim {

inline constexpr int LZH_RING_SIZE = 2048;        // window; also the nil index of the match trees
inline constexpr int LZH_MAX_MATCH = 60;          // look-ahead and longest match
inline constexpr int LZH_THRESHOLD = 2;           // matches this short are sent as literals
inline constexpr int LZH_SYMBOLS = 314;           // 256 literals + match lengths 3..60
inline constexpr unsigned LZH_MAX_FREQ = 0x8000;  // root frequency that rebuilds the model
inline constexpr int LZH_MODE_COMPRESS = 101;     // LzhConvertFile mode; any other expands

enum class LzhResult {
    Ok,
    SourceNotOpened,
    DestinationNotCreated,
    ReadFailed,  // an I/O error, or a compressed source too short for its length prefix
    WriteFailed,
    LengthDamaged,  // the declared length is more than the code bytes can possibly hold
};

// The compressed form: a 4-byte little-endian length, then the code bits MSB first, the
// last byte padded with zero bits. The source must be shorter than 4 GiB.
std::vector<std::uint8_t> LzhCompress(std::span<const std::uint8_t> source);

// Expands `code` into `out` (replacing its contents). A code that ends early is completed
// from zero bits up to the declared length; a declared length beyond what the code could
// encode is refused with LengthDamaged and `out` left empty.
LzhResult LzhExpand(std::span<const std::uint8_t> code, std::vector<std::uint8_t>& out);

// File to file: compresses when mode is LZH_MODE_COMPRESS, expands otherwise. Paths are
// DOS paths. Both files stream through small buffers, so memory stays the same for any
// size. The source's first read comes before the destination is created or truncated; a
// destination that is the source itself is written under a temporary name and renamed
// into place, and on failure the source stays as it was.
[[nodiscard]] LzhResult LzhConvertFile(std::string_view sourcePath,
                                       std::string_view destinationPath, int mode);

}  // namespace qim
