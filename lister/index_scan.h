// Reading the records of an index-format file in large pieces: the list, its sorts and the
// trim each pass over a whole index, and record-by-record reads would cost a call each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/index_file.h"
#include "common/shared_file.h"

namespace qim {

// Whole records in a file of that size.
inline std::size_t IndexRecordsIn(std::int64_t fileSize) {
    if (fileSize < INDEX_HEADER_SIZE) return 0;
    return static_cast<std::size_t>((fileSize - INDEX_HEADER_SIZE) / INDEXREC_SIZE);
}

// Calls visit(index, record) for every whole record from `first` on, as the file holds
// them when the scan starts. False when the file is not open or a read fails.
template <typename Visit>
bool ScanIndexRecords(const SharedFile& file, std::size_t first, Visit&& visit) {
    const auto size = file.Size();
    if (!size) return false;
    const std::size_t count = IndexRecordsIn(*size);
    constexpr std::size_t kPiece = 4096;  // records per read
    std::vector<std::uint8_t> buffer;
    for (std::size_t at = first; at < count;) {
        const std::size_t n = std::min(kPiece, count - at);
        buffer.resize(n * INDEXREC_SIZE);
        if (!file.ReadAt(IndexRecordOffset(at), buffer)) return false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::span<const std::uint8_t, INDEXREC_SIZE> bytes(
                buffer.data() + i * INDEXREC_SIZE, INDEXREC_SIZE);
            visit(at + i, DeserializeIndexRec(bytes));
        }
        at += n;
    }
    return true;
}

}  // namespace qim
