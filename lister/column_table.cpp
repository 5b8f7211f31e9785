/*
 * Keeps the layout and sort direction of the list's columns and compares and formats records by
 * column. Positions, widths and sort flags are arrays indexed by ColumnId, whereas the window
 * speaks in positions, so ColumnAt translates a position back to an identity. A click goes through
 * OrderAt to a SortOrder, which CompareRecords then applies to pairs of records. The column-order
 * dialog works on plain strings, whose leading numbers lead back to the columns. All of this
 * relies on the positions being a permutation of 0 to 8 with Msg at 0, which is checked before a
 * new layout is taken over.
 */
#include "lister/column_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/string_helpers.h"
#include "lister/date_texts.h"
#include "lister/field_view.h"

namespace qim {
namespace {

// By identity. The order names carry the number the dialog's rows are read back by.
constexpr std::array<ColumnInfo, kColumnCount> kColumns = {{
    {COL_MSG, "Msg", Key::BbsMsgList, Key::HeaderMsgList, false, "0.Msg Number"},
    {COL_SRC, "Source", Key::BbsSrcList, Key::HeaderSrcList, false, "3.Source Call"},
    {COL_DEST, "destination", Key::BbsDestList, Key::HeaderDestList, false, "2.Destination Call"},
    {COL_TITLE, "Title", Key::BbsTitleList, Key::HeaderTitleList, false, "4.Msg Title"},
    {COL_DATE, "Date", Key::BbsDateList, Key::HeaderDateList, false, "7.Date of Msg"},
    {COL_SIZE, "Size", Key::BbsSizeList, Key::HeaderSizeList, true, "5.Msg Size"},
    {COL_BBS, "@BBS", Key::BbsBbsList, Key::HeaderBbsList, false, "6.@BBS"},
    {COL_RDATE, "Rcv Date", Key::BbsRDateList, Key::HeaderRDateList, false, "8.Original Date"},
    {COL_KIND, "Kind", Key::BbsKindList, Key::HeaderKindList, false, "1.Kind Msg"},
}};

// The order in which [HEADER] is written after the column-order dialog.
constexpr std::array<ColumnId, kColumnCount> kHeaderWriteOrder = {
    COL_MSG, COL_DEST, COL_SRC, COL_TITLE, COL_SIZE, COL_DATE, COL_BBS, COL_RDATE, COL_KIND};

int Sign(long long value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Nine values that are all in range and never repeat must cover 0 to 8, so no separate check for
// gaps is needed. The range test comes first because p then serves as an index into seen.
bool IsPermutationWithMsgFirst(const std::array<int, kColumnCount>& position) {
    std::array<bool, kColumnCount> seen{};
    for (int p : position) {
        if (p < 0 || p >= kColumnCount || seen[static_cast<std::size_t>(p)]) return false;
        seen[static_cast<std::size_t>(p)] = true;
    }
    return position[COL_MSG] == 0;
}

// Msg, destination, Source, Title, Size, @BBS, Date, Rcv Date, Kind; by identity.
constexpr std::array<int, kColumnCount> kDefaultPositions = {0, 2, 1, 3, 6, 4, 5, 7, 8};
// Indexed by identity like the positions, not by place on the screen: the 100 at index 4 belongs
// to Date, which stands at position 6.
constexpr std::array<int, kColumnCount> kDefaultWidths = {80, 60, 60, 180, 100, 50, 50, 100, 40};

// Parsing stops at the first character that is no digit, so "3.Source Call" gives 3. Text without
// a number at its very start, or with one too large for an int, gives nothing.
std::optional<int> LeadingNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The dialog's numbers are not the ColumnId values: 3 finds COL_SRC, whose identity is 1.
std::optional<ColumnId> ColumnByOrderNumber(int number) {
    for (const ColumnInfo& column : kColumns)
        if (LeadingNumber(column.orderName) == number) return column.id;
    return std::nullopt;
}

}  // namespace

// The id is used directly as an index, so the rows of kColumns must stay in ColumnId order.
const ColumnInfo& Column(ColumnId id) {
    return kColumns[static_cast<std::size_t>(id)];
}

int CompareListText(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Compared as unsigned, so a byte above 127 that the folding leaves alone ranks after the
        // ASCII characters instead of before them.
        const auto fa = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto fb = static_cast<unsigned char>(UpperAscii(b[i]));
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    // A text that is the beginning of the other comes first, whatever its case: "ab" goes before
    // "ABC".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Here the texts differ in letter case at most. For "Abc" against "abc" the first difference
    // has the capital in a, so the result is 1 and "abc" goes first.
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return (a[i] >= 'a' && a[i] <= 'z') ? -1 : 1;
    return 0;
}

int CompareRecords(const INDEXREC& a, const INDEXREC& b, SortOrder order) {
    const int direction = order.flag ? 1 : -1;
    switch (order.column) {
        case COL_MSG:
        case COL_DATE:
        case COL_RDATE:
            // Both date columns sort by message number, not by the date text. The operands are
            // swapped to put the highest first: with flag 1, a = 12 and b = 9 give Sign(-3) = -1,
            // so 12 goes before 9. Widening before the subtraction keeps two far-apart 32-bit
            // numbers from overflowing.
            return direction * Sign(static_cast<long long>(b.Number) - a.Number);
        case COL_SIZE:
            return direction * Sign(static_cast<long long>(a.Size) - b.Size);
        case COL_KIND:
            // The cast fixes the order whether or not plain char is signed: a Kind byte of 0x90
            // counts as -112 and sorts before every letter.
            return direction * Sign(static_cast<long long>(static_cast<signed char>(a.Kind)) -
                                    static_cast<signed char>(b.Kind));
        case COL_DEST:
            return direction * CompareListText(FieldView(a.To), FieldView(b.To));
        case COL_SRC:
            return direction * CompareListText(FieldView(a.From), FieldView(b.From));
        case COL_TITLE:
            return direction * CompareListText(FieldView(a.Title), FieldView(b.Title));
        case COL_BBS:
            return direction * CompareListText(FieldView(a.AtBbs), FieldView(b.AtBbs));
    }
    return 0;
}

std::string ColumnText(ColumnId column, const INDEXREC& record, bool ownerDrawn) {
    char number[16];
    switch (column) {
        case COL_MSG:
            // Without owner drawing the number is padded with spaces to eight places, so 123 gets
            // five in front.
            std::snprintf(number, sizeof number, ownerDrawn ? "%ld" : "%8ld",
                          static_cast<long>(record.Number));
            return number;
        case COL_KIND:
            // A zero Kind gives an empty text rather than a string holding one NUL.
            return record.Kind == 0 ? std::string() : std::string(1, record.Kind);
        case COL_DEST:
            return std::string(FieldView(record.To));
        case COL_SRC:
            return std::string(FieldView(record.From));
        case COL_TITLE:
            return std::string(FieldView(record.Title));
        case COL_SIZE:
            std::snprintf(number, sizeof number, "%ld", static_cast<long>(record.Size));
            return number;
        case COL_BBS:
            return std::string(FieldView(record.AtBbs));
        case COL_DATE:
            return std::string(FieldView(record.RcvDate));
        case COL_RDATE:
            return ownerDrawn ? FormatRcvDate(FieldView(record.Date))
                              : std::string(FieldView(record.Date));
    }
    return {};
}

ColumnTable::ColumnTable() {
    position_ = kDefaultPositions;
    width_ = kDefaultWidths;
    // Every column starts with flag 1, so its first click sorts in the direction SortOrder
    // describes for that flag.
    sortFlag_.fill(1);
}

void ColumnTable::LoadColumns(const Settings& settings) {
    std::array<int, kColumnCount> position{};
    for (const ColumnInfo& column : kColumns) {
        width_[column.id] = settings.Number(column.widthKey);
        position[column.id] = settings.Number(column.positionKey);
    }
    // One bad entry, such as two columns both at 4, discards all nine positions, but the widths
    // just read are kept.
    position_ = IsPermutationWithMsgFirst(position) ? position : kDefaultPositions;
}

void ColumnTable::SaveColumns(const Settings& settings,
                              const std::array<int, kColumnCount>& widthByPosition) const {
    for (const ColumnInfo& column : kColumns) {
        // The widths come from the window, not from width_. In the default layout Source is at
        // position 2, so its width is widthByPosition[2].
        const int position = position_[column.id];
        settings.WriteNumber(column.widthKey, widthByPosition[static_cast<std::size_t>(position)]);
        settings.WriteNumber(column.positionKey, position);
    }
}

std::optional<ColumnId> ColumnTable::ColumnAt(int position) const {
    // Each position belongs to one column, so the first match is the only one; -1 or 9 finds none.
    for (const ColumnInfo& column : kColumns)
        if (position_[column.id] == position) return column.id;
    return std::nullopt;
}

std::optional<SortOrder> ColumnTable::OrderAt(int position) const {
    const auto column = ColumnAt(position);
    if (!column) return std::nullopt;
    return SortOrder{*column, sortFlag_[*column] != 0};
}

std::optional<SortOrder> ColumnTable::ClickColumn(int position) {
    const auto order = OrderAt(position);
    // The returned order still holds the flag from before the turn. As OrderAt alone turns
    // nothing, a first click on Msg after the initial sort gives highest first again, and the
    // second gives lowest first.
    if (order) sortFlag_[order->column] = order->flag ? 0 : 1;
    return order;
}

std::array<std::string, kColumnCount> ColumnTable::OrderSlots() const {
    std::array<std::string, kColumnCount> slots;
    // Inverts the position table; the default layout puts "2.Destination Call" in slot 1 and
    // "3.Source Call" in slot 2.
    for (const ColumnInfo& column : kColumns)
        slots[static_cast<std::size_t>(position_[column.id])] = column.orderName;
    return slots;
}

bool ColumnTable::ApplyOrderSlots(const Settings& settings,
                                  const std::array<std::string, kColumnCount>& slots) {
    std::array<int, kColumnCount> position{};
    // A column that no slot names keeps -1 and fails the permutation check below. That also
    // catches a column named twice, since another one must then be missing.
    position.fill(-1);
    position[COL_MSG] = 0;
    // Slot 0 is not read, because Msg is already fixed there. "1.Kind Msg" in slot 1 sets
    // position[COL_KIND] to 1.
    for (int slot = 1; slot < kColumnCount; ++slot) {
        const auto number = LeadingNumber(slots[static_cast<std::size_t>(slot)]);
        const auto column = number ? ColumnByOrderNumber(*number) : std::nullopt;
        if (!column || *column == COL_MSG) return false;
        position[*column] = slot;
    }
    if (!IsPermutationWithMsgFirst(position)) return false;
    position_ = position;
    for (ColumnId id : kHeaderWriteOrder)
        settings.WriteNumber(Column(id).positionKey, position_[id]);
    return true;
}

bool CanDragOrderRow(int item) {
    return item > 0;
}

DropResult DropOrderRow(std::vector<std::string>& rows, int dragged, int target, bool overList) {
    // Tested before everything else, so a drop on the first row is refused even when overList is
    // false.
    if (dragged == 0 || target == 0) return DropResult::Refused;
    if (target == dragged) return DropResult::Unchanged;
    const int count = static_cast<int>(rows.size());
    if (dragged < 0 || dragged >= count || target < -1 || !overList) return DropResult::Unchanged;
    // The cut is at the end, so the leading number that ApplyOrderSlots reads survives.
    std::string moved = rows[static_cast<std::size_t>(dragged)].substr(0, 31);
    // The row is taken out first, so target counts in the shortened list and becomes the row's
    // final index. In A B C D E, dropping 1 on 3 gives A C D B E, and dropping 3 on 1 gives A D B
    // C E. Dropping 1 on 4 meets a list of four rows and appends.
    rows.erase(rows.begin() + dragged);
    if (target == -1 || target >= static_cast<int>(rows.size()))
        rows.push_back(std::move(moved));
    else
        rows.insert(rows.begin() + target, std::move(moved));
    return DropResult::Moved;
}

}  // namespace qim
