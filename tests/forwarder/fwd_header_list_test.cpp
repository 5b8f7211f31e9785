/*
 * Feeds list frames of the BBS to a HeaderList and checks what it appends to the index, shows and
 * schedules. Each test works on a real index file in a temporary directory, with a host that
 * records the calls and a fixed clock. Most rules are rows of one table, each run as a test of its
 * own on a single frame. The tests after it cover the record's columns, repeated frames, failing
 * files, a crash between two writes, the recognition of list frames, the request for missing
 * numbers and the settings.
 */
#include "forwarder/fwd_header_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/settings.h"
#include "forwarder/fwdwin.h"
#include "platform/dos_path.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qim;
namespace fs = std::filesystem;

// Times are compared as distances from this fixed moment, so no result depends on the real clock.
constexpr std::int64_t kNow = 1'000'000;
// A frame's first line belongs to the engine and is not read as a list entry, so each frame built
// here must begin with one.
constexpr const char* kFrameHeader = "Fm QQ9BBS To FBB Ctl UI^ pid F0\r";

// Stands in for the window behind the list: it stores each call for later comparison, and checks
// on the spot the arguments that are the same in all tests.
class RecordingListHost : public HeaderListHost {
  public:
    struct Frame {
        std::string data;
        EngRecKind kind;
        // Whether a destination was passed at all; its text is not kept.
        bool toGiven;
        bool operator==(const Frame&) const = default;
    };
    std::vector<Frame> frames;
    std::vector<std::string> statuses;
    std::vector<std::int32_t> posts;  // lParam of LISTUPDATE_NEW
    std::vector<std::string> boxes;   // "text|caption"

    void SendFrame(std::optional<std::string_view> to, std::string_view data,
                   EngRecKind kind) override {
        // The data comes as a view, so it is copied here; the caller's buffer may be gone by the
        // time the test looks.
        frames.push_back({std::string(data), kind, to.has_value()});
    }
    void SetStatusText(std::string_view text) override { statuses.emplace_back(text); }
    void PostListUpdate(ListUpdateParam what, std::int32_t number) override {
        EXPECT_EQ(what, LISTUPDATE_NEW);
        posts.push_back(number);
    }
    void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon,
                     BoxButtons buttons) override {
        EXPECT_EQ(icon, BoxIcon::Stop);
        EXPECT_EQ(buttons, BoxButtons::OkCancel);
        boxes.push_back(std::string(text) + "|" + std::string(caption));
    }
};

// One line of the BBS's list: number, type, size, then the 7-character columns.
std::string Line(int n, const char* type, const char* to, const char* from,
                 const char* atBbs = "WW", const char* title = "Some title",
                 const char* size = "1234") {
    char text[200];
    // The columns are found by position, so each is padded to six characters and followed by a
    // blank. A longer value would shift all that follow. `atBbs` comes before `from` in the line,
    // though after it in the parameters: "11 B 1234 ALL    WW     QQ9AB  240131 Some title".
    std::snprintf(text, sizeof text, "%d %s %s %-6s %-6s %-6s %-6s %s", n, type, size, to, atBbs,
                  from, "240131", title);
    return text;
}

std::string Frame(const std::vector<std::string>& lines) {
    std::string frame = kFrameHeader;
    // Each entry ends with CR, as the header line does, and entries are taken in the order given.
    // Tests use this to put a gap or a stop line in the middle.
    for (const std::string& line : lines) frame += line + "\r";
    return frame;
}

HeaderListSettings Criteria() {
    HeaderListSettings s;
    // "NOCALL" matches none of the calls and titles used in the lines. With these criteria a
    // header is marked for reading through the station's own call alone, and a case changes just
    // the list it is about.
    s.ReadBbs = s.ReadTo = s.ReadFrom = s.ReadTitle = "NOCALL";
    s.NotReadBbs = s.NotReadTo = s.NotReadFrom = "NOCALL";
    s.Prefix = "DL";
    s.BaseCall = "QQ9ME";
    return s;
}

struct Station {
    // As the first member the directory is set up before the others and removed after them.
    test::TempDir dir;
    RecordingListHost host;
    HeaderList list;
    int state = FWD_STATE_IDLE;
    std::int64_t nextSync = kNow + 5000;
    std::int64_t nextConnect = kNow + 20000;
    std::uint8_t readsPending = 0;
    int bbsEnabled = 1;

    explicit Station(std::int32_t header) {
        fs::create_directory("BBS");
        // A constructor cannot return early as the ASSERT macros do, so the check here is an
        // EXPECT; SetHeader is a void method and can use them.
        EXPECT_TRUE(EnsureIndexFile(RCV_INDEX_PATH));
        SetHeader(header);
        list.Criteria = Criteria();
        // The number held in memory starts equal to the one in the file. Tests that need them to
        // differ change one of the two afterwards.
        list.LastListed = header;
    }
    void SetHeader(std::int32_t header) {
        IndexFile index;
        ASSERT_TRUE(index.Open(RCV_INDEX_PATH));
        ASSERT_TRUE(index.WriteHeader(header));
    }
    // Capture reports back through this: after the call the tests find the new times, the pending
    // flag and the BBS switch in the station's own fields.
    ListSession Session() { return {state, kNow, nextSync, nextConnect, readsPending, bbsEnabled}; }
    bool Capture(const std::string& frame) { return list.CaptureBbsList(frame, Session(), host); }
    std::int32_t Header() const {
        IndexFile index;
        EXPECT_TRUE(index.Open(RCV_INDEX_PATH));
        // -999 stands for a header that cannot be read; no test expects that number, so the
        // comparison fails.
        return index.ReadHeader().value_or(-999);
    }
    std::vector<INDEXREC> Records() const {
        IndexFile index;
        EXPECT_TRUE(index.Open(RCV_INDEX_PATH));
        std::vector<INDEXREC> records;
        // The index is opened afresh from its path, so the tests see what reached the file and not
        // what the list holds in memory.
        for (std::size_t i = 0; i < index.RecordCount(); ++i)
            records.push_back(*index.ReadAt(IndexRecordOffset(i)));
        return records;
    }
};

// One frame, the situation it meets and all that must follow from it. The members after `statuses`
// have defaults, so most rows end there.
struct ListCase {
    const char* name;
    std::int32_t header;
    std::vector<std::string> lines;
    // Changes the standard criteria before the frame is captured; null leaves them as they are.
    std::function<void(HeaderListSettings&)> tweak;
    std::vector<std::string> records;  // "number:status mark" of each appended record
    std::int32_t headerAfter;
    // 900 is the normal wait after a parsed frame. 0 means the missing numbers are asked for at
    // once, after a gap or when the BBS reports a newer number. The start value of 5000 stays if
    // the frame is not parsed.
    std::int64_t syncAfter;  // relative to now
    // A header marked to get brings the connect to 180. Otherwise a connect due in less than 180
    // seconds is moved out to 180, as from 60, while 180, 181 and one already passed stay. A newer
    // number from the BBS adds 180, which makes 20180 out of 20000.
    std::int64_t connectAfter;
    int readsPending;
    std::vector<std::string> statuses;
    int bbsEnabled = 1;
    std::int64_t connectBefore = 20000;
    int state = FWD_STATE_IDLE;
};

const std::string kInSync = "Program in Sychronization With BBS";

// The values are positional, in the order of ListCase. In GapAfterAMarkedHeaderBringsTheConnect,
// 11 follows the header 10 and is addressed to the station, so it is stored as "11:G*". 13 is two
// ahead of 11, so the frame ends there: the header stays 11, the request is due at once, the
// connect moves to 180 and reads are pending.
const std::vector<ListCase> kCases = {
    {"NextNumberIsAppended",
     10,
     {Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     900,
     20000,
     0,
     {"BBS:Msg 11"}},
    {"SameLineAgainIsIgnored",
     11,
     {Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {},
     11,
     900,
     20000,
     0,
     {}},
    {"LineTwoAheadIsAGapAndEndsTheFrame",
     10,
     {Line(11, "B", "ALL", "QQ9AB"), Line(13, "B", "ALL", "QQ9AB"), Line(12, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     0,
     20000,
     0,
     {"BBS:Msg 11"}},
    {"GapAfterAMarkedHeaderBringsTheConnect",
     10,
     {Line(11, "B", "QQ9ME", "QQ9AB"), Line(13, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:G*"},
     11,
     0,
     180,
     1,
     {"BBS:Msg 11"}},
    {"HashTypeUsesTheNumberWithoutARecord",
     10,
     {Line(11, "#", "ALL", "QQ9AB"), Line(12, "B", "ALL", "QQ9AB")},
     nullptr,
     {"12:  "},
     12,
     900,
     20000,
     0,
     {"BBS:Msg 12"}},
    {"NewerNewestNumberAsksAtOnceAndDelaysTheConnect",
     10,
     {"15 !!"},
     nullptr,
     {},
     10,
     0,
     20180,
     0,
     {}},
    {"EqualNewestNumberShowsInSync",
     10,
     {"10 !! QQ9BBS"},
     nullptr,
     {},
     10,
     900,
     20000,
     0,
     {kInSync}},
    {"OwnCallSetsTheLastNumberDownwards", 50, {"20 ! QQ9ME"}, nullptr, {}, 20, 900, 20000, 0, {}},
    {"BeginningOfOwnCallInAnyCaseSetsIt", 50, {"20 ! qq9m"}, nullptr, {}, 20, 900, 20000, 0, {}},
    {"OwnCallWithSsidSetsNothing", 50, {"20 ! QQ9ME-1"}, nullptr, {}, 50, 900, 20000, 0, {}},
    {"SlashWithOwnCallStopsSessionsWithResultZero",
     10,
     {Line(11, "B", "QQ9ME", "QQ9AB"), "5 / QQ9ME-3", Line(12, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:G*"},
     11,
     900,
     20000,
     0,
     {"BBS:Msg 11"},
     0},
    {"SlashWithOtherCallOnlyEndsTheParse",
     10,
     {"5 / QQ9XX", Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {},
     10,
     900,
     20000,
     0,
     {}},
    {"ToOwnCallFromAnyoneIsMineAndToGet",
     10,
     {Line(11, "P", "qq9me", "QQ9AB")},
     nullptr,
     {"11:G*"},
     11,
     900,
     180,
     1,
     {"BBS:Msg 11"}},
    {"ToOwnCallUnselectedByNotReadFrom",
     10,
     {Line(11, "P", "QQ9ME", "QQ9AB")},
     [](HeaderListSettings& s) { s.NotReadFrom = "QQ9XX,QQ9AB"; },
     {"11: *"},
     11,
     900,
     20000,
     0,
     {"BBS:Msg 11"}},
    {"FromOwnCallIsMineNotToGet",
     10,
     {Line(11, "B", "ALL", "QQ9ME")},
     [](HeaderListSettings& s) { s.ReadFrom = "QQ9ME"; },
     {"11: *"},
     11,
     900,
     20000,
     0,
     {"BBS:Msg 11"}},
    {"FromOwnCallSelectedByTitle",
     10,
     {Line(11, "B", "ALL", "QQ9ME", "WW", "Daily wx report")},
     [](HeaderListSettings& s) { s.ReadTitle = "SALE WX"; },
     {"11:G*"},
     11,
     900,
     180,
     1,
     {"BBS:Msg 11"}},
    {"FromOwnCallSelectedByDestination",
     10,
     {Line(11, "B", "ALL", "QQ9ME")},
     [](HeaderListSettings& s) { s.ReadTo = "ALL"; },
     {"11:G*"},
     11,
     900,
     180,
     1,
     {"BBS:Msg 11"}},
    {"SenderInCountryIsMarked",
     10,
     {Line(11, "B", "ALL", "DL1ABC")},
     [](HeaderListSettings& s) { s.Prefix = "DK,DL"; },
     {"11: #"},
     11,
     900,
     20000,
     0,
     {"BBS:Msg 11"}},
    {"ReadListsSelectAndNotReadUnselects",
     10,
     {Line(11, "B", "ALL", "QQ9CD", "WW"), Line(12, "B", "ALL", "QQ9AB", "EU"),
      Line(13, "B", "SALE", "QQ9CD", "WW")},
     [](HeaderListSettings& s) {
         // 11 is selected by its BBS column WW, and 12 by its sender although its BBS is EU. 13
         // matches WW as well, but its destination SALE takes the selection back, so it is stored
         // unmarked.
         s.ReadBbs = "WW";
         s.ReadFrom = "QQ9AB";
         s.NotReadTo = "SALE";
     },
     {"11:G ", "12:G ", "13:  "},
     13,
     900,
     180,
     1,
     {"BBS:Msg 11", "BBS:Msg 12", "BBS:Msg 13"}},
    {"PrivateDropsPersonalHeadersButMine",
     10,
     {Line(11, "P", "QQ9XX", "QQ9AB"), Line(12, "P", "QQ9ME", "QQ9AB"),
      Line(13, "B", "ALL", "QQ9AB")},
     [](HeaderListSettings& s) { s.Private = 1; },
     {"12:G*", "13:  "},
     13,
     900,
     180,
     1,
     {"BBS:Msg 12", "BBS:Msg 13"}},
    {"PrivateOffKeepsPersonalHeaders",
     10,
     {Line(11, "P", "QQ9XX", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     900,
     20000,
     0,
     {"BBS:Msg 11"}},
    {"LinesWithoutAPositiveNumberAreSkipped",
     10,
     {"abc B 100 ALL", "-11 B 100 ALL", "0 B 100 ALL", "99999999999 B 100 ALL",
      "  " + Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     900,
     20000,
     0,
     {"BBS:Msg 11"}},
    {"NumbersNotAboveTheLastAreSkipped",
     20,
     {Line(15, "B", "ALL", "QQ9AB"), Line(21, "B", "ALL", "QQ9AB")},
     nullptr,
     {"21:  "},
     21,
     900,
     20000,
     0,
     {"BBS:Msg 21"}},
    {"EmptyOwnCallMatchesNothing",
     10,
     {Line(11, "B", "", ""), Line(12, "B", "ALL", "QQ9AB"), "5 ! QQ9ME", "5 / QQ9ME"},
     [](HeaderListSettings& s) { s.BaseCall.clear(); },
     {"11:  ", "12:  "},
     12,
     900,
     20000,
     0,
     {"BBS:Msg 11", "BBS:Msg 12"}},
    {"FrameDuringASessionIsNotParsed",
     10,
     {Line(11, "B", "QQ9ME", "QQ9AB")},
     nullptr,
     {},
     10,
     5000,
     20000,
     0,
     {},
     1,
     20000,
     FWD_STATE_SESSION},
    {"ConnectWithin180SecondsMovesTo180",
     10,
     {Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     900,
     180,
     0,
     {"BBS:Msg 11"},
     1,
     60},
    {"ConnectAt180SecondsStays",
     10,
     {Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     900,
     180,
     0,
     {"BBS:Msg 11"},
     1,
     180},
    {"PassedConnectStays",
     10,
     {Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     900,
     -5,
     0,
     {"BBS:Msg 11"},
     1,
     -5},
    {"LaterConnectStays",
     10,
     {Line(11, "B", "ALL", "QQ9AB")},
     nullptr,
     {"11:  "},
     11,
     900,
     181,
     0,
     {"BBS:Msg 11"},
     1,
     181},
};

class ListCaseTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCaseTest, CapturesTheFrame) {
    const ListCase& c = GetParam();
    Station station(c.header);
    if (c.tweak) c.tweak(station.list.Criteria);
    station.nextConnect = kNow + c.connectBefore;
    station.state = c.state;

    // A frame is refused while a session runs; in the idle state it counts as taken even if it
    // adds no record.
    EXPECT_EQ(station.Capture(Frame(c.lines)), c.state == FWD_STATE_IDLE);

    std::vector<std::string> records;
    std::vector<std::int32_t> numbers;
    for (const INDEXREC& r : station.Records()) {
        // Status and mark are single characters, so a blank one shows as a space: "11:  " has
        // neither, "11: *" has the mark alone.
        records.push_back(std::to_string(r.Number) + ":" + r.Status + r.Mark);
        numbers.push_back(r.Number);
    }
    EXPECT_EQ(records, c.records);
    // The lister is told of each appended record once, in file order, and of nothing else.
    EXPECT_EQ(station.host.posts, numbers);
    EXPECT_EQ(station.Header(), c.headerAfter);
    // The number in memory must agree with the file's header after each frame, or the next frame
    // would be judged against the wrong one.
    EXPECT_EQ(station.list.LastListed, c.headerAfter);
    EXPECT_EQ(station.nextSync - kNow, c.syncAfter);
    EXPECT_EQ(station.nextConnect - kNow, c.connectAfter);
    EXPECT_EQ(station.readsPending, c.readsPending);
    EXPECT_EQ(station.bbsEnabled, c.bbsEnabled);
    EXPECT_EQ(station.host.statuses, c.statuses);
    EXPECT_TRUE(station.host.boxes.empty());
    // No frame file may stay behind, whether the frame was parsed or refused.
    EXPECT_FALSE(platform::FileExists(BBS_NEW_PATH));
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(HeaderList, ListCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderListTest, RecordTakesTheFixedColumns) {
    Station station(10);
    const std::string title = "Title of forty characters, cut at 35!!!!";
    ASSERT_EQ(title.size(), 40u);
    // The second line ends within its size and the third within its BBS column, which shows what
    // becomes of columns that are cut short or absent.
    station.Capture(Frame({"11 B 1234 ALL    WW     QQ9AB  240131 " + title, "12 P 99999999999",
                           "13 B 7 QQ9ME  EU"}));

    const std::vector<INDEXREC> records = station.Records();
    ASSERT_EQ(records.size(), 3u);
    const std::time_t now = kNow;
    std::tm local{};
    // The expected date is made from the local time of kNow, so the comparison holds in any time
    // zone.
    localtime_r(&now, &local);
    const std::string rcvDate = RcvDateText(local);

    const INDEXREC& full = records[0];
    EXPECT_EQ(full.Number, 11);
    EXPECT_EQ(full.Kind, 'B');
    EXPECT_EQ(full.HtmlFlag, 0);
    EXPECT_EQ(full.Size, 1234);
    EXPECT_EQ(FieldText(full.To), "ALL   ");  // trailing blanks stay
    EXPECT_EQ(FieldText(full.AtBbs), "WW    ");
    EXPECT_EQ(FieldText(full.From), "QQ9AB ");
    EXPECT_EQ(FieldText(full.Date), "240131");
    EXPECT_EQ(FieldText(full.Title), title.substr(0, 35));
    EXPECT_EQ(FieldText(full.RcvDate), rcvDate);

    // A size too big for the record is no size; columns past the line's end are empty.
    const INDEXREC& bare = records[1];
    EXPECT_EQ(bare.Number, 12);
    EXPECT_EQ(bare.Kind, 'P');
    // 99999999999 is beyond the largest 32-bit value, 2147483647.
    EXPECT_EQ(bare.Size, 0);
    EXPECT_EQ(FieldText(bare.To), "");
    EXPECT_EQ(FieldText(bare.Title), "");

    const INDEXREC& part = records[2];
    EXPECT_EQ(FieldText(part.To), "QQ9ME ");
    // The line ends after these two letters, so there are no blanks to keep, unlike in the To
    // column before it, which is filled to six characters.
    EXPECT_EQ(FieldText(part.AtBbs), "EU");
    EXPECT_EQ(FieldText(part.From), "");
    // The To column holds "QQ9ME " with its blank, and still counts as the station's own call.
    EXPECT_EQ(part.Status, MSG_STATUS_GET);
    EXPECT_EQ(part.Mark, MSG_MARK_MINE);
}

// The engine's header line begins with the port, "11:Fm ...": read as a list line it
// would be header 11 of type "QQ9BBS".
TEST(HeaderListTest, OnlyTheFrameDataLinesAreHeaders) {
    // The port is chosen to be the number after the header 10. If this line were read as an entry
    // it would be accepted as 11, and the real 11 below it would be skipped as a repeat.
    const std::string monitor = "11:Fm QQ9BBS To FBB <UI pid=F0 Len=60>";
    for (const char* end : {"\r", "\n", "\r\n"}) {
        Station station(10);
        station.Capture(monitor + end + Line(11, "B", "ALL", "QQ9AB") + "\r");
        const std::vector<INDEXREC> records = station.Records();
        ASSERT_EQ(records.size(), 1u) << end;
        EXPECT_EQ(records[0].Kind, 'B');
        EXPECT_EQ(FieldText(records[0].From), "QQ9AB ");
        EXPECT_EQ(station.Header(), 11);
    }
    Station bare(10);
    // A frame of the header line alone, without even a line end, is taken and adds nothing.
    EXPECT_TRUE(bare.Capture(monitor));
    EXPECT_TRUE(bare.Records().empty());
    EXPECT_EQ(bare.Header(), 10);
    EXPECT_FALSE(platform::FileExists(BBS_NEW_PATH));
}

TEST(HeaderListTest, FramesContinueFromTheLastNumber) {
    Station station(10);
    station.Capture(Frame({Line(11, "B", "ALL", "QQ9AB")}));
    // The repeated 11 is skipped as not above the last number, and 12 then follows on directly;
    // neither counts as a gap.
    station.Capture(Frame({Line(11, "B", "ALL", "QQ9AB"), Line(12, "B", "ALL", "QQ9AB")}));
    EXPECT_EQ(station.host.posts, (std::vector<std::int32_t>{11, 12}));
    EXPECT_EQ(station.Header(), 12);
}

TEST(HeaderListTest, MissingIndexShowsTheFileErrorAndTakesNothing) {
    Station station(10);
    fs::remove("BBS/BBS.RCV");
    // The frame is still taken, since it is the index that fails. The box comes once, and the next
    // request is set 900 seconds ahead as after any parsed frame.
    EXPECT_TRUE(station.Capture(Frame({Line(11, "B", "QQ9ME", "QQ9AB")})));
    EXPECT_EQ(station.host.boxes, (std::vector<std::string>{"QIMFWD|File System Error !!"}));
    EXPECT_TRUE(station.host.posts.empty());
    EXPECT_EQ(station.readsPending, 0);
    EXPECT_EQ(station.nextSync, kNow + 900);
}

TEST(HeaderListTest, FailedAppendKeepsTheHeaderShowsTheBoxAndLosesNothing) {
    // Nothing of the record fits, or a torn piece of it does.
    for (const rlim_t room : {rlim_t{0}, rlim_t{50}}) {
        SCOPED_TRACE(room);
        Station station(10);
        station.Capture(Frame({Line(11, "B", "ALL", "QQ9AB"), Line(12, "B", "ALL", "QQ9AB"),
                               Line(13, "B", "ALL", "QQ9AB")}));
        // The limit below is counted from this size, so the file must hold exactly its header and
        // three records.
        ASSERT_EQ(fs::file_size("BBS/BBS.RCV"), static_cast<std::uintmax_t>(IndexRecordOffset(3)));
        station.host.posts.clear();
        const std::string later =
            Frame({Line(14, "B", "QQ9ME", "QQ9AB"), Line(15, "B", "ALL", "QQ9AB")});
        {
            // With room 0 the append of 14 writes nothing, and with 50 it may leave a piece. The
            // limit ends with this block, so the repeated frame meets a working file.
            qim::test::FileSizeLimit full(static_cast<rlim_t>(IndexRecordOffset(3)) + room);
            ASSERT_TRUE(full.set());
            EXPECT_TRUE(station.Capture(later));
        }
        EXPECT_EQ(station.host.boxes, (std::vector<std::string>{"QIMFWD|File System Error !!"}));
        // The header moves on only after its record is stored. Had it been raised to 14 first, the
        // BBS would not be asked for 14 again and the message would be lost.
        EXPECT_EQ(station.Header(), 13);
        EXPECT_EQ(station.list.LastListed, 13);
        // A torn piece does not count as a record.
        EXPECT_EQ(station.Records().size(), 3u);
        EXPECT_TRUE(station.host.posts.empty());
        EXPECT_EQ(station.readsPending, 0);

        // The BBS repeats the list from the header held, and nothing is missing.
        EXPECT_TRUE(station.Capture(later));
        std::vector<std::int32_t> numbers;
        for (const INDEXREC& r : station.Records()) numbers.push_back(r.Number);
        // 14 stands directly after 13, so a piece left by the failed append has not shifted the
        // records that follow it.
        EXPECT_EQ(numbers, (std::vector<std::int32_t>{11, 12, 13, 14, 15}));
        EXPECT_EQ(station.Header(), 15);
        EXPECT_EQ(station.host.posts, (std::vector<std::int32_t>{14, 15}));
        EXPECT_EQ(station.readsPending, 1);
    }
}

TEST(HeaderListTest, RecordAppendedBeforeACrashIsTakenOnce) {
    Station station(10);
    station.Capture(Frame({Line(11, "B", "ALL", "QQ9AB")}));
    // Killed after the append of 12, before its header.
    INDEXREC left;
    left.Number = 12;
    left.Status = MSG_STATUS_GET;
    {
        IndexFile index;
        ASSERT_TRUE(index.Open(RCV_INDEX_PATH));
        // Appending without WriteHeader leaves the file as a crash between the two writes would:
        // record 12 is there while the header still says 11.
        ASSERT_TRUE(index.Append(left));
    }
    ASSERT_EQ(station.Header(), 11);
    station.host.posts.clear();

    station.Capture(Frame({Line(11, "B", "ALL", "QQ9AB"), Line(12, "B", "ALL", "QQ9AB"),
                           Line(13, "B", "ALL", "QQ9AB")}));
    std::vector<std::string> records;
    for (const INDEXREC& r : station.Records())
        records.push_back(std::to_string(r.Number) + ":" + r.Status);
    // When 12 comes in the frame it is found to be stored already, so no second record is made. It
    // keeps its "G", although the line for ALL would not have been marked, and the header moves on
    // to 12 and then 13.
    EXPECT_EQ(records, (std::vector<std::string>{"11: ", "12:G", "13: "}));
    EXPECT_EQ(station.Header(), 13);
    // The lister hears of 12 now, and the marked record is fetched.
    EXPECT_EQ(station.host.posts, (std::vector<std::int32_t>{12, 13}));
    EXPECT_EQ(station.readsPending, 1);
}

TEST(HeaderListTest, FrameThatCannotBeKeptIsDroppedSilently) {
    Station station(10);
    // Without the directory the frame itself cannot be stored, so it is refused before the index
    // is looked at. The request still moves to 900 seconds, but no box is shown.
    fs::remove_all("BBS");
    EXPECT_FALSE(station.Capture(Frame({Line(11, "B", "QQ9ME", "QQ9AB")})));
    EXPECT_TRUE(station.host.boxes.empty());
    EXPECT_EQ(station.nextSync, kNow + 900);
    EXPECT_EQ(station.nextConnect, kNow + 20000);
}

TEST(HeaderListTest, ListFramesOnlyByTheEngineHeaderLine) {
    struct Case {
        const char* text;
        bool list;
    };
    const Case cases[] = {
        {"Fm QQ9BBS To FBB Ctl UI^ pid F0\r11 B 100 ALL\r", true},
        {"1:Fm QQ9BBS To FBB <UI>:\r", true},
        {"Fm QQ9BBS To FBB", true},
        {"Fm QQ9BBS To FBB Via QQ9DIG\n", true},
        {"Fm QQ9EVL To FBB\rFm QQ9BBS To FBB\r11 B 100 ALL\r", false},  // in the text
        {"Fm QQ9EVL To ID <UI>: Fm QQ9BBS To FBB\r", false},            // QQ9EVL sent that text
        {"Fm QQ9BBS-1 To FBB\r", false},
        {"Fm XQQ9BBS To FBB\r", false},
        {"XFm QQ9BBS To FBB\r", false},
        {"Fm QQ9BBS To FBBX\r", false},
        {"Fm QQ9BBS To FBB-1\r", false},
        {"fm QQ9BBS to FBB\r", false},
    };
    // The sender must follow "Fm" at the start of the first line, or after a port number and
    // colon. Both calls must match as whole words in the same case: an SSID, an extra letter or a
    // match in a later line does not count.
    for (const Case& c : cases) EXPECT_EQ(IsBbsListFrame(c.text, "QQ9BBS"), c.list) << c.text;
    // An empty BBS call matches nothing, not even a frame whose sender is empty too.
    EXPECT_FALSE(IsBbsListFrame("Fm  To FBB\r", ""));
    EXPECT_TRUE(IsBbsListFrame("Fm QQ9BBS-1 To FBB\r", "QQ9BBS-1"));
}

TEST(HeaderListTest, SyncRequestCarriesTheNumberAndItsByteSum) {
    // Eight hex digits of the number, then two for the sum of its four bytes. 1234 is 000004D2,
    // and 04 + D2 gives D6. For -1 the sum is four times FF, or 3FC, of which the low byte FC is
    // sent.
    EXPECT_EQ(SyncRequestText(1234), "? 000004D2D6");
    EXPECT_EQ(SyncRequestText(10), "? 0000000A0A");
    EXPECT_EQ(SyncRequestText(0x01020304), "? 010203040A");
    EXPECT_EQ(SyncRequestText(-1), "? FFFFFFFFFC");
}

TEST(HeaderListTest, SyncRequestReadsTheIndexHeaderAndPicksTheFrameKind) {
    Station station(1234);
    // A different number in memory shows which source is used: the request must say 1234, from the
    // file's header.
    station.list.LastListed = 99;  // the file wins

    station.list.SendSyncRequest(0, station.host);
    // With 2 in place of 0 the frame goes out as the VIA kind and its data carries a closing NUL.
    // The expected string needs its length of 13 spelled out, as a plain literal would end at that
    // NUL.
    station.list.SendSyncRequest(2, station.host);

    using Frame = RecordingListHost::Frame;
    EXPECT_EQ(station.host.frames,
              (std::vector<Frame>{{"? 000004D2D6", ENGREC_UNPROTO, false},
                                  {std::string("? 000004D2D6\0", 13), ENGREC_UNPROTO_VIA, false}}));
    EXPECT_EQ(station.host.statuses,
              (std::vector<std::string>{"Ask Sychronization From Msg 1234",
                                        "Ask Sychronization From Msg 1234"}));
}

TEST(HeaderListTest, SyncRequestWithoutIndexUsesTheNumberHeld) {
    Station station(10);
    fs::remove("BBS/BBS.RCV");
    // With the file gone, the number in memory is the one left to ask from.
    station.list.LastListed = 1234;
    station.list.SendSyncRequest(0, station.host);
    ASSERT_EQ(station.host.frames.size(), 1u);
    EXPECT_EQ(station.host.frames[0].data, "? 000004D2D6");
}

TEST(HeaderListTest, SettingsTakeTheForwarderDefaults) {
    test::TempDir dir;
    Settings settings(Program::Forwarder, (fs::path(dir.path()) / "QIMBBS.INI").string());
    // No key has been written yet, so these are the defaults. The sender list starts with the same
    // call as the station's own, while the other lists start with one meant to match nothing.
    HeaderListSettings s = ReadHeaderListSettings(settings);
    EXPECT_EQ(s.ReadFrom, "QQ9ZZZ");
    EXPECT_EQ(s.ReadTo, "NOCALL");
    EXPECT_EQ(s.NotReadBbs, "NOCALL");
    EXPECT_EQ(s.Prefix, kStartPrefix);
    EXPECT_EQ(s.Private, 0);
    EXPECT_EQ(s.BaseCall, "QQ9ZZZ");

    ASSERT_TRUE(settings.Write(Key::PacketMyCall, "QQ9ME-7"));
    // The own call is cut at the hyphen, so "QQ9ME-7" is compared as "QQ9ME". A value that begins
    // with the hyphen leaves an empty call, which by the EmptyOwnCallMatchesNothing row selects no
    // header.
    EXPECT_EQ(ReadHeaderListSettings(settings).BaseCall, "QQ9ME");
    ASSERT_TRUE(settings.Write(Key::PacketMyCall, "-7"));
    EXPECT_EQ(ReadHeaderListSettings(settings).BaseCall, "");
}

}  // namespace
