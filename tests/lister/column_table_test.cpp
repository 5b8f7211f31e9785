/*
 * Checks how the message list keeps its columns: order, widths and sort direction, and the split
 * between the panes. Most tests load a ColumnTable from settings in a temporary folder, change it,
 * and then look at both the table and the raw keys in the settings file. A layout travels as nine
 * slot texts by position; dragging works on a vector of such rows, which goes back to the table to
 * be checked and saved. Sorting and cell texts are checked on hand-made index records, without a
 * list.
 */
#include "lister/column_table.h"

#include <gtest/gtest.h>

#include "lister/pane_split.h"
#include "platform/profile.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qim;

std::vector<std::string> AsRows(const std::array<std::string, kColumnCount>& slots) {
    return std::vector<std::string>(slots.begin(), slots.end());
}

// The rows must not outnumber the columns, as the copy has no check of its own; missing rows leave
// empty slots.
std::array<std::string, kColumnCount> AsSlots(const std::vector<std::string>& rows) {
    std::array<std::string, kColumnCount> slots;
    std::copy(rows.begin(), rows.end(), slots.begin());
    return slots;
}

// A result of "-" means that the key is not in the file, which lets a test show that nothing was
// written.
std::string Ini(const Settings& settings, const char* section, const char* key) {
    return platform::GetPrivateProfileString(section, key, "-", 20, settings.iniPath());
}

TEST(ColumnTable, DefaultLayoutAndSlots) {
    qim::test::TempDir dir;
    ColumnTable table;
    table.LoadColumns(qim::test::TestSettings());
    // The digit in a slot text belongs to the column and not to its position: "1.Kind Msg" stands
    // last, at position 8.
    EXPECT_EQ(AsRows(table.OrderSlots()),
              (std::vector<std::string>{"0.Msg Number", "2.Destination Call", "3.Source Call",
                                        "4.Msg Title", "5.Msg Size", "6.@BBS", "7.Date of Msg",
                                        "8.Original Date", "1.Kind Msg"}));
    EXPECT_EQ(table.Width(COL_TITLE), 180);
    EXPECT_EQ(table.Width(COL_KIND), 40);
    EXPECT_EQ(table.ColumnAt(4), COL_SIZE);
    // Nine columns fill positions 0 to 8, so 9 is the first one past the end.
    EXPECT_EQ(table.ColumnAt(9), std::nullopt);
    EXPECT_TRUE(Column(COL_SIZE).rightAligned);
    EXPECT_EQ(Column(COL_DEST).title, "destination");
}

TEST(ColumnTable, DraggingKindToSlotOneWritesTheNewPositions) {
    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    ColumnTable table;
    table.LoadColumns(settings);
    std::vector<std::string> rows = AsRows(table.OrderSlots());
    ASSERT_TRUE(CanDragOrderRow(8));
    // The row is taken out at 8 and put in at 1, so the rows from 1 to 7 each move down by one:
    // the destination goes from 1 to 2, the original date from 7 to 8.
    EXPECT_EQ(DropOrderRow(rows, 8, 1, true), DropResult::Moved);
    ASSERT_TRUE(table.ApplyOrderSlots(settings, AsSlots(rows)));
    const struct {
        const char* key;
        const char* position;
    } expected[] = {{"MSGLIST", "0"},   {"DESTLIST", "2"},  {"SRCLIST", "3"},
                    {"TITLELIST", "4"}, {"SIZELIST", "5"},  {"DATELIST", "7"},
                    {"BBSLIST", "6"},   {"RDATELIST", "8"}, {"KINDLIST", "1"}};
    for (const auto& e : expected) EXPECT_EQ(Ini(settings, "HEADER", e.key), e.position) << e.key;
    EXPECT_EQ(table.Position(COL_KIND), 1);
    // The next start reads the same layout back.
    ColumnTable again;
    again.LoadColumns(settings);
    EXPECT_EQ(AsRows(again.OrderSlots()), rows);
}

TEST(ColumnTable, FirstRowNeitherMovesNorTakesADrop) {
    std::vector<std::string> rows = {"0.Msg Number", "2.Destination Call", "3.Source Call"};
    const auto before = rows;
    EXPECT_FALSE(CanDragOrderRow(0));
    EXPECT_EQ(DropOrderRow(rows, 2, 0, true), DropResult::Refused);
    EXPECT_EQ(DropOrderRow(rows, 0, 2, true), DropResult::Refused);
    // A drop on the row itself is no error, but gives nothing to save.
    EXPECT_EQ(DropOrderRow(rows, 2, 2, true), DropResult::Unchanged);
    EXPECT_EQ(DropOrderRow(rows, 1, 2, false), DropResult::Unchanged);  // dropped elsewhere
    EXPECT_EQ(rows, before);
    // A target of -1 puts the row at the end: row 1 of three becomes row 2.
    EXPECT_EQ(DropOrderRow(rows, 1, -1, true), DropResult::Moved);  // below the last row
    EXPECT_EQ(rows,
              (std::vector<std::string>{"0.Msg Number", "3.Source Call", "2.Destination Call"}));
}

TEST(ColumnTable, BadSlotsOrPositionsAreNotTaken) {
    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    ColumnTable table;
    table.LoadColumns(settings);
    auto slots = table.OrderSlots();
    // The source call now stands twice and the title is missing, so the nine slots no longer name
    // nine columns.
    slots[3] = slots[2];
    EXPECT_FALSE(table.ApplyOrderSlots(settings, slots));
    // The refusal comes before this key is written.
    EXPECT_EQ(Ini(settings, "HEADER", "SRCLIST"), "-");
    // Positions edited by hand into a repeat fall back to the default layout.
    settings.WriteNumber(Key::HeaderKindList, 1);
    table.LoadColumns(settings);
    // Kind at 1 collides with the destination's default position 1. Kind does not keep the 1 but
    // goes back to 8, so one bad key undoes its own change as well.
    EXPECT_EQ(table.Position(COL_KIND), 8);
    EXPECT_EQ(table.Position(COL_DEST), 1);
}

TEST(ColumnTable, SaveColumnsWritesWidthsByPosition) {
    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    ColumnTable table;
    table.LoadColumns(settings);
    // Widths are given from left to right. In the default layout the third, 62, belongs to the
    // source call and the last, 41, to the kind.
    table.SaveColumns(settings, {81, 61, 62, 181, 51, 52, 101, 102, 41});
    EXPECT_EQ(Ini(settings, "BBS", "MSGLIST"), "81");
    EXPECT_EQ(Ini(settings, "BBS", "SRCLIST"), "62");
    EXPECT_EQ(Ini(settings, "BBS", "KINDLIST"), "41");
    // Saving widths also writes the positions, under the same key names but in section HEADER.
    EXPECT_EQ(Ini(settings, "HEADER", "BBSLIST"), "5");
}

TEST(ColumnTable, ClicksTurnEachColumnsDirection) {
    ColumnTable table;
    EXPECT_EQ(table.OrderAt(0)->flag, true);  // what the first fill sorts by
    EXPECT_EQ(table.OrderAt(0)->flag, true);  // and it turns nothing
    // The first click on a column gives true, and each further click on it turns the flag: true,
    // false, true.
    const auto first = table.ClickColumn(3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->column, COL_TITLE);
    EXPECT_TRUE(first->flag);
    EXPECT_FALSE(table.ClickColumn(3)->flag);
    EXPECT_TRUE(table.ClickColumn(3)->flag);
    EXPECT_TRUE(table.ClickColumn(0)->flag);  // other columns keep their own flag
    // A click past the last column gives no order and must be checked for before use.
    EXPECT_EQ(table.ClickColumn(12), std::nullopt);
}

TEST(ColumnTable, CompareRecordsFollowsEachColumnsRule) {
    INDEXREC a = qim::test::Record(1, ' ', "abc");
    INDEXREC b = qim::test::Record(2, ' ', "ABD");
    a.Size = 10;
    b.Size = 5;
    // A result of 1 places the first record after the second: number 1 comes below number 2. A
    // false flag swaps the sign.
    EXPECT_EQ(CompareRecords(a, b, {COL_MSG, true}), 1);  // highest number first
    EXPECT_EQ(CompareRecords(a, b, {COL_MSG, false}), -1);
    EXPECT_EQ(CompareRecords(a, b, {COL_DATE, true}), 1);
    EXPECT_EQ(CompareRecords(a, b, {COL_SIZE, true}), 1);  // smallest first
    // Case is ignored at first, so "abc" against "ABD" is decided by c and D.
    EXPECT_EQ(CompareRecords(a, b, {COL_TITLE, true}), -1);
    EXPECT_EQ(CompareRecords(a, b, {COL_TITLE, false}), 1);
    EXPECT_EQ(CompareRecords(a, a, {COL_TITLE, true}), 0);
    // Texts that differ in case alone are still ordered, with the small letter first; a shorter
    // text comes before a longer one that it begins.
    EXPECT_EQ(CompareListText("abc", "ABC"), -1);
    EXPECT_EQ(CompareListText("ab", "ABC"), -1);
    EXPECT_EQ(CompareListText("b", "A"), 1);
}

TEST(ColumnTable, ColumnTexts) {
    INDEXREC r = qim::test::Record(42, 'N', "Title");
    r.Size = 1234;
    SetField(r.Date, "960102");
    // The plain text is padded on the left to eight characters, while the flag asks for the form
    // without padding.
    EXPECT_EQ(ColumnText(COL_MSG, r, false), "      42");
    EXPECT_EQ(ColumnText(COL_MSG, r, true), "42");
    EXPECT_EQ(ColumnText(COL_KIND, r, false), "B");
    EXPECT_EQ(ColumnText(COL_SIZE, r, false), "1234");
    EXPECT_EQ(ColumnText(COL_DEST, r, false), "ALL   ");
    EXPECT_EQ(ColumnText(COL_DATE, r, false), "21:07 05MAR02");
    EXPECT_EQ(ColumnText(COL_RDATE, r, false), "960102");
    // The same flag turns the six digits of year, month and day into a readable date.
    EXPECT_EQ(ColumnText(COL_RDATE, r, true), "Tue, Jan 02 96");
}

TEST(PaneSplit, SharesFallBackOutsideZeroToOne) {
    const struct {
        const char* text;
        double share;
    } cases[] = {{"0", 0.3},   {"1", 0.3},         {"2.5", 0.3},   {"0.45", 0.45}, {"", 0.3},
                 {"abc", 0.3}, {"0.250000", 0.25}, {"-0.2", -0.2}, {" 0.5x", 0.5}};
    // Both 0 and 1 give the fallback, as do larger numbers and text without a number. A leading
    // blank and trailing letters are passed over, so " 0.5x" gives 0.5.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseSplitShare(c.text, 0.3), c.share) << c.text;
    EXPECT_EQ(SplitShareText(0.3), "0.300000");

    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    EXPECT_DOUBLE_EQ(ReadSplitShares(settings).tree, 0.3);
    EXPECT_DOUBLE_EQ(ReadSplitShares(settings).list, 0.7);
    // The pair is tree first, then list; SPLITER1 holds the second of them, 0.6, written with six
    // decimals.
    ASSERT_TRUE(WriteSplitShares(settings, {0.25, 0.6}));
    EXPECT_EQ(Ini(settings, "BBS", "SPLITER1"), "0.600000");
    EXPECT_DOUBLE_EQ(ReadSplitShares(settings).tree, 0.25);
}

}  // namespace
