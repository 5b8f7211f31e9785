/*
 * Reads, overwrites, appends and searches fixed-size records behind a small header in a file that
 * may change between calls. Positions are byte offsets; RecordCount derives the number of records
 * from the current file size, and IsRecordOffset uses it to vet each offset given to ReadAt and
 * WriteAt. Records pass through the serializer on the way in and out. The searches share
 * FindFirst, which scans forward in batches, and FindSeen tries a remembered offset before it
 * falls back on such a scan.
 */
#include "common/index_file.h"

#include <array>
#include <vector>

#include "common/record_bytes.h"

namespace qim {
namespace {

// Records read per system call while searching.
constexpr std::size_t kScanRecords = 128;

}  // namespace

bool EnsureIndexFile(std::string_view dosPath) {
    std::array<std::uint8_t, INDEX_HEADER_SIZE> header{};
    StoreLe32(header, 0, INDEX_HEADER_NEW);
    return CreateSharedFile(dosPath, header);
}

std::optional<std::int32_t> IndexFile::ReadHeader() const {
    std::array<std::uint8_t, INDEX_HEADER_SIZE> header{};
    if (!file_.ReadAt(0, header)) return std::nullopt;
    return LoadLe32(header, 0);
}

bool IndexFile::WriteHeader(std::int32_t value) {
    std::array<std::uint8_t, INDEX_HEADER_SIZE> header{};
    StoreLe32(header, 0, value);
    return file_.WriteAt(0, header);
}

std::size_t IndexFile::RecordCount() const {
    // An unreadable size or a file shorter than the header counts as no records, so IsRecordOffset
    // then refuses every offset.
    const auto size = file_.Size();
    if (!size || *size < INDEX_HEADER_SIZE) return 0;
    return static_cast<std::size_t>((*size - INDEX_HEADER_SIZE) / INDEXREC_SIZE);
}

bool IndexFile::IsRecordOffset(std::int64_t offset) const {
    // Offsets 4 and 97 can be records, 98 cannot. The lower bound is tested first, so the cast to
    // an unsigned type below never sees a negative value.
    if (offset < INDEX_HEADER_SIZE || (offset - INDEX_HEADER_SIZE) % INDEXREC_SIZE != 0)
        return false;
    return static_cast<std::size_t>((offset - INDEX_HEADER_SIZE) / INDEXREC_SIZE) < RecordCount();
}

std::optional<INDEXREC> IndexFile::ReadAt(std::int64_t offset) const {
    if (!IsRecordOffset(offset)) return std::nullopt;
    std::array<std::uint8_t, INDEXREC_SIZE> bytes{};
    if (!file_.ReadAt(offset, bytes)) return std::nullopt;
    return DeserializeIndexRec(bytes);
}

bool IndexFile::WriteAt(std::int64_t offset, const INDEXREC& record) {
    // Only overwrites existing records; growing the file is left to Append.
    if (!IsRecordOffset(offset)) return false;
    std::array<std::uint8_t, INDEXREC_SIZE> bytes{};
    SerializeIndexRec(record, bytes);
    return file_.WriteAt(offset, bytes);
}

std::optional<std::int64_t> IndexFile::Append(const INDEXREC& record) {
    if (!file_.IsOpen()) return std::nullopt;
    // In a file of 200 bytes, (200 - 4) / 93 gives 2 whole records, so the new one goes to offset
    // 190, over the 10 torn bytes.
    const std::int64_t offset = IndexRecordOffset(RecordCount());
    std::array<std::uint8_t, INDEXREC_SIZE> bytes{};
    SerializeIndexRec(record, bytes);
    if (!file_.WriteAt(offset, bytes)) return std::nullopt;
    return offset;
}

template <typename Match>
std::optional<IndexHit> IndexFile::FindFirst(std::int64_t from, Match match) const {
    // Anything before the first record, negative values included, starts at record 0. Beyond that
    // the division rounds up: from 4 gives (0 + 92) / 93 = 0, from 5 gives 93 / 93 = 1.
    if (from < INDEX_HEADER_SIZE) from = INDEX_HEADER_SIZE;
    // A start between two records begins at the next whole one.
    std::size_t index =
        static_cast<std::size_t>((from - INDEX_HEADER_SIZE + INDEXREC_SIZE - 1) / INDEXREC_SIZE);
    // Counted once, so records appended during the scan are not looked at.
    const std::size_t count = RecordCount();
    std::vector<std::uint8_t> buffer;
    while (index < count) {
        // 300 records are read as 128, 128 and 44. The buffer is resized to the batch, so the read
        // asks for whole records only.
        const std::size_t batch = std::min(kScanRecords, count - index);
        buffer.resize(batch * INDEXREC_SIZE);
        // A failed read ends the search with the same result as no match; callers cannot tell the
        // two apart.
        if (!file_.ReadAt(IndexRecordOffset(index), buffer)) return std::nullopt;
        for (std::size_t i = 0; i < batch; ++i) {
            const std::span<const std::uint8_t, INDEXREC_SIZE> bytes(
                buffer.data() + i * INDEXREC_SIZE, INDEXREC_SIZE);
            INDEXREC record = DeserializeIndexRec(bytes);
            if (match(record)) return IndexHit{IndexRecordOffset(index + i), record};
        }
        index += batch;
    }
    return std::nullopt;
}

std::optional<IndexHit> IndexFile::FindByNumber(std::int32_t number, std::int64_t from) const {
    return FindFirst(from, [number](const INDEXREC& r) { return r.Number == number; });
}

std::optional<IndexHit> IndexFile::FindFirstByStatus(char status, std::int64_t from) const {
    return FindFirst(from, [status](const INDEXREC& r) { return r.Status == status; });
}

std::optional<IndexHit> IndexFile::FindSeen(std::int32_t number, std::int64_t offset) const {
    // The number is checked as well as the offset, because another record may stand there now.
    // With duplicate numbers the one at this offset wins; the fallback takes the first in the
    // file.
    if (std::optional<INDEXREC> record = ReadAt(offset); record && record->Number == number)
        return IndexHit{offset, *record};
    return FindByNumber(number);
}

}  // namespace qim
