/*
 * Checks how folder criteria select messages, first on single records and then through the view
 * that lists them. The record tests turn a date criterion into text with CriteriaDateText and hand
 * it to MeetsCriteria. The view tests share a five-record index, BBS/BBS.RCV, which must exist
 * before view.Setup(). From there ShowFolder filters through numbered level files down to the
 * chosen folder, while Search filters the whole index into BBS/BBS.BBS.
 */
#include "lister/folder_filter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lister/bbs_view.h"
#include "lister/lister_texts.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

// The five text arguments share one type, so a swapped pair compiles without complaint.
INDEXREC Header(std::int32_t number, char status, std::string_view from, std::string_view to,
                std::string_view atBbs, std::string_view title, std::string_view rcvDate) {
    INDEXREC record = qim::test::Record(number, status, title);
    SetField(record.From, from);
    SetField(record.To, to);
    SetField(record.AtBbs, atBbs);
    SetField(record.RcvDate, rcvDate);
    return record;
}

const std::tm kToday = qim::test::FakeClock(2002, 3, 5).now;

TEST(FolderFilter, StatusMaskAndCriteria) {
    const INDEXREC record =
        Header(1, 'N', "AB1CD ", "ALL   ", "WW    ", "Linux news", "21:07 05MAR02");
    FOLDERREC none;
    const auto with = [](auto change) {
        FOLDERREC folder;
        change(folder);
        return folder;
    };
    // Mask bits: 0x40 takes N, 0x10 takes R, E and F, 0x20 takes G, 0x04 takes K, 0x08 takes M.
    // Their sum, 124, is special: like mask 0 it lets a blank status through, whereas 0x5C or 125
    // rejects a status that has no bit. Source and destination words match at the start of the
    // field, so AB hits AB1CD and CD misses it; title and date text match anywhere, so MAR02 hits
    // 05MAR02.
    const struct {
        const char* what;
        FOLDERREC criteria;
        char status;
        bool passes;
    } cases[] = {
        {"no criterion", none, 'N', true},
        {"mask 0 takes any status", none, 'A', true},
        {"mask 124 takes any status", with([](auto& f) { f.StatusMask = 124; }), ' ', true},
        {"received is N", with([](auto& f) { f.StatusMask = 0x40; }), 'N', true},
        {"received is not R", with([](auto& f) { f.StatusMask = 0x40; }), 'R', false},
        {"read takes R", with([](auto& f) { f.StatusMask = 0x10; }), 'R', true},
        {"read takes E", with([](auto& f) { f.StatusMask = 0x10; }), 'E', true},
        {"read takes F", with([](auto& f) { f.StatusMask = 0x10; }), 'F', true},
        {"get is G", with([](auto& f) { f.StatusMask = 0x20; }), 'G', true},
        {"killed is K", with([](auto& f) { f.StatusMask = 0x04; }), 'K', true},
        {"moved is M", with([](auto& f) { f.StatusMask = 0x08; }), 'M', true},
        {"a mask never takes blank", with([](auto& f) { f.StatusMask = 0x5C; }), ' ', false},
        {"a mask never takes A", with([](auto& f) { f.StatusMask = 0x7C | 1; }), 'A', false},
        {"source prefix, any case", with([](auto& f) { f.SourceWords = "xy, ab"; }), 'N', true},
        {"source no match", with([](auto& f) { f.SourceWords = "XY,CD"; }), 'N', false},
        {"destination", with([](auto& f) { f.DestWords = "AL"; }), 'N', true},
        {"@BBS", with([](auto& f) { f.AtBbsWords = "WW"; }), 'N', true},
        {"title anywhere, any case", with([](auto& f) { f.TitleWords = "NEWS"; }), 'N', true},
        {"title no match", with([](auto& f) { f.TitleWords = "sport"; }), 'N', false},
        {"criteria are alternatives", with([](auto& f) {
             f.SourceWords = "XY";
             f.DestWords = "ALL";
         }),
         'N', true},
        {"all set ones fail", with([](auto& f) {
             f.SourceWords = "XY";
             f.DestWords = "QQ";
         }),
         'N', false},
        {"blank-led text is unset", with([](auto& f) {
             // A leading blank switches the whole text off. With both off no criterion is left, so
             // the record passes although neither word occurs in it.
             f.SourceWords = " XY";
             f.TitleWords = " sport";
         }),
         'N', true},
        {"TODAY is 05MAR02", with([](auto& f) { f.Date = "TODAY"; }), 'N', true},
        {"plain date text", with([](auto& f) { f.Date = "MAR02"; }), 'N', true},
        {"other date", with([](auto& f) { f.Date = "06MAR02"; }), 'N', false},
        {"blank-led date is unset", with([](auto& f) { f.Date = " 06MAR02"; }), 'N', true},
        {"mask before criteria", with([](auto& f) {
             // Status N fails the G mask, and the matching destination can't make up for it: the
             // mask is a condition of its own, not one of the alternatives.
             f.StatusMask = 0x20;
             f.DestWords = "ALL";
         }),
         'N', false},
    };
    for (const auto& c : cases) {
        INDEXREC tested = record;
        tested.Status = c.status;
        EXPECT_EQ(MeetsCriteria(tested, c.criteria, CriteriaDateText(c.criteria, kToday)), c.passes)
            << c.what;
    }
}

// The result has the form of the date part of RcvDate, so it can be searched for as plain text. A
// criterion that begins with TODAY is replaced whatever follows it; lower-case "today" passes
// through unchanged.
TEST(FolderFilter, DateTextOfACriterion) {
    FOLDERREC folder;
    EXPECT_EQ(CriteriaDateText(folder, kToday), "");
    folder.Date = "TODAYS";
    EXPECT_EQ(CriteriaDateText(folder, kToday), "05MAR02");
    folder.Date = "today";
    EXPECT_EQ(CriteriaDateText(folder, kToday), "today");
    EXPECT_EQ(CriteriaDateText(folder, qim::test::FakeClock(1999, 12, 31).now), "today");
    folder.Date = "TODAY";
    EXPECT_EQ(CriteriaDateText(folder, qim::test::FakeClock(2000, 1, 1).now), "01JAN00");
}

class FolderViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory("BBS");
        // Chosen to tell the filters apart: 101 alone is from the day before and at WW, 103 has AB
        // in its sender but not at the start, and 104 has a blank status.
        qim::test::WriteIndex(
            "BBS/BBS.RCV",
            {Header(101, 'N', "AB1CD", "ALL", "WW", "Linux news", "10:00 04MAR02"),
             Header(102, 'G', "AB1CD", "QQ9ZZZ", "EU", "Antenna", "11:00 05MAR02"),
             Header(103, 'R', "XY2AB", "ALL", "EU", "Linux kernel", "12:00 05MAR02"),
             Header(104, ' ', "AB1CD", "ALL", "EU", "Linux help", "13:00 05MAR02"),
             Header(105, 'N', "AB1CD", "ALL", "EU", "Linux kernel", "14:00 05MAR02")},
            4711);
        ASSERT_TRUE(view.Setup());
    }

    // Adds a folder under `parent` with criteria; its Id.
    std::int32_t AddFolder(std::int32_t parent, auto change) {
        FOLDERREC work;
        change(work);
        EXPECT_EQ(view.Tree().ApplyDialogResult(FOLDERS_NEW_FOLDER, work, parent),
                  FolderChange::Added);
        // A new folder is appended, so the last one is the one just added.
        return view.Tree().Folders().back().Id;
    }

    // Message numbers in display order, the reverse of file order: 105 comes before 101.
    std::vector<std::int32_t> Rows() {
        std::vector<std::int32_t> rows;
        for (int row = 0; row < view.List().RowCount(); ++row)
            rows.push_back(view.List().RowNumber(row));
        return rows;
    }

    // Declared first, so it is constructed before view and destroyed after it; the objects passed
    // to view's constructor precede it for the same reason.
    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    qim::test::FakeStatus status;
    qim::test::FakeDialogs dialogs;
    qim::test::FakeClock clock{2002, 3, 5};
    BbsView view{settings, status, dialogs, clock};
};

TEST_F(FolderViewTest, ThreeLevelFolderFiltersLevelByLevel) {
    // AB drops 103 (sender XY2AB), EU then drops 101 (at WW), and linux drops 102 (titled
    // Antenna).
    const std::int32_t a = AddFolder(0, [](auto& f) { f.SourceWords = "AB"; });
    const std::int32_t b = AddFolder(a, [](auto& f) { f.AtBbsWords = "EU"; });
    const std::int32_t c = AddFolder(b, [](auto& f) { f.TitleWords = "linux"; });
    EXPECT_EQ(view.ShowFolder(c), ShowFolderResult::Filtered);
    // Level files count down to 2 for the folder being shown, so three levels use 4, 3 and 2, and
    // a folder directly under the root uses 2.BBS.
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/4.BBS")),
              (std::vector<std::int32_t>{101, 102, 104, 105}));
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/3.BBS")),
              (std::vector<std::int32_t>{102, 104, 105}));
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/2.BBS")),
              (std::vector<std::int32_t>{104, 105}));
    EXPECT_EQ(qim::test::Bytes("BBS/2.BBS").substr(0, 4),
              qim::test::Bytes("BBS/BBS.RCV").substr(0, 4));
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{105, 104}));
    // The offset points into BBS.RCV, not into the level file: 4 leading bytes and four 93-byte
    // records come before 105, which gives 376. In 2.BBS the same record is the second, at 97.
    EXPECT_EQ(view.List().ItemOffset(0), 4 + 4 * 93);
    EXPECT_TRUE(view.List().FilterShown());
    EXPECT_EQ(status.text, "Msgs In List:2");
    EXPECT_EQ(view.Tree().SelectedId(), c);
}

TEST_F(FolderViewTest, DefaultFoldersAndTheRoot) {
    // Nothing is filtered yet, so choosing the root changes nothing; after a filter the same call
    // brings the whole index back.
    EXPECT_EQ(view.ShowFolder(0), ShowFolderResult::Unchanged);
    EXPECT_EQ(view.ShowFolder(1), ShowFolderResult::Filtered);  // Today Msgs
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{105, 104, 103, 102}));
    EXPECT_EQ(view.ShowFolder(2), ShowFolderResult::Filtered);  // the station call, mask 124
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{102}));
    // Mask 88 is 0x40 + 0x10 + 0x08, which drops 102 (G) and 104 (blank).
    EXPECT_EQ(view.ShowFolder(3), ShowFolderResult::Filtered);  // Received, Read, Moved
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{105, 103, 101}));
    EXPECT_EQ(view.ShowFolder(4), ShowFolderResult::Filtered);  // nothing for QIM
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{}));
    EXPECT_EQ(status.text, "Msgs In List:0");
    EXPECT_EQ(view.ShowFolder(0), ShowFolderResult::WholeIndex);
    EXPECT_FALSE(view.List().FilterShown());
    EXPECT_EQ(status.text, "Total Msgs :5");
    EXPECT_EQ(view.List().RowCount(), 5);
}

TEST_F(FolderViewTest, SearchStartsFromTheSelectedRowAndCoversTheWholeIndex) {
    // Folder 3 shows 101, 103 and 105, so finding 102 and 104 below proves that the search is not
    // limited to the rows on display.
    ASSERT_EQ(view.ShowFolder(3), ShowFolderResult::Filtered);
    // Row 0 now shows 105: AB1CD to ALL at EU.
    const SearchStart start = view.SearchCriteria({0});
    EXPECT_TRUE(start.preset);
    EXPECT_EQ(start.criteria.SourceWords, "AB1CD");
    EXPECT_EQ(start.criteria.DestWords, "ALL");
    EXPECT_EQ(start.criteria.AtBbsWords, "EU");
    EXPECT_FALSE(view.SearchCriteria({}).preset);
    // The preset words are alternatives: 102 goes to QQ9ZZZ but matches by its sender, 103 comes
    // from XY2AB but matches by ALL.
    EXPECT_EQ(view.Search(start.criteria), SearchResult::Filtered);
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/BBS.BBS")),
              (std::vector<std::int32_t>{101, 102, 103, 104, 105}));
    FOLDERREC titles;
    // KERNEL fits 103 and 105; the read mask keeps 103 (R) and drops 105 (N).
    titles.TitleWords = "KERNEL";
    titles.StatusMask = FOLDER_MASK_READ;
    EXPECT_EQ(view.Search(titles), SearchResult::Filtered);
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{103}));
    EXPECT_TRUE(view.List().FilterShown());
    EXPECT_EQ(view.Tree().SelectedId(), 3);
}

TEST_F(FolderViewTest, SearchWithoutTheIndexShowsItsBox) {
    fs::rename("BBS/BBS.RCV", "BBS/OLD.RCV");
    EXPECT_EQ(view.Search(FOLDERREC{}), SearchResult::IndexError);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, lister_text::kSearchFileError);
    EXPECT_EQ(dialogs.shown[0].caption, "Search List");
    EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Information);
    EXPECT_EQ(view.List().RowCount(), 5);
}

TEST_F(FolderViewTest, LevelFileThatCannotBeMadeKeepsTheRows) {
    // A directory with the level file's name stops that file from being created.
    fs::create_directory("BBS/2.BBS");
    EXPECT_EQ(view.ShowFolder(1), ShowFolderResult::Failed);
    EXPECT_EQ(view.List().RowCount(), 5);
    EXPECT_FALSE(view.List().FilterShown());
}

}  // namespace
