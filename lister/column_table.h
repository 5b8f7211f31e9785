// The nine columns of the BBS list: titles, settings keys, widths and positions, the texts
// each shows, the order the list sorts in when a column is clicked, and the column-order
// dialog's slots and drag rules.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/index_record.h"
#include "common/settings.h"

namespace qim {

// Column identities; the tables below are indexed by them.
enum ColumnId : int {
    COL_MSG = 0,
    COL_SRC = 1,
    COL_DEST = 2,
    COL_TITLE = 3,
    COL_DATE = 4,
    COL_SIZE = 5,
    COL_BBS = 6,
    COL_RDATE = 7,
    COL_KIND = 8,
};
inline constexpr int kColumnCount = 9;

struct ColumnInfo {
    ColumnId id;
    std::string_view title;
    Key widthKey;     // [BBS]
    Key positionKey;  // [HEADER]
    bool rightAligned;
    std::string_view orderName;  // its row in the column-order dialog
};

const ColumnInfo& Column(ColumnId id);

// The direction of a sort by one column: with flag 1 numbers and the message number go
// highest first, size and kind smallest first, texts A to Z; flag 0 reverses each.
struct SortOrder {
    ColumnId column = COL_MSG;
    bool flag = true;
};

// The order a freshly filled list is in: highest message number first.
inline constexpr SortOrder kNewestFirst{COL_MSG, true};

// -1, 0 or 1: whether record a sorts before, with or after b.
int CompareRecords(const INDEXREC& a, const INDEXREC& b, SortOrder order);

// The string order of the text columns: bytes compared with the letters folded to one
// case; texts equal so far are ordered by their first small letter before a capital.
int CompareListText(std::string_view a, std::string_view b);

// The text of a column for a record, in the DOS character set (the window converts it).
// The "Rcv Date" column shows the formatted date when the lister draws the rows itself.
std::string ColumnText(ColumnId column, const INDEXREC& record, bool ownerDrawn);

// Whether the drag list takes a drop; Refused sounds the stop beep.
enum class DropResult { Moved, Unchanged, Refused };

class ColumnTable {
  public:
    ColumnTable();

    // [HEADER] positions and [BBS] widths of all nine columns. Positions that are not each
    // of 0..8 once, with "Msg" first, give the default layout.
    void LoadColumns(const Settings& settings);
    // Writes each column's width (taken by its position) and position.
    void SaveColumns(const Settings& settings,
                     const std::array<int, kColumnCount>& widthByPosition) const;

    int Position(ColumnId id) const { return position_[id]; }
    int Width(ColumnId id) const { return width_[id]; }
    // The column shown at that index; nothing for an index no column has.
    std::optional<ColumnId> ColumnAt(int position) const;

    bool SortFlag(ColumnId id) const { return sortFlag_[id] != 0; }
    // The order a click on the column at `position` sorts in; the column's flag then turns
    // for the next click. Nothing for an index no column has (the list stays as it is).
    std::optional<SortOrder> ClickColumn(int position);
    // The order of a sort by the column at `position` without turning its flag.
    std::optional<SortOrder> OrderAt(int position) const;

    // The column-order dialog: slot p names the column at position p.
    std::array<std::string, kColumnCount> OrderSlots() const;
    // After OK: the columns take the slots' positions ("Msg" stays first) and [HEADER] is
    // written. Call SaveColumns before, with the widths as they were. False, with nothing
    // changed, when the slots do not name each column once.
    bool ApplyOrderSlots(const Settings& settings,
                         const std::array<std::string, kColumnCount>& slots);

  private:
    std::array<int, kColumnCount> position_{};
    std::array<int, kColumnCount> width_{};
    std::array<std::uint8_t, kColumnCount> sortFlag_{};
};

// The drag list of the column-order dialog: the first row never moves and takes no drop.
bool CanDragOrderRow(int item);
// Dropping `dragged` on `target` (-1: below the last row); `overList` tells whether the
// drop point lies on the list itself.
DropResult DropOrderRow(std::vector<std::string>& rows, int dragged, int target, bool overList);

}  // namespace qim
