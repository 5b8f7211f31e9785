// The BBS List's Title column and the reader show a DOS text as the forwarder's monitor
// does (the table is shared with the forwarder's test), with the default reader font,
// whose face is not installed.
#include <QTest>
#include <fstream>

#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/reader_window.h"
#include "tests/lister_qt/lister_qt_fixture.h"
#include "tests/support/dos_text_cases.h"

namespace qim::test {
namespace {

class DosTextTest : public StationTest {};

TEST_F(DosTextTest, TitleColumnAndReaderShowTheBytesInTheStationsOemPage) {
    WriteIndex("BBS/BBS.RCV", {Record(101, 'N', kDosTitle)});
    std::ofstream("BBS/101.MSG", std::ios::binary) << kDosTitle << "\r\n";
    for (const DosTextCase& c : kDosTextCases) {
        SCOPED_TRACE(c.locale);
        const ScopedEnv env{{"LC_ALL", c.locale}};
        BBSVIEW view(Hosts(), nullptr, [] { return false; });
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(ColumnTexts(*view.List()->ListModel(), COL_TITLE).at(0), c.shown);

        ReaderWindow reader;
        ASSERT_TRUE(reader.ShowMessage(101, settings));
        EXPECT_EQ(reader.toPlainText().section('\n', 0, 0).toStdString(), c.shown);
    }
}

}  // namespace
}  // namespace qim::test
