// The forwarder's monitor shows a DOS text as the lister's windows do (the table is
// shared with the lister's test): with the default font, whose face is not installed,
// and OEMANSI at its default.
#include <QPlainTextEdit>

#include "forwarder/engine_records.h"
#include "forwarder/qt/tterm.h"
#include "platform/profile.h"
#include "tests/forwarder_qt/widgets_test_env.h"
#include "tests/support/dos_text_cases.h"

namespace qim::test {
namespace {

TEST(DosTextTest, TheMonitorShowsTheBytesInTheStationsOemPage) {
    for (const DosTextCase& c : kDosTextCases) {
        SCOPED_TRACE(c.locale);
        const ScopedEnv env{{"LC_ALL", c.locale}};
        ProgramFixture f;
        f.Start();
        f.dde.Deliver(MakeEngineText(0, ENGDATA_MON_U, std::string(kDosTitle) + "\r"));
        const TTerm* pane = f.Client().PaneList().front();
        EXPECT_EQ(pane->toPlainText().section('\n', -2, -2).toStdString(), c.shown);
        // The conversion is skipped for the DOS font, not switched off.
        EXPECT_TRUE(f.Session().OemToAnsi);
        EXPECT_EQ(platform::GetPrivateProfileString("PACKET", "OEMANSI", "none", 9, f.IniPath()),
                  "none");
    }
}

}  // namespace
}  // namespace qim::test
