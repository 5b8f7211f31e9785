/*
 * Drives the BBS list window on a temporary station directory and checks widgets and files
 * together. Tests that need messages write BBS/BBS.RCV before Open, because the window loads the
 * index as it is built; later input comes from the mouse, the keyboard, the tree or Command.
 * Dialogs block their caller, so a handler is armed with OnNextDialog before the call that shows
 * one. Rows run newest first while ReadIndex returns file order, so the same message usually has a
 * different position in each.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "lister/folder_tree.h"
#include "lister/qt/drag_list_dialog.h"
#include "lister/qt/folders_dialog.h"
#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/pane_tree_window.h"
#include "lister/qt/reader_window.h"
#include "lister/qt/search_dialog.h"
#include "platform/profile.h"
#include "tests/lister_qt/lister_qt_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using qim::test::ColumnTexts;
using qim::test::Record;
using Texts = std::vector<std::string>;

class BbsListWindowTest : public qim::test::StationTest {
  protected:
    // The closure answers whether a forwarder runs, which decides if the index may be trimmed when
    // the window closes. Waiting for exposure matters because tests click on and grab real pixels.
    // The wait uses EXPECT, as a fatal assertion cannot be used in a function that returns a
    // value.
    std::unique_ptr<BBSVIEW> Open(bool forwarderRuns = false) {
        auto view =
            std::make_unique<BBSVIEW>(Hosts(), nullptr, [forwarderRuns] { return forwarderRuns; });
        view->resize(1000, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    static MessageListModel& Model(BBSVIEW& view) { return *view.List()->ListModel(); }
    // Clicks 5 pixels inside the left edge of the section. sectionViewportPosition already allows
    // for horizontal scrolling, so the point is in the coordinates of the header's viewport.
    static void ClickHeader(BBSVIEW& view, int position) {
        QHeaderView* header = view.List()->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(position) + 5, header->height() / 2));
    }
    // Covers the first cell of the row, not its full width; callers that need more unite it with
    // another cell.
    static QRect RowRect(BBSVIEW& view, int row) {
        return view.List()->visualRect(Model(view).index(row, 0));
    }
    std::string Ini(std::string_view section, std::string_view key) {
        return platform::GetPrivateProfileString(section, key, "<none>", 300, settings.iniPath());
    }
    static void WriteMessage(std::int32_t number, const std::string& text) {
        std::ofstream("BBS/" + std::to_string(number) + ".MSG", std::ios::binary) << text;
    }
};

TEST_F(BbsListWindowTest, ListsTheIndexNewestFirstWithItsColumns) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101, 'N'), Record(102, 'G'), Record(103, 'Z')});
    auto view = Open();
    MessageListModel& model = Model(*view);
    // Numbers are right-aligned to eight characters here, so 103 carries five leading blanks.
    EXPECT_EQ(ColumnTexts(model), (Texts{"     103", "     102", "     101"}));
    EXPECT_EQ(status.text, "Total Msgs :3");
    Texts titles;
    std::vector<int> widths;
    for (int position = 0; position < kColumnCount; ++position) {
        titles.push_back(
            model.headerData(position, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        widths.push_back(view->List()->horizontalHeader()->sectionSize(position));
    }
    EXPECT_EQ(titles, (Texts{"Msg", "destination", "Source", "Title", "Size", "@BBS", "Date",
                             "Rcv Date", "Kind"}));
    EXPECT_EQ(widths, (std::vector<int>{80, 60, 60, 180, 50, 50, 100, 100, 40}));
    // The stored texts as they are, the size right-aligned; a status the lister does not
    // know has no image.
    EXPECT_EQ(ColumnTexts(model, 3)[2], "Msg 101");
    EXPECT_EQ(ColumnTexts(model, 6)[2], "21:07 05MAR02");
    EXPECT_EQ(ColumnTexts(model, 7)[2], "020305");
    EXPECT_TRUE(model.index(0, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    // Row 0 is message 103 with the unknown status 'Z'; row 1 is 102 with 'G', which has an image.
    EXPECT_TRUE(model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
}

TEST_F(BbsListWindowTest, AMissingIndexIsCreatedAndTheListStaysEmpty) {
    auto view = Open();
    // The new file is just the four-byte header. The length is given explicitly because a plain C
    // string would end at the first zero byte.
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.RCV"), std::string("\x0a\0\0\0", 4));
    EXPECT_EQ(Model(*view).rowCount(), 0);
    // An empty list shows the idle text, not a total of zero.
    EXPECT_EQ(status.text, "BBS Idle");
}

TEST_F(BbsListWindowTest, HeaderClicksSortAndEachFurtherClickReverses) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1, ' ', "b title"), Record(2, ' ', "C title"),
                                          Record(3, ' ', "a title")});
    auto view = Open();
    MessageListModel& model = Model(*view);
    ClickHeader(*view, 0);  // Msg: first click keeps the highest first
    EXPECT_EQ(ColumnTexts(model), (Texts{"       3", "       2", "       1"}));
    ClickHeader(*view, 0);
    EXPECT_EQ(ColumnTexts(model), (Texts{"       1", "       2", "       3"}));
    ClickHeader(*view, 3);  // Title: A to Z, then Z to A
    // The comparison ignores case: by character code "C title" would come before both lower-case
    // titles, but it sorts last.
    EXPECT_EQ(ColumnTexts(model, 3), (Texts{"a title", "b title", "C title"}));
    ClickHeader(*view, 3);
    EXPECT_EQ(ColumnTexts(model, 3), (Texts{"C title", "b title", "a title"}));
}

TEST_F(BbsListWindowTest, SortingKeepsTheSelectedMessageSelected) {
    qim::test::WriteIndex("BBS/BBS.RCV",
                          {Record(1, ' ', "b"), Record(2, ' ', "c"), Record(3, ' ', "a")});
    auto view = Open();
    // The selection is made before the sort, so the window has to carry it over while the rows are
    // rearranged.
    view->List()->SelectRow(0);  // message 3, title "a"
    ClickHeader(*view, 3);
    const std::vector<int> selected = view->List()->GetSelection();
    ASSERT_EQ(selected.size(), 1u);
    // Looks up the number in whichever row is selected now, so the check does not depend on where
    // the sort puts message 3.
    EXPECT_EQ(ColumnTexts(Model(*view))[static_cast<std::size_t>(selected[0])], "       3");
}

// The colour nearest to `colour` in the image, as a distance (0: found exactly).
int NearestColour(const QImage& image, const QRect& area, const QColor& colour) {
    // Starts above any possible distance, which is at most 3 * 255 = 765, so the first pixel
    // replaces it. An empty area returns this start value.
    int best = 1 << 30;
    // QRect's bottom and right are the last pixels inside the area, hence the inclusive bounds.
    // The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::min(best, std::abs(c.red() - colour.red()) +
                                      std::abs(c.green() - colour.green()) +
                                      std::abs(c.blue() - colour.blue()));
        }
    return best;
}

TEST_F(BbsListWindowTest, OwnerDrawnRowsShowTheMarksInTheirColoursUnlessSelected) {
    // With this setting the window draws the rows itself, which brings the mark colours and
    // different texts for the number and the message date.
    Write(Key::BbsListKind, "1");
    // Colours are stored as decimal numbers with red in the lowest byte and green in the next:
    // 32768 is 128 * 256, which gives the (0, 128, 0) looked for below.
    Write(Key::BbsMyCallColor, "255");       // red
    Write(Key::BbsMyCountryColor, "32768");  // green
    INDEXREC mine = Record(11, 'N', "MINE MINE MINE");
    mine.Mark = MSG_MARK_MINE;
    INDEXREC country = Record(12, 'N', "COUNTRY COUNTRY");
    country.Mark = MSG_MARK_COUNTRY;
    qim::test::WriteIndex("BBS/BBS.RCV", {mine, country});
    auto view = Open();
    ASSERT_TRUE(view->List()->OwnerDrawn());
    MessageListModel& model = Model(*view);
    // The number without blanks, the message date as a date.
    EXPECT_EQ(ColumnTexts(model), (Texts{"12", "11"}));
    // The stored "020305" is year, month and day, shown here as a readable date; a list drawn by
    // the control shows the six digits unchanged.
    EXPECT_EQ(ColumnTexts(model, 7)[0], "Tue, Mar 05 02");

    QImage image = view->List()->viewport()->grab().toImage();
    // United with the title cell, the area spans the number, the title and the columns between
    // them. Row 1 is message 11, as the newer 12 stands above it.
    const QRect mineRow = RowRect(*view, 1).united(view->List()->visualRect(model.index(1, 3)));
    const QRect countryRow = RowRect(*view, 0).united(view->List()->visualRect(model.index(0, 3)));
    // Smoothed letters seldom contain the exact colour, so a distance below 60 counts as present
    // and one above 120 as absent. Pure (0, 128, 0) is 255 + 128 = 383 away from red, well clear
    // of both limits.
    EXPECT_LT(NearestColour(image, mineRow, QColor(255, 0, 0)), 60);
    EXPECT_LT(NearestColour(image, countryRow, QColor(0, 128, 0)), 60);
    EXPECT_GT(NearestColour(image, countryRow, QColor(255, 0, 0)), 120);

    view->List()->SelectRow(1);
    // The earlier image is a snapshot, so the rows have to be grabbed again after the selection
    // changes.
    image = view->List()->viewport()->grab().toImage();
    const QPalette palette = view->List()->palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // Samples the middle of the row near its lower edge, where the background is expected rather
    // than a letter.
    EXPECT_EQ(image.pixelColor(mineRow.center().x(), mineRow.bottom() - 1), highlight);
    EXPECT_GT(NearestColour(image, mineRow, QColor(255, 0, 0)), 120);

    // Asks the colour rule directly: selection wins over a mark, and an unmarked, unselected row
    // gets the palette's normal text colour. The pair holds the call colour first and the country
    // colour second.
    const RowColours selected = RowColoursFor(true, MSG_MARK_MINE, {255, 32768}, palette);
    EXPECT_EQ(selected.text, palette.color(QPalette::Active, QPalette::HighlightedText));
    EXPECT_EQ(RowColoursFor(false, MSG_MARK_NONE, {255, 32768}, palette).text,
              palette.color(QPalette::Active, QPalette::Text));
}

TEST_F(BbsListWindowTest, TheReaderFollowsTheSelectionOfAnOwnerDrawnList) {
    Write(Key::BbsListKind, "1");
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(20, 'N'), Record(21, 'N')});
    WriteMessage(21, "R:one\r\nR:two\r\nR:three\r\nHello\r\nWorld\r\n");
    auto view = Open();
    view->List()->SelectRow(0);  // message 21
    // The reader keeps the name in its backslash form and in lower case, although the test wrote
    // the file as BBS/21.MSG.
    EXPECT_EQ(view->Reader()->FileName().toStdString(), "bbs\\21.msg");
    // Lines count from zero, so 3 is "Hello": the view scrolls past the three leading "R:" lines
    // but keeps them in the text, as the next check shows.
    EXPECT_EQ(view->Reader()->FirstVisibleLine(), 3);
    EXPECT_TRUE(view->Reader()->toPlainText().startsWith(QStringLiteral("R:one\nR:two")));
    // Showing the text is enough to mark the message read on disk. Index 1 is message 21, since
    // the file keeps the oldest first.
    EXPECT_EQ(qim::test::ReadIndex("BBS/BBS.RCV")[1].Status, MSG_STATUS_READ);

    view->List()->SelectRow(1);  // message 20 has no file: the reader clears, 'N' stays
    EXPECT_TRUE(view->Reader()->toPlainText().isEmpty());
    EXPECT_TRUE(view->Reader()->FileName().isEmpty());
    // The status follows a successful load, not the selection, so a message whose text is absent
    // stays new.
    EXPECT_EQ(qim::test::ReadIndex("BBS/BBS.RCV")[0].Status, MSG_STATUS_NEW);
}

TEST_F(BbsListWindowTest, TheReaderDoesNotFollowAListTheControlDraws) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(21, 'N')});
    WriteMessage(21, "Hello\r\n");
    auto view = Open();
    // BbsListKind is not set here, so selecting a row must neither load the file, which does
    // exist, nor change the status.
    view->List()->SelectRow(0);
    EXPECT_TRUE(view->Reader()->FileName().isEmpty());
    EXPECT_EQ(qim::test::ReadIndex("BBS/BBS.RCV")[0].Status, MSG_STATUS_NEW);
}

TEST_F(BbsListWindowTest, TheTreeShowsTheDefaultFoldersOfAFreshFolderFile) {
    auto view = Open();
    // Five folder records of 1077 bytes each: the root and its four default children.
    EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 5385u);
    TPaneTreeWindow* tree = view->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), "All Messages");
    Texts children;
    for (int i = 0; i < root->childCount(); ++i)
        children.push_back(root->child(i)->text(0).toStdString());
    EXPECT_EQ(children, (Texts{"Today Msgs", "QQ9ZZZ", "Received Msgs", "QIM Prg Msgs"}));
    // The root has to be open at the start, or the default folders would be hidden.
    EXPECT_TRUE(root->isExpanded());
}

TEST_F(BbsListWindowTest, NewFolderUnderTodayMsgsStartsFromItsCriteria) {
    auto view = Open();
    TPaneTreeWindow* tree = view->Tree();
    // Making an item current also selects its folder in the core, which is where the new folder
    // gets its parent and starting criteria from.
    tree->setCurrentItem(tree->ItemOf(1));
    EXPECT_EQ(view->Core().Tree().SelectedId(), 1);
    qim::test::OnNextDialog<FOLDERSDIAL>([](FOLDERSDIAL* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edit109")->text().toStdString(), "TODAY");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edit104")->text().toStdString(), "Today Msgs");
        dialog->findChild<QLineEdit*>("edit104")->setText(QStringLiteral("Later"));
        // Typed as key presses, not set as text, so that the edit's own handling of input takes
        // part.
        QTest::keyClicks(dialog->findChild<QLineEdit*>("edit105"), "ab1cd");
        dialog->findChild<QCheckBox*>("check120")->setChecked(true);
        dialog->findChild<QPushButton*>("button101")->click();
    });
    view->Command(CM_NEWFOLDER);
    // One more record of 1077 bytes: 5385 + 1077 = 6462.
    EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 6462u);
    // New folders are appended, so the last entry is the one just made.
    const FOLDERREC& added = view->Core().Tree().Folders().back();
    EXPECT_EQ(added.Name, "Later");
    EXPECT_EQ(added.Parent, 1);
    EXPECT_EQ(added.Date, "TODAY");
    EXPECT_EQ(added.SourceWords, "AB1CD");  // the source edit takes capitals only
    EXPECT_EQ(added.StatusMask, FOLDER_MASK_GET);
    QTreeWidgetItem* item = tree->ItemOf(added.Id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent()->text(0).toStdString(), "Today Msgs");
}

TEST_F(BbsListWindowTest, DeletingTheRootOrAFolderWithChildrenIsRefused) {
    auto view = Open();
    // Kept to compare byte for byte: a refused or cancelled edit must leave the folder file
    // untouched.
    const std::string before = qim::test::Bytes("BBS/BBS.FLD");
    TPaneTreeWindow* tree = view->Tree();
    tree->setCurrentItem(tree->ItemOf(0));
    qim::test::OnNextDialog<FOLDERSDIAL>(
        [](FOLDERSDIAL* dialog) { dialog->findChild<QPushButton*>("button102")->click(); });
    // The children are checked before the root: with its four folders the root is refused for
    // having children, and the root message appears only once it stands alone, at the end of this
    // test.
    EXPECT_EQ(tree->EditFolders(), FolderChange::RefusedHasChildren);
    EXPECT_EQ(dialogs.sounds, (Texts{"Tas.wav"}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0],
              (qim::test::Box{"Folder Contains Others Folders !", "QIMBBS", BoxIcon::Stop}));
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.FLD"), before);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 4);

    // Cancel changes nothing either.
    qim::test::OnNextDialog<FOLDERSDIAL>([](FOLDERSDIAL* dialog) {
        // The name is changed before cancelling, so a dialog that passed its edits on regardless
        // would show up in the file comparison.
        dialog->findChild<QLineEdit*>("edit104")->setText(QStringLiteral("Renamed"));
        dialog->findChild<QPushButton*>("button2")->click();
    });
    EXPECT_EQ(tree->EditFolders(), FolderChange::None);
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.FLD"), before);

    // Arms one answer for one dialog, so it has to be called again before each EditFolders.
    const auto clickDelete = [] {
        qim::test::OnNextDialog<FOLDERSDIAL>(
            [](FOLDERSDIAL* dialog) { dialog->findChild<QPushButton*>("button102")->click(); });
    };
    // A folder below the root that holds another.
    FolderTree& folders = view->Core().Tree();
    // Adds a child below folder 1 straight in the folder list. On a fresh file it gets id 5, after
    // the root's 0 and the defaults 1 to 4.
    ASSERT_EQ(folders.ApplyDialogResult(FOLDERS_NEW_FOLDER, folders.ReadFolder(1), 1),
              FolderChange::Added);
    // The tree widget does not see changes made to the folder list directly, so it is refilled,
    // and items are looked up again by id afterwards.
    tree->FillTree();
    const std::string withChild = qim::test::Bytes("BBS/BBS.FLD");
    tree->setCurrentItem(tree->ItemOf(1));
    clickDelete();
    EXPECT_EQ(tree->EditFolders(), FolderChange::RefusedHasChildren);
    EXPECT_EQ(dialogs.sounds, (Texts{"Tas.wav", "Tas.wav"}));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1],
              (qim::test::Box{"Folder Contains Others Folders !", "QIMBBS", BoxIcon::Stop}));
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.FLD"), withChild);
    ASSERT_NE(tree->ItemOf(1), nullptr);
    EXPECT_EQ(tree->ItemOf(1)->childCount(), 1);

    // The root alone.
    for (std::int32_t id : {5, 4, 3, 2, 1})
        ASSERT_EQ(folders.ApplyDialogResult(FOLDERS_DELETE_FOLDER, folders.ReadFolder(id), id),
                  FolderChange::Deleted);
    // The loop above starts with 5 because folder 1 cannot be deleted while it holds that child.
    // It bypassed the tree as well, so the items must be rebuilt before the root is picked.
    tree->FillTree();
    const std::string rootOnly = qim::test::Bytes("BBS/BBS.FLD");
    tree->setCurrentItem(tree->ItemOf(0));
    clickDelete();
    // With no children left, the refusal now comes from being the root.
    EXPECT_EQ(tree->EditFolders(), FolderChange::RefusedRoot);
    EXPECT_EQ(dialogs.sounds, (Texts{"Tas.wav", "Tas.wav", "Tas.wav"}));
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2],
              (qim::test::Box{"Cant Delete Root Folder !", "QIMBBS", BoxIcon::Stop}));
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.FLD"), rootOnly);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST_F(BbsListWindowTest, AFolderThreeLevelsDeepFiltersLevelByLevel) {
    std::vector<INDEXREC> records;
    for (int i = 0; i < 8; ++i) {
        // Messages 100 to 107: odd ones are new, the first four have the linux title and the first
        // six come from AB1CD. Each folder level therefore removes some that the level before let
        // through.
        INDEXREC r = Record(100 + i, i % 2 ? 'N' : 'G', i < 4 ? "linux news" : "weather");
        qim::SetField(r.From, i < 6 ? "AB1CD" : "XY9ZZ");
        records.push_back(r);
    }
    qim::test::WriteIndex("BBS/BBS.RCV", records);
    auto view = Open();
    FolderTree& folders = view->Core().Tree();
    // Cleared again before each further folder, so that every folder holds one criterion and the
    // narrowing has to come from its parents.
    FOLDERREC level{};
    level.SourceWords = "AB1";
    ASSERT_EQ(folders.ApplyDialogResult(FOLDERS_NEW_FOLDER, level, 0), FolderChange::Added);
    // The id is needed as the parent of the next folder, and the new folder is the last in the
    // list.
    const std::int32_t a = folders.Folders().back().Id;
    level = FOLDERREC{};
    level.TitleWords = "LINUX";
    ASSERT_EQ(folders.ApplyDialogResult(FOLDERS_NEW_FOLDER, level, a), FolderChange::Added);
    const std::int32_t b = folders.Folders().back().Id;
    level = FOLDERREC{};
    level.StatusMask = FOLDER_MASK_RECEIVED;
    ASSERT_EQ(folders.ApplyDialogResult(FOLDERS_NEW_FOLDER, level, b), FolderChange::Added);
    const std::int32_t c = folders.Folders().back().Id;
    view->Tree()->FillTree();

    view->Tree()->setCurrentItem(view->Tree()->ItemOf(c));
    for (const char* level : {"BBS/4.BBS", "BBS/3.BBS", "BBS/2.BBS"})
        EXPECT_TRUE(fs::exists(level)) << level;
    // The numbers of the work files fall with depth: 4.BBS holds what the outermost folder
    // matched, six of the eight messages.
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/4.BBS")),
              (std::vector<std::int32_t>{100, 101, 102, 103, 104, 105}));
    // The second level filters the first level's result, not the whole index, which leaves the
    // four with the linux title.
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/3.BBS")),
              (std::vector<std::int32_t>{100, 101, 102, 103}));
    // The third level keeps the new messages among those four, 101 and 103, while 'G' does not
    // count as received.
    EXPECT_EQ(ColumnTexts(Model(*view)), (Texts{"     103", "     101"}));
    EXPECT_EQ(status.text, "Msgs In List:2");
    EXPECT_TRUE(view->Core().List().FilterShown());

    // The root has no criteria, so choosing it brings back the full index and the wording of the
    // status line for a total.
    view->Tree()->setCurrentItem(view->Tree()->ItemOf(0));
    EXPECT_EQ(Model(*view).rowCount(), 8);
    EXPECT_EQ(status.text, "Total Msgs :8");
}

TEST_F(BbsListWindowTest, SearchStartsFromTheSelectedRowAndShowsWhatMatches) {
    // Differs from the other two messages in source, destination and @BBS, the three fields the
    // search takes from the selected row.
    INDEXREC other = Record(2);
    qim::SetField(other.From, "XY9ZZ");
    qim::SetField(other.To, "DX");
    qim::SetField(other.AtBbs, "EU");
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1), other, Record(3)});
    auto view = Open();
    view->List()->SelectRow(2);  // message 1
    qim::test::OnNextDialog<SEARCHDIAL>([](SEARCHDIAL* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Search Msg List");
        // The stored fields are six characters wide and arrive with their padding, so the search
        // has to work with the trailing blanks left in. The title is not taken over.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edit105")->text().toStdString(), "AB1CD ");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edit106")->text().toStdString(), "ALL   ");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edit107")->text().toStdString(), "WW    ");
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("edit108")->text().isEmpty());
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isChecked());
        dialog->findChild<QPushButton*>("button1")->click();
    });
    view->Command(CM_SEARCHLIST);
    EXPECT_EQ(ColumnTexts(Model(*view)), (Texts{"       3", "       1"}));
    EXPECT_EQ(status.text, "Msgs In List:2");
    // The matches are written to a work file of their own in index order, while the list shows
    // them newest first.
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/BBS.BBS")),
              (std::vector<std::int32_t>{1, 3}));

    // Cancel leaves the list as it is.
    qim::test::OnNextDialog<SEARCHDIAL>([](SEARCHDIAL* dialog) {
        // A different source is entered before cancelling: had it been applied, the list would
        // hold message 2 alone.
        dialog->findChild<QLineEdit*>("edit105")->setText(QStringLiteral("XY9"));
        dialog->findChild<QPushButton*>("button2")->click();
    });
    view->Command(CM_SEARCHLIST);
    EXPECT_EQ(Model(*view).rowCount(), 2);
}

// The column-order dialog, driven with the mouse.
class ColumnDialogTest : public BbsListWindowTest {
  protected:
    // Press, move and release are sent separately, as the list needs to see the pointer travel
    // with the button down; press and release alone would be a click. The target is in viewport
    // coordinates.
    static void Drag(TExampleDragList* list, int from, QPoint to) {
        QWidget* port = list->viewport();
        QTest::mousePress(port, Qt::LeftButton, {},
                          list->visualItemRect(list->item(from)).center());
        QTest::mouseMove(port, to);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    }
    static QPoint RowPoint(TExampleDragList* list, int row) {
        return list->visualItemRect(list->item(row)).center();
    }
    static Texts Rows(TExampleDragList* list) {
        Texts rows;
        for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
        return rows;
    }
};

TEST_F(ColumnDialogTest, DraggingKindToTheSecondRowWritesTheNewPositions) {
    auto view = Open();
    int beeps = 0;
    qim::test::OnNextDialog<TDragListDial>([&beeps](TDragListDial* dialog) {
        TExampleDragList* list = dialog->List();
        // Replaces the sound with a counter, so that a refusal can be checked.
        list->SetBeep([&beeps] { ++beeps; });
        EXPECT_EQ(Rows(list), (Texts{"0.Msg Number", "2.Destination Call", "3.Source Call",
                                     "4.Msg Title", "5.Msg Size", "6.@BBS", "7.Date of Msg",
                                     "8.Original Date", "1.Kind Msg"}));
        const Texts before = Rows(list);
        Drag(list, 0, RowPoint(list, 3));  // the first row never moves
        EXPECT_EQ(Rows(list), before);
        Drag(list, 2, RowPoint(list, 0));  // nor takes a drop
        // One beep in total for the two refused drags above.
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(Rows(list), before);
        Drag(list, 4, RowPoint(list, 4));  // a row dropped on itself stays
        EXPECT_EQ(Rows(list), before);
        // Moving row 8 to row 1 pushes the rows between down by one, so "2.Destination Call" goes
        // from row 1 to row 2. After the move, each label's leading digit equals its row.
        Drag(list, 8, RowPoint(list, 1));
        EXPECT_EQ(Rows(list)[1], "1.Kind Msg");
        dialog->findChild<QPushButton*>("button1")->click();
    });
    view->Command(CM_COLUMNS);
    const std::vector<std::pair<const char*, const char*>> positions = {
        {"MSGLIST", "0"},   {"DESTLIST", "2"},  {"SRCLIST", "3"},
        {"TITLELIST", "4"}, {"SIZELIST", "5"},  {"DATELIST", "7"},
        {"BBSLIST", "6"},   {"RDATELIST", "8"}, {"KINDLIST", "1"}};
    // The value written is the column's new row in the dialog, for all nine columns and not just
    // the one that was dragged.
    for (const auto& [key, value] : positions) EXPECT_EQ(Ini("HEADER", key), value) << key;
    EXPECT_EQ(Model(*view).headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
              "Kind");
    // The width travels with the column: 40 belongs to Kind, while the column that stood here
    // before was 60 wide.
    EXPECT_EQ(view->List()->horizontalHeader()->sectionSize(1), 40);
}

TEST_F(ColumnDialogTest, CancelChangesNothing) {
    auto view = Open();
    qim::test::OnNextDialog<TDragListDial>([](TDragListDial* dialog) {
        Drag(dialog->List(), 8, RowPoint(dialog->List(), 1));
        dialog->findChild<QPushButton*>("button2")->click();
    });
    view->Command(CM_COLUMNS);
    // The key is absent altogether, so cancelling does not write the default order either.
    EXPECT_EQ(Ini("HEADER", "KINDLIST"), "<none>");
    EXPECT_EQ(Model(*view).headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
              "destination");
}

TEST_F(BbsListWindowTest, TheSplitAndTheColumnWidthsComeBackAfterARestart) {
    Write(Key::BbsSpliter, "0.45");
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1)});
    {
        // This window lives in an inner block so that it is destroyed, and its layout saved,
        // before the settings are read below.
        auto view = Open();
        const QList<int> sizes = view->sizes();
        // Sizes are whole pixels, so the share is compared with a small tolerance instead of
        // exactly.
        EXPECT_NEAR(static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]), 0.45, 0.01);
        const QList<int> down = view->ListSplitter()->sizes();
        EXPECT_NEAR(static_cast<double>(down[0]) / (down[0] + down[1]), 0.7, 0.01);
        // The user drags the tree's border to the right.
        QSplitterHandle* handle = view->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(100, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(100, 0));
        view->List()->horizontalHeader()->resizeSection(3, 250);
    }
    const double share = std::stod(Ini("BBS", "SPLITER"));
    // Moving 100 pixels in a window about 1000 wide adds roughly 0.1 to 0.45, which puts the share
    // near 0.55.
    EXPECT_GT(share, 0.5);
    EXPECT_EQ(Ini("BBS", "SPLITER1"), "0.700000");
    // The same key name is used in two sections: under BBS it holds the column's width, under
    // HEADER its position.
    EXPECT_EQ(Ini("BBS", "TITLELIST"), "250");
    auto view = Open();
    const QList<int> sizes = view->sizes();
    EXPECT_NEAR(static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]), share, 0.01);
    EXPECT_EQ(view->List()->horizontalHeader()->sectionSize(3), 250);
}

TEST_F(BbsListWindowTest, TheIndexIsTrimmedAtCloseUnlessAForwarderRuns) {
    std::vector<INDEXREC> records;
    // All are 'G' except number 6, which is 'R' and lies among the oldest 200.
    for (int i = 0; i < 1000; ++i) records.push_back(Record(i + 1, i == 5 ? 'R' : 'G'));
    qim::test::WriteIndex("BBS/BBS.RCV", records);
    const std::string whole = qim::test::Bytes("BBS/BBS.RCV");
    // The window is destroyed at once, which is when trimming would happen. This case has to come
    // first, as it leaves the file whole for the next one.
    Open(true).reset();
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.RCV"), whole);
    Open(false).reset();
    const std::vector<INDEXREC> kept = qim::test::ReadIndex("BBS/BBS.RCV");
    // The newest 800 stay, numbers 201 to 1000, and number 6 survives because of its status: 801
    // in all. The other 199 of the oldest 200 are dropped.
    ASSERT_EQ(kept.size(), 801u);
    EXPECT_EQ(kept[0].Number, 6);
    EXPECT_EQ(kept[1].Number, 201);
}

TEST_F(BbsListWindowTest, TheContextMenuHoldsTheMessageCommands) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1)});
    auto view = Open();
    QWidget* port = view->List()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 10),
                            port->mapToGlobal(QPoint(20, 10)));
    // The event is handled before sendEvent returns, and the menu opens without blocking, so it
    // can be examined right away while it is still visible.
    QApplication::sendEvent(port, &click);
    QMenu* menu = view->ContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    Texts items;
    for (QAction* action : menu->actions()) {
        items.push_back(action->text().toStdString());
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_EQ(items, (Texts{"&Get/UnGet Msg", "&Read Msg", "&Kill Msg", "&Move Msg"}));
    menu->hide();
}

}  // namespace
