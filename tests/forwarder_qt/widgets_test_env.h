// Tests on the forwarder's windows: one QApplication for the test program on Qt's
// offscreen platform, a bus suffix of the program's own, and stand-ins for everything
// that would wait for a user (message boxes, sounds, common dialogs). Include once per
// test program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "forwarder/qt/fwd_frame.h"
#include "forwarder/qt/fwd_mdi_client.h"
#include "forwarder/qt/fwd_program.h"
#include "platform/message_bus.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/message_box.h"
#include "platform/qt/widgets/sound.h"
#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/qt_app_env.h"
#include "tests/support/temp_dir.h"

namespace qim::test {

// What the windows did that a user would have seen or heard.
struct Witness {
    std::vector<std::string> sounds;
    std::vector<Box> platformBoxes;
};

inline Witness& Seen() {
    static Witness witness;
    return witness;
}

class WidgetsTestEnvironment : public QtAppEnvironment<QApplication> {
  public:
    WidgetsTestEnvironment() : QtAppEnvironment("qimfwdtest") {}
    void SetUp() override {
        const std::string suffix = "w" + std::to_string(::getpid());
        ::setenv("QIM_BUS_SUFFIX", suffix.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QtAppEnvironment::SetUp();
        platform::SetSoundPlayer([](std::string_view file) {
            Seen().sounds.emplace_back(file);
            return true;
        });
        platform::SetMessageBoxHook(
            [](std::string_view text, std::string_view caption, platform::MessageIcon icon) {
                Seen().platformBoxes.push_back({std::string(text), std::string(caption),
                                                icon == platform::MessageIcon::Stop ? BoxIcon::Stop
                                                : icon == platform::MessageIcon::Information
                                                    ? BoxIcon::Information
                                                    : BoxIcon::None});
            });
    }
};

inline ::testing::Environment* const kWidgetsTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetsTestEnvironment);

// Runs the event loop until `done` holds; false when it did not within the time.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

inline void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The registered messages of the station, heard and posted in the test itself.
class FakeBus : public platform::MessageBus {
  public:
    struct Posted {
        std::string name;
        std::uint32_t wParam;
        std::int32_t lParam;
        bool operator==(const Posted&) const = default;
    };
    std::vector<Posted> posts;

    unsigned RegisterMessage(std::string_view name) override {
        std::string key(name);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto [it, added] = numbers_.emplace(key, next_);
        if (added) ++next_;
        return it->second;
    }
    bool Post(unsigned message, std::uint32_t wParam, std::int32_t lParam) override {
        for (const auto& [name, number] : numbers_) {
            if (number == message) {
                posts.push_back({name, wParam, lParam});
                return true;
            }
        }
        return false;
    }
    void SetHandler(Handler handler) override { handler_ = std::move(handler); }
    // Another program posts `name`.
    void Deliver(std::string_view name, std::uint32_t wParam, std::int32_t lParam) {
        const unsigned number = RegisterMessage(name);
        if (handler_) handler_(number, wParam, lParam);
    }
    std::vector<Posted> PostsOf(std::string_view name) const {
        std::vector<Posted> found;
        for (const Posted& post : posts) {
            if (post.name == name) found.push_back(post);
        }
        return found;
    }

  private:
    std::map<std::string, unsigned> numbers_;
    unsigned next_ = 0xC000;
    Handler handler_;
};

// The whole program in a fresh station folder, on a fake engine and bus.
struct ProgramFixture {
    TempDir dir;
    FakeDde dde;
    ManualClock clock;
    RecordingHost host;
    FakeBus bus;
    std::unique_ptr<TQIMFWDBBS> program;

    std::string IniPath() const { return dir.path() + "/QIMBBS.INI"; }
    Settings Ini() const { return Settings(Program::Forwarder, IniPath()); }

    void Start() {
        Seen() = Witness{};
        program =
            std::make_unique<TQIMFWDBBS>(FwdServices{dde, bus, clock, host, IniPath()}, false);
        program->InitInstance();
        Settle();
    }
    void Close() {
        if (!program) return;
        program->Frame()->close();
        Settle();
        program.reset();
    }
    TDMyFrame& Frame() const { return *program->Frame(); }
    FwdMdiClient& Client() const { return *program->Client(); }
    FwdSession& Session() const { return program->Client()->Session(); }

    ~ProgramFixture() { Close(); }
};

}  // namespace qim::test
