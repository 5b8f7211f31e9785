// The lister's windows under test: one QApplication for the test program, a fresh
// station folder per test, the core's fakes for boxes, status text and clock, a bus that
// delivers what a test posts, and a way to drive the next modal dialog.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/station_setup.h"
#include "lister/lister_shell.h"
#include "lister/qt/bbs_view_window.h"
#include "platform/qt/widgets/message_box.h"
#include "platform/qt/widgets/sound.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/next_dialog.h"
#include "tests/support/qt_app_env.h"
#include "tests/support/temp_dir.h"

namespace qim::test {

// Where pictures for a person to look at go: $QIM_SCREENSHOT_DIR, else qimbbs-screens in
// the system's temp folder.
inline std::filesystem::path ShotFolder() {
    const char* chosen = std::getenv("QIM_SCREENSHOT_DIR");
    std::filesystem::path folder = chosen != nullptr
                                       ? std::filesystem::path(chosen)
                                       : std::filesystem::temp_directory_path() / "qimbbs-screens";
    std::filesystem::create_directories(folder);
    return folder;
}

inline ::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment<QApplication>("qimbbs_test"));

// A bus that hands the posts a test makes to the program's handler, as the session bus
// would in the event loop.
class DeliveringBus : public FakeBus {
  public:
    void SetHandler(Handler handler) override { handler_ = std::move(handler); }
    void Deliver(std::string_view name, std::uint32_t wParam, std::int32_t lParam) {
        if (handler_) handler_(Number(name), wParam, lParam);
    }
    bool HasHandler() const { return static_cast<bool>(handler_); }

  private:
    Handler handler_;
};

// A station folder with its folders, the settings file in it, and the window hosts.
class StationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateStationFolders(kListerFolders));
        platform::SetMessageBoxHook(
            [this](std::string_view text, std::string_view caption, platform::MessageIcon) {
                platformBoxes.push_back({std::string(text), std::string(caption), BoxIcon::None});
            });
        platform::SetSoundPlayer([this](std::string_view file) {
            platformSounds.emplace_back(file);
            return true;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::SetSoundPlayer({});
    }

    ListerHosts Hosts() { return {settings, status, dialogs, clock}; }
    void Write(Key key, std::string_view value) { ASSERT_TRUE(settings.Write(key, value)); }

    TempDir dir;
    Settings settings = TestSettings();
    FakeStatus status;
    FakeDialogs dialogs;
    FakeClock clock{2002, 3, 5, 21, 7};
    std::vector<Box> platformBoxes;
    std::vector<std::string> platformSounds;
};

// The texts of a column of a view's model, top to bottom.
inline std::vector<std::string> ColumnTexts(const QAbstractItemModel& model, int column = 0) {
    std::vector<std::string> texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.push_back(model.index(row, column).data().toString().toStdString());
    return texts;
}

}  // namespace qim::test
