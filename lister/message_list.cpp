/*
 * Maps the rows of a message list to records of an index file and keeps them in a chosen sort
 * order. Open must succeed before the list is filled; FillList or FillFromFile then builds the
 * rows, and Sort reorders them by keys gathered in one pass over the file. AppendNew slots later
 * records into that same order. Searches by number first call SyncNumbers, which keeps the cached
 * numbers aligned with record indexes. Rows move on sorting and inserting, while a record's offset
 * stays the stable handle.
 */
#include "lister/message_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "lister/field_view.h"
#include "lister/index_scan.h"
#include "lister/index_trim.h"
#include "lister/lister_texts.h"

namespace qim {
namespace {

std::uint32_t ColourValue(std::string_view text) {
    // Read like atol: leading blanks, a sign, the digits that follow.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    long long value = 0;
    // from_chars leaves value untouched when it finds no digits or the number does not fit, so
    // such text gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    // Keeps the low 32 bits: "-1" becomes 0xFFFFFFFF.
    return static_cast<std::uint32_t>(value);
}

std::string CountText(std::string_view prefix, long long count) {
    return std::string(prefix) + std::to_string(count);
}

// Columns whose order is decided from the cached numbers alone. Callers pass CompareRecords
// records with nothing but Number filled in, so a column belongs here only if its comparison reads
// no other field.
bool SortsByNumber(ColumnId column) {
    return column == COL_MSG || column == COL_DATE || column == COL_RDATE;
}

// Compares instead of subtracting, since a difference of two 32-bit values can overflow.
int ThreeWay(std::int32_t a, std::int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A negative result means the status has no image; the update methods then leave the row's present
// image alone.
std::int8_t ImageOf(char status) {
    return static_cast<std::int8_t>(StatusImageIndex(status));
}

// The key a text column sorts by, copied out of each record into one flat buffer.
struct TextKeys {
    std::size_t width = 0;
    std::vector<char> bytes;
    // With width 7, record 2 occupies bytes 14 to 20, so the buffer must hold at least 21. The
    // text ends at the first NUL, or fills the slot when there is none.
    std::string_view At(std::uint32_t record) const {
        if ((record + 1) * width > bytes.size()) return {};
        const char* start = bytes.data() + record * width;
        return std::string_view(start, std::find(start, start + width, '\0') - start);
    }
};

}  // namespace

ListColours ReadListColours(const Settings& settings) {
    return {ColourValue(settings.Text(Key::BbsMyCallColor)),
            ColourValue(settings.Text(Key::BbsMyCountryColor))};
}

RowInk RowInkFor(char mark) {
    if (mark == MSG_MARK_MINE) return RowInk::MyCall;
    if (mark == MSG_MARK_COUNTRY) return RowInk::MyCountry;
    return RowInk::WindowText;
}

// Opens nothing yet. The status and dialog objects are held by reference and must outlive the
// list.
MessageList::MessageList(StatusText& status, ListerDialogs& dialogs, std::string indexPath)
    : indexPath_(std::move(indexPath)), status_(status), dialogs_(dialogs) {}

bool MessageList::Open() {
    if (!index_.Open(indexPath_) && !(EnsureIndexFile(indexPath_) && index_.Open(indexPath_)))
        return false;
    // Both handles open or neither does: IsOpen asks index_ alone, so it must not stay open
    // without the reader.
    if (!reader_.Open(indexPath_)) {
        index_.Close();
        return false;
    }
    return true;
}

// Rows and cached numbers stay in memory; just the file handles go.
void MessageList::Close() {
    index_.Close();
    reader_.Close();
}

int MessageList::LastIndex() const {
    return static_cast<int>(index_.RecordCount()) - 1;
}

std::optional<INDEXREC> MessageList::ReadRecord(std::int64_t offset) const {
    return index_.ReadAt(offset);
}

bool MessageList::WriteRecord(int row, const INDEXREC& record) {
    // The range check has to come first, because ItemOffset indexes rows_ unchecked.
    if (row < 0 || row >= RowCount() || !index_.WriteAt(ItemOffset(row), record)) return false;
    if (const std::int8_t image = ImageOf(record.Status); image >= 0)
        rows_[static_cast<std::size_t>(row)].image = image;
    return true;
}

bool MessageList::WriteRecordAt(std::int64_t offset, const INDEXREC& record) {
    if (!index_.WriteAt(offset, record)) return false;
    const std::int8_t image = ImageOf(record.Status);
    // A record that no row shows is still written, and that counts as success.
    if (const int row = RowOfOffset(offset); row >= 0 && image >= 0)
        rows_[static_cast<std::size_t>(row)].image = image;
    return true;
}

int MessageList::RowOfOffset(std::int64_t offset) const {
    // An offset inside the header or in the middle of a record matches no row.
    if (offset < INDEX_HEADER_SIZE || (offset - INDEX_HEADER_SIZE) % INDEXREC_SIZE != 0) return -1;
    const auto record = static_cast<std::uint32_t>((offset - INDEX_HEADER_SIZE) / INDEXREC_SIZE);
    // Rows stand in sort order, not file order, so they are searched one by one.
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].record == record) return static_cast<int>(row);
    return -1;
}

std::int64_t MessageList::ItemOffset(int row) const {
    return IndexRecordOffset(rows_[static_cast<std::size_t>(row)].record);
}

std::int32_t MessageList::RowNumber(int row) const {
    return NumberOf(rows_[static_cast<std::size_t>(row)].record);
}

std::string MessageList::RowText(int row) const {
    char text[16];
    // Pads to eight places: 1234 gets four leading blanks. The longest 32-bit value, -2147483648,
    // takes 11 characters and still fits the buffer.
    std::snprintf(text, sizeof text, "%8ld", static_cast<long>(RowNumber(row)));
    return text;
}

int MessageList::RowImage(int row) const {
    return rows_[static_cast<std::size_t>(row)].image;
}

std::int32_t MessageList::NumberOf(std::uint32_t record) const {
    return record < numbers_.size() ? numbers_[record] : 0;
}

void MessageList::SyncNumbers() {
    const std::size_t count = index_.RecordCount();
    // Records never move while the lister runs; a shorter file was rewritten by hand.
    if (count < numbers_.size()) numbers_.clear();
    if (count == numbers_.size()) return;
    numbers_.reserve(count);
    // Reads just the tail: with 100 numbers cached and 103 records in the file, the scan starts at
    // record 100.
    ScanIndexRecords(reader_, numbers_.size(), [&](std::size_t index, const INDEXREC& record) {
        // Accepts a number only at the next free position, so numbers_[i] belongs to record i even
        // if the scan passes over one.
        if (index == numbers_.size()) numbers_.push_back(record.Number);
    });
}

void MessageList::FillList() {
    rows_.clear();
    numbers_.clear();
    // Set even when the index turns out empty, so that records appended later are inserted newest
    // first.
    order_ = kNewestFirst;
    const std::size_t count = index_.RecordCount();
    numbers_.reserve(count);
    rows_.reserve(count);
    ScanIndexRecords(reader_, 0, [&](std::size_t index, const INDEXREC& record) {
        if (index != numbers_.size()) return;
        numbers_.push_back(record.Number);
        rows_.push_back({static_cast<std::uint32_t>(index), ImageOf(record.Status)});
    });
    if (rows_.empty()) return;
    Sort(kNewestFirst);
    status_.SetStatusText(CountText(lister_text::kTotalMsgs, RowCount()));
}

void MessageList::InsertRow(std::uint32_t record, const INDEXREC& contents) {
    // Binary search in the current order; a row whose record cannot be read counts as
    // equal and the new one goes behind it.
    const auto sortsAfterNew = [&](const Row& row) {
        if (SortsByNumber(order_.column)) {
            INDEXREC other;
            other.Number = NumberOf(row.record);
            return CompareRecords(contents, other, order_) < 0;
        }
        // Other columns cost one file read per probe, about 17 for a hundred thousand rows.
        const auto other = index_.ReadAt(IndexRecordOffset(row.record));
        return other && CompareRecords(contents, *other, order_) < 0;
    };
    std::size_t lo = 0;
    std::size_t hi = rows_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // Finds the first row that sorts after the new one. In a descending order 9, 7, 5 with a
        // new 8, the probe at 7 sets hi to 1, the probe at 9 sets lo to 1, and 8 goes in at row 1.
        if (sortsAfterNew(rows_[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(lo),
                 {record, ImageOf(contents.Status)});
}

int MessageList::AppendNew() {
    // Needed before inserting: a new row without a cached number would compare as 0 against the
    // next one.
    SyncNumbers();
    // Taken once, as InsertRow raises RowCount. It serves as the first new record index, which
    // holds while the rows cover the whole index: 5 rows and 8 records add records 7, 6 and 5.
    const int shown = RowCount();
    int added = 0;
    for (int i = LastIndex(); i >= shown; --i) {
        const auto record = index_.ReadAt(IndexRecordOffset(static_cast<std::size_t>(i)));
        if (!record) continue;
        InsertRow(static_cast<std::uint32_t>(i), *record);
        ++added;
    }
    return added;
}

std::optional<int> MessageList::UpdateMsg(std::int32_t number) {
    INDEXREC record;
    const int row = FindItemByNumber(number, record);
    if (row < 0) return std::nullopt;
    if (const std::int8_t image = ImageOf(record.Status); image >= 0)
        rows_[static_cast<std::size_t>(row)].image = image;
    return row;
}

int MessageList::FindItemByNumber(std::int32_t number, INDEXREC& record) {
    SyncNumbers();
    const auto found = std::find(numbers_.begin(), numbers_.end(), number);
    if (found == numbers_.end()) return -1;
    const auto read =
        index_.ReadAt(IndexRecordOffset(static_cast<std::size_t>(found - numbers_.begin())));
    if (!read) return -1;
    // The caller gets the record even when no row shows it and the result is -1; on an unknown
    // number or a failed read it stays unchanged.
    record = *read;
    for (int row = 0; row < RowCount(); ++row)
        if (RowNumber(row) == number) return row;
    return -1;
}

// Relies on numbers ascending in file order. For 8 in 3, 5, 8, 12 it probes 5, then 8, and returns
// the offset of record 2. An empty index starts with hi at -1 and skips the loop.
std::int64_t MessageList::BinarySearch(std::int32_t number) {
    SyncNumbers();
    int lo = 0;
    int hi = static_cast<int>(numbers_.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::int32_t at = numbers_[static_cast<std::size_t>(mid)];
        if (at < number)
            lo = mid + 1;
        else if (at > number)
            hi = mid - 1;
        else
            return IndexRecordOffset(static_cast<std::size_t>(mid));
    }
    return -1;
}

bool MessageList::FillFromFile(std::string_view filterPath) {
    SharedFile filter;
    // Opened before the rows are cleared, so a failure leaves the present list standing.
    if (!filter.Open(filterPath)) return false;
    rows_.clear();
    SyncNumbers();
    long long listed = 0;
    ScanIndexRecords(filter, 0, [&](std::size_t, const INDEXREC& record) {
        // Counts records missing from the index too, so the total written can exceed the number of
        // rows.
        ++listed;
        const std::int64_t offset = BinarySearch(record.Number);
        if (offset < 0) {
            dialogs_.ShowMessage(lister_text::kNotFoundInIndex, {}, BoxIcon::None);
            return;
        }
        const auto index = static_cast<std::uint32_t>((offset - INDEX_HEADER_SIZE) / INDEXREC_SIZE);
        // The image comes from the status in the filter file's record, not from the index.
        rows_.push_back({index, ImageOf(record.Status)});
    });
    Sort(kNewestFirst);
    status_.SetStatusText(CountText(lister_text::kMsgsInList, listed));
    return true;
}

void MessageList::Sort(SortOrder order) {
    order_ = order;
    SyncNumbers();
    if (SortsByNumber(order.column)) {
        // Stable, so rows with equal keys keep their previous relative order.
        std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
            INDEXREC ra, rb;
            ra.Number = NumberOf(a.record);
            rb.Number = NumberOf(b.record);
            return CompareRecords(ra, rb, order) < 0;
        });
        return;
    }
    const int direction = order.flag ? 1 : -1;
    if (order.column == COL_SIZE || order.column == COL_KIND) {
        // Keys are gathered by record index in one pass, which spares the comparison any file
        // reads.
        std::vector<std::int32_t> keys(numbers_.size());
        ScanIndexRecords(reader_, 0, [&](std::size_t index, const INDEXREC& record) {
            // The file may have grown since the buffer was sized; records beyond it are ignored.
            if (index < keys.size())
                keys[index] =
                    order.column == COL_SIZE ? record.Size : static_cast<signed char>(record.Kind);
        });
        const auto key = [&](std::uint32_t record) {
            return record < keys.size() ? keys[record] : 0;
        };
        std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
            // Multiplying by -1 reverses the order but leaves ties at 0, so they stay stable both
            // ways.
            return direction * ThreeWay(key(a.record), key(b.record)) < 0;
        });
        return;
    }
    TextKeys keys;
    keys.width = order.column == COL_TITLE ? std::tuple_size_v<decltype(INDEXREC::Title)> : 7;
    // The NUL fill marks where a shorter text ends and gives an unread record an empty key. A
    // copied text must not exceed width, or it would run into the next record's slot.
    keys.bytes.assign(numbers_.size() * keys.width, '\0');
    ScanIndexRecords(reader_, 0, [&](std::size_t index, const INDEXREC& record) {
        if (index >= numbers_.size()) return;
        std::string_view text;
        switch (order.column) {
            case COL_TITLE:
                text = FieldView(record.Title);
                break;
            case COL_DEST:
                text = FieldView(record.To);
                break;
            case COL_SRC:
                text = FieldView(record.From);
                break;
            default:
                text = FieldView(record.AtBbs);
                break;
        }
        std::copy(text.begin(), text.end(),
                  keys.bytes.begin() + static_cast<std::ptrdiff_t>(index * keys.width));
    });
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        return direction * CompareListText(keys.At(a.record), keys.At(b.record)) < 0;
    });
}

bool MessageList::TakeSelectedRow(int row) {
    if (row == lastShownItem_) return false;
    lastShownItem_ = row;
    return true;
}

void MessageList::CleanupWindow(const Settings& settings, bool forwarderRuns) {
    // Both handles are released before TrimIndex works on the same path.
    Close();
    const int active = settings.Number(Key::BbsActive);
    // A failed trim keeps the index whole, and the next close tries again.
    if (!forwarderRuns) (void)TrimIndex(indexPath_, active);
}

}  // namespace qim
