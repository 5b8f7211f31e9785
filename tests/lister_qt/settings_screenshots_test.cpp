// Pictures of the eight pages of the settings sheet "QIMBBS", for a person to look at.
// They go to $QIM_SCREENSHOT_DIR, else to qimbbs-screens in the system's temp folder.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lister/qt/settings_pages.h"
#include "tests/lister_qt/lister_qt_fixture.h"
#include "tests/support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

using qim::test::SaveScreenshot;
using qim::test::ShotFolder;

class SettingsScreenshotTest : public qim::test::StationTest {};

TEST_F(SettingsScreenshotTest, EveryPage) {
    Write(Key::PacketUnprotoViaTrue, "1");
    Write(Key::PacketUnprotoVia, "DB0ABC");
    Write(Key::PacketDigi, "DB0XYZ");
    Write(Key::BbsMyCallColor, "255");
    Write(Key::BbsMyCountryColor, "8421376");
    const std::int32_t counter = 4141;
    std::ofstream("SEND/QIMFWD.NUM", std::ios::binary)
        .write(reinterpret_cast<const char*>(&counter), sizeof counter);
    std::unique_ptr<TPropertySheet> sheet = MakeListerSheet(nullptr, settings, dialogs);
    sheet->Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    const QSize first = sheet->size();
    for (int page = 0; page < static_cast<int>(sheet->Pages().size()); ++page) {
        ASSERT_TRUE(sheet->SelectPage(page));
        QCoreApplication::processEvents();
        // The sheet was made as large as its largest page.
        EXPECT_EQ(sheet->size(), first) << page;
        const fs::path path = ShotFolder() / ("settings_page_" + std::to_string(page) + ".png");
        SaveScreenshot(sheet.get(), path);
    }
    sheet->PressCancel();
}

}  // namespace
