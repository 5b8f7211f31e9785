/*
 * Shortens an index to its newest records plus older ones whose status protects them. TrimIndex
 * reads the records to keep into memory, WriteTrimmed puts them into a temporary file, and a
 * rename then replaces the index. Until that rename the index itself is only read.
 */
#include "lister/index_trim.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/index_record.h"
#include "common/record_bytes.h"
#include "lister/index_scan.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

bool WriteTrimmed(std::string_view path, std::int32_t header, const std::vector<INDEXREC>& kept) {
    platform::DosFile file = platform::OpenDosFile(path, "wb");
    if (!file) return false;
    std::array<std::uint8_t, INDEX_HEADER_SIZE> head{};
    StoreLe32(head, 0, header);
    bool ok = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size();
    std::array<std::uint8_t, INDEXREC_SIZE> bytes{};
    for (const INDEXREC& record : kept) {
        if (!ok) break;
        SerializeIndexRec(record, bytes);
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    }
    // On the disk before the rename puts it in the index's place.
    ok = ok && std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
    // The file is closed even when a write failed before; the order of the condition sees to that.
    return std::fclose(file.release()) == 0 && ok;
}

}  // namespace

TrimResult TrimIndex(std::string_view indexPath, int active) {
    SharedFile index;
    if (!index.Open(indexPath)) return TrimResult::Untouched;
    const auto size = index.Size();
    const std::size_t count = size ? IndexRecordsIn(*size) : 0;
    // A negative ACTIVE, taken as an unsigned count, is larger than any index.
    if (count == 0 || active < 0 || count <= static_cast<std::size_t>(active))
        return TrimResult::Untouched;
    std::array<std::uint8_t, INDEX_HEADER_SIZE> head{};
    if (!index.ReadAt(0, head)) return TrimResult::Failed;

    // With 1000 records and an `active` of 800, records 200 to 999 stay whatever their status, and
    // 0 to 199 only if read or new. The result can thus hold more than 800.
    const std::size_t firstKept = count - static_cast<std::size_t>(active);
    std::vector<INDEXREC> kept;
    kept.reserve(static_cast<std::size_t>(active));
    // The scan asks for the size again; records appended since the count have indexes above
    // `firstKept` and are kept.
    const bool read = ScanIndexRecords(index, 0, [&](std::size_t i, const INDEXREC& record) {
        if (i >= firstKept || record.Status == MSG_STATUS_READ || record.Status == MSG_STATUS_NEW)
            kept.push_back(record);
    });
    index.Close();
    if (!read) return TrimResult::Failed;

    if (!WriteTrimmed(TRIM_TEMP_PATH, LoadLe32(head, 0), kept) ||
        !platform::RenameFile(TRIM_TEMP_PATH, indexPath)) {
        // The index is kept whole; a leftover copy is written anew by the next trim.
        (void)platform::RemoveFile(TRIM_TEMP_PATH);
        return TrimResult::Failed;
    }
    return TrimResult::Trimmed;
}

}  // namespace qim
