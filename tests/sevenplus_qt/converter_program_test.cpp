// QIM7PLUS started the way the lister starts it (a received message to extract, a file to
// send with its file list), without a display, on the test's private session bus: the
// files it leaves, its exit code and the one SEPTAWIN it broadcasts.
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

#include "common/window_messages.h"
#include "platform/process.h"
#include "platform/qt/dbus_message_bus.h"
#include "sevenplus/converter_run.h"
#include "tests/platform_qt/qt_test_env.h"
#include "tests/sevenplus/converter_fixture.h"

namespace qim::test {
namespace {

namespace fs = std::filesystem;

class ConverterProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        bus.SetHandler(
            [this](unsigned m, std::uint32_t w, std::int32_t l) { heard.emplace_back(m, w, l); });
        septawin = bus.RegisterMessage(SEPTAWIN);
        RoundTrip(connection);
    }
    void TearDown() override { QDBusConnection::disconnectFromBus("lister"); }

    // Runs the program with `arguments` and `input` on its terminal; its exit code.
    int Run(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess converter;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        converter.setProcessEnvironment(environment);
        converter.setWorkingDirectory(QString::fromStdString(dir.path()));
        converter.start(QStringLiteral(QIM7PLUS_EXE), arguments);
        EXPECT_TRUE(converter.waitForStarted(20000));
        converter.write(input);
        converter.closeWriteChannel();
        EXPECT_TRUE(converter.waitForFinished(20000));
        return converter.exitStatus() == QProcess::NormalExit ? converter.exitCode() : -1;
    }
    // The broadcasts heard since the last call, once every one in flight has come.
    std::vector<std::tuple<unsigned, std::uint32_t, std::int32_t>> Heard() {
        WaitFor([this] { return !heard.empty(); }, 20000);
        Settle({&connection});
        return std::exchange(heard, {});
    }
    using Posts = std::vector<std::tuple<unsigned, std::uint32_t, std::int32_t>>;

    TempDir dir;
    QDBusConnection connection = OwnConnection("lister");
    platform::DbusMessageBus bus{connection};
    unsigned septawin = 0;
    Posts heard;
};

TEST_F(ConverterProgram, DecodeOfAReceivedMessageExtractsItsParts) {
    // A message with a 7PLUS part in it, as the forwarder stores one.
    WriteFile("pic.bin", RandomBytes(3000));
    RecordingHost host;
    struct : CompletionNotice {
        void PostDone() override {}
    } none;
    ASSERT_EQ(RunConverter("pic.bin", host, none), 0);
    const std::string part = ReadFile("pic.7pl");
    fs::remove(platform::MapPath("pic.7pl"));
    fs::create_directory("bbs");
    WriteFile("bbs/123.msg", "From: QQ9ZZZ\r\nHere it comes\r\n\r\n" + part + "\r\n73\r\n");

    EXPECT_EQ(Run({"bbs/123.msg", "-X"}), 0);
    EXPECT_EQ(Heard(), (Posts{{septawin, 0u, 0}}));
    EXPECT_EQ(ReadFile("pic.7pl"), part);

    // Through the station's one program start, by the name the lister keeps; the
    // broadcast is all the lister hears of the run.
    fs::remove(platform::MapPath("pic.7pl"));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (fs::path(QIM7PLUS_EXE).parent_path().string() + ":" + path).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(platform::StartProgram("QIM7PLUS.EXE", {"bbs/123.msg", "-X"}));
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(Heard(), (Posts{{septawin, 0u, 0}}));
    EXPECT_EQ(ReadFile("pic.7pl"), part);
}

TEST_F(ConverterProgram, ASendMakesThePartsAndTheirList) {
    const std::string photo = RandomBytes(20000);
    WriteFile("photo.jpg", photo);
    EXPECT_EQ(Run({"photo.jpg", "-#"}), 0);
    EXPECT_EQ(Heard(), (Posts{{septawin, 0u, 0}}));
    EXPECT_EQ(ReadFile("7plus.fls"), "3 PHOTO\r\n");
    for (const char* name : {"photo.p01", "photo.p02", "photo.p03"})
        EXPECT_TRUE(Exists(name)) << name;

    // Declined on the terminal: 10, nothing rewritten, and still the broadcast that
    // tells the lister no parts come.
    const std::string before = ReadFile("photo.p02");
    fs::remove(platform::MapPath("7plus.fls"));
    EXPECT_EQ(Run({"photo.jpg", "-#"}, "n\n"), CNV_EXIT_DECLINED);
    EXPECT_EQ(Heard(), (Posts{{septawin, 0u, 0}}));
    EXPECT_EQ(ReadFile("photo.p02"), before);
    EXPECT_FALSE(Exists("7plus.fls"));
}

}  // namespace
}  // namespace qim::test
