// The converter tells the station's programs on the session bus that a run is over.
#include <QProcess>
#include <fstream>
#include <tuple>
#include <vector>

#include "common/window_messages.h"
#include "platform/qt/dbus_message_bus.h"
#include "tests/platform_qt/qt_test_env.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the real converter as a separate process and listens as another program of the station
// would, on a connection of its own.
TEST(ConverterNoticeTest, ARunPostsSeptawinToTheStation) {
    qim::test::TempDir dir;
    std::ofstream("PHOTO.JPG", std::ios::binary) << std::string(3000, 'x');
    QDBusConnection connection = qim::test::OwnConnection("lister");
    platform::DbusMessageBus bus(connection);
    std::vector<std::tuple<unsigned, std::uint32_t, std::int32_t>> heard;
    bus.SetHandler(
        [&](unsigned m, std::uint32_t w, std::int32_t l) { heard.emplace_back(m, w, l); });
    // The handler receives numbers, not names, so this number is needed to recognise the post.
    const unsigned septawin = bus.RegisterMessage(qim::SEPTAWIN);
    // The subscription must have reached the bus before the converter starts, or its post could go
    // by unheard.
    qim::test::RoundTrip(connection);

    QProcess converter;
    converter.setWorkingDirectory(QString::fromStdString(dir.path()));
    converter.start(QStringLiteral(QIM7PLUS_EXE),
                    {QStringLiteral("PHOTO.JPG"), QStringLiteral("-Y")});
    ASSERT_TRUE(converter.waitForFinished(20000));
    EXPECT_EQ(converter.exitCode(), 0);
    // The post may still be on its way when the process has ended, so the test waits for it
    // separately.
    ASSERT_TRUE(qim::test::WaitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0], std::make_tuple(septawin, 0u, 0));
    QDBusConnection::disconnectFromBus("lister");
}

}  // namespace
