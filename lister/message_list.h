// The message list of the "BBS List" window over the index BBS\BBS.RCV. A row is a record
// index and the image it shows; everything else is read from the file when it is needed,
// so a list of a hundred thousand messages holds a few bytes per row. The message numbers
// are kept as well (they never change once a record is written) for the searches by number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "common/settings.h"
#include "common/shared_file.h"
#include "lister/column_table.h"
#include "lister/index_scan.h"
#include "lister/lister_host.h"

namespace qim {

// Text colours of the rows marked '*' and '#' ([BBS] MYCALLCOLOR, MYCOUNTRYCOLOR), as
// colour values with red in the low byte.
struct ListColours {
    std::uint32_t myCall = 0;
    std::uint32_t myCountry = 0;
};
ListColours ReadListColours(const Settings& settings);

// Which colour a row's text takes when it is not selected.
enum class RowInk { WindowText, MyCall, MyCountry };
RowInk RowInkFor(char mark);

class MessageList {
  public:
    MessageList(StatusText& status, ListerDialogs& dialogs,
                std::string indexPath = std::string(RCV_INDEX_PATH));

    // Opens the index, creating it with the header 10 when missing. False when it can be
    // neither opened nor created; the list then stays empty.
    bool Open();
    void Close();
    bool IsOpen() const { return index_.IsOpen(); }
    const std::string& IndexPath() const { return indexPath_; }

    // Index of the last whole record; -1 when the file holds no record.
    int LastIndex() const;
    std::optional<INDEXREC> ReadRecord(std::int64_t offset) const;
    // Writes the record at the row's offset and takes its status image.
    bool WriteRecord(int row, const INDEXREC& record);
    // Writes the record at its own offset in the index and gives the row showing it (if
    // one does) the new status image. Commands keep offsets, not rows: rows move when the
    // forwarder reports new records while a command waits for the user.
    bool WriteRecordAt(std::int64_t offset, const INDEXREC& record);
    // The row showing the record at that offset; -1 when none does.
    int RowOfOffset(std::int64_t offset) const;
    // Calls visit(offset, record) for every whole record of the index, in file order.
    template <typename Visit>
    bool ForEachRecord(Visit&& visit) const {
        return ScanIndexRecords(reader_, 0, [&](std::size_t index, const INDEXREC& record) {
            visit(IndexRecordOffset(index), record);
        });
    }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    std::int64_t ItemOffset(int row) const;
    std::int32_t RowNumber(int row) const;
    // "%8ld" of the message number.
    std::string RowText(int row) const;
    // The row's status image; -1 while it has none.
    int RowImage(int row) const;

    // Shows the whole index, newest first, and writes "Total Msgs :%d" (a list without a
    // record leaves the status text alone).
    void FillList();
    // Adds the rows of the records appended since the list showed the whole index; the
    // number of rows added.
    int AppendNew();
    // Takes the status image of that message afresh; the row, when it is shown.
    std::optional<int> UpdateMsg(std::int32_t number);
    // The first record with that number and the row that shows it (-1 when none does).
    int FindItemByNumber(std::int32_t number, INDEXREC& record);
    // Offset of the record with that number, or -1.
    std::int64_t BinarySearch(std::int32_t number);
    // Shows the records of a filter file, each at its offset in the index, and writes
    // "Msgs In List:%d". A record the index lacks is reported and left out. False when
    // the file does not open.
    bool FillFromFile(std::string_view filterPath);

    // Reorders the rows; rows added later take their place in that order.
    void Sort(SortOrder order);

    bool FilterShown() const { return filterShown_; }
    void SetFilterShown(bool shown) { filterShown_ = shown; }

    // The lister drew `row` selected: true when the reader must load it (it differs from
    // the row loaded last).
    bool TakeSelectedRow(int row);

    // At close: closes the index and trims it to [BBS] ACTIVE records unless a forwarder
    // may still hold offsets into it.
    void CleanupWindow(const Settings& settings, bool forwarderRuns);

  private:
    struct Row {
        std::uint32_t record;
        std::int8_t image;
    };

    // Brings the numbers up to the records now in the file.
    void SyncNumbers();
    void InsertRow(std::uint32_t record, const INDEXREC& contents);
    std::int32_t NumberOf(std::uint32_t record) const;

    std::string indexPath_;
    StatusText& status_;
    ListerDialogs& dialogs_;
    IndexFile index_;                    // single records, read and written at once
    SharedFile reader_;                  // the same file, for passes over every record
    std::vector<std::int32_t> numbers_;  // by record index
    std::vector<Row> rows_;
    SortOrder order_ = kNewestFirst;
    bool filterShown_ = false;
    int lastShownItem_ = -1;  // none yet, so the first row drawn selected is loaded
};

}  // namespace qim
