// The index files BBS\BBS.RCV and SEND\BBS.SND: an int32 header, then INDEXREC records of
// 93 bytes, record i at offset 4 + 93 x i. The file length gives the number of records;
// a trailing piece shorter than a record is not a record and is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/index_record.h"
#include "common/shared_file.h"

namespace qim {

inline constexpr std::int32_t INDEX_HEADER_NEW = 10;
inline constexpr std::int64_t INDEX_HEADER_SIZE = 4;

// Offset of record `index`.
constexpr std::int64_t IndexRecordOffset(std::size_t index) {
    return INDEX_HEADER_SIZE + static_cast<std::int64_t>(index) * INDEXREC_SIZE;
}

// Creates a missing index file holding only the header 10. The folder must exist.
// True when the file exists afterwards; an existing file is left as it is.
[[nodiscard]] bool EnsureIndexFile(std::string_view dosPath);

struct IndexHit {
    std::int64_t offset = 0;
    INDEXREC record;
};

// One open index file. The other program may change the file at any time, so nothing is
// cached: every call reads the file, and every write is in the file when it returns.
class IndexFile {
  public:
    [[nodiscard]] bool Open(std::string_view dosPath) { return file_.Open(dosPath); }
    void Close() { file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }

    [[nodiscard]] std::optional<std::int32_t> ReadHeader() const;
    [[nodiscard]] bool WriteHeader(std::int32_t value);

    // Whole records in the file.
    std::size_t RecordCount() const;

    // `offset` must be a record's offset (4 + 93 x i) of a whole record in the file.
    [[nodiscard]] std::optional<INDEXREC> ReadAt(std::int64_t offset) const;
    [[nodiscard]] bool WriteAt(std::int64_t offset, const INDEXREC& record);

    // Writes the record behind the last whole one, over a torn piece if there is one, so
    // every record stays on its offset. Returns the record's offset.
    [[nodiscard]] std::optional<std::int64_t> Append(const INDEXREC& record);

    // The first record at or after `from` with that number, or with that status letter.
    std::optional<IndexHit> FindByNumber(std::int32_t number,
                                         std::int64_t from = INDEX_HEADER_SIZE) const;
    std::optional<IndexHit> FindFirstByStatus(char status,
                                              std::int64_t from = INDEX_HEADER_SIZE) const;
    // Record `number` at `offset`, where it was seen; when the file was trimmed since and
    // the offset holds another record, wherever the number stands now.
    std::optional<IndexHit> FindSeen(std::int32_t number, std::int64_t offset) const;

  private:
    bool IsRecordOffset(std::int64_t offset) const;
    template <typename Match>
    std::optional<IndexHit> FindFirst(std::int64_t from, Match match) const;

    SharedFile file_;
};

}  // namespace qim
