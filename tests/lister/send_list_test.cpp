/*
 * Takes the send list through writing messages, sending files, queueing 7PLUS parts, reading and
 * killing. A fake host stands in for the windows and other programs: it answers from fields the
 * test sets and records what it was asked, while the index, the counter and the message files are
 * real files. Tests that need old records write the index before they open the list, then compare
 * views that must agree: the rows, the records on disk and the files beside them. Two tests
 * without the fixture cover the converter's list line and the kind suggested by a file name.
 */
#include "lister/send_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/msg_counter.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "platform/dos_path.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using qim::test::Box;
using qim::test::Bytes;
using qim::test::Record;
using Texts = std::vector<std::string>;

// The dialogs record their call before they answer, so a refused one shows up too. On a refusal
// the header, the kind and the draft file stay untouched, as after a cancelled dialog.
class FakeSendHost : public SendListHost {
  public:
    bool RunSendDialog(std::string_view path, OUTHEADER& header, SendKind& kind) override {
        sendDialogs.push_back(std::string(path) + " " + std::to_string(kind));
        if (!sendAnswer) return false;
        FillComposeFields(header);
        // Without a chosen kind, the one the list suggested stays in force.
        if (chosenKind) kind = *chosenKind;
        return true;
    }
    bool RunComposeDialog(std::string& draftPath, OUTHEADER& header) override {
        drafts.push_back(draftPath);
        if (!composeAnswer) return false;
        std::ofstream(platform::MapPath(draftPath), std::ios::binary) << draftText;
        FillComposeFields(header);
        return true;
    }
    bool AskOkCancel(std::string_view text, std::string_view caption, BoxIcon icon) override {
        asked.push_back({std::string(text), std::string(caption), icon});
        return okAnswer;
    }
    int AskKill(std::string_view question) override {
        killQuestions.emplace_back(question);
        return killAnswer;
    }
    void Beep() override { ++beeps; }
    void SetWaitCursor(bool on) override { waiting = on; }
    void PostReadNow() override { ++readNows; }
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
        // Program and arguments form one flat list, program first, so a test compares a whole call
        // at once. A start that fails is recorded as well.
        Texts call{program};
        call.insert(call.end(), args.begin(), args.end());
        started.push_back(call);
        return startWorks;
    }
    bool SendBinaryFile(std::string_view path, OUTHEADER& header) override {
        binaries.emplace_back(path);
        if (binarySend) return binarySend(path, header);
        return binaryWorks;
    }

    // From is left alone, so a sender found in the header later was put there by the list. AtBbs
    // is blank by default, which makes the list supply the BBS call.
    void FillComposeFields(OUTHEADER& header) const {
        SetField(header.To, to);
        SetField(header.AtBbs, atBbs);
        SetField(header.Title, title);
        header.Type = 'P';
    }

    std::string to = "AB1CD";
    std::string atBbs;
    std::string title = "Hello";
    std::string draftText = "Hello BBS\r\n";
    bool sendAnswer = true;
    bool composeAnswer = true;
    std::optional<SendKind> chosenKind;
    bool okAnswer = true;
    int killAnswer = KILL_OK;
    bool startWorks = true;
    bool binaryWorks = true;
    // Sends the parts itself when set.
    std::function<bool(std::string_view, OUTHEADER&)> binarySend;
    bool waiting = false;
    int beeps = 0;
    int readNows = 0;
    Texts sendDialogs;
    Texts drafts;
    Texts killQuestions;
    Texts binaries;
    std::vector<Box> asked;
    std::vector<Texts> started;
};

class SendListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MakeDirectory("SEND"));
        // Both calls carry an SSID, so QQ9ZZZ and QQ9BBS in the expected results show that it was
        // dropped.
        ASSERT_TRUE(settings.Write(Key::PacketMyCall, "QQ9ZZZ-1"));
        ASSERT_TRUE(settings.Write(Key::BbsBbsCall, "QQ9BBS-2"));
    }

    // Kept out of SetUp because a test with old records has to write the index before the list
    // reads it.
    SendList& Open() {
        EXPECT_TRUE(list.Open());
        return list;
    }
    Texts RowTexts() const {
        Texts texts;
        for (int row = 0; row < list.RowCount(); ++row) texts.push_back(list.RowText(row));
        return texts;
    }
    // Reads the file and not the list, so a change that reached the rows but not the disk is
    // noticed.
    std::vector<INDEXREC> Records() const { return qim::test::ReadIndex("SEND/BBS.SND"); }
    Texts Titles() const {
        Texts titles;
        for (const INDEXREC& record : Records()) titles.push_back(FieldText(record.Title));
        return titles;
    }
    // The forwarder rewrites the status of record i.
    static void ForwarderSets(std::size_t i, char status) {
        // Writes through an IndexFile of its own, as a second program would, so a test then calls
        // RefreshMsg to make the list take the change over.
        IndexFile index;
        ASSERT_TRUE(index.Open(SEND_INDEX_PATH));
        auto record = index.ReadAt(IndexRecordOffset(i));
        ASSERT_TRUE(record);
        record->Status = status;
        ASSERT_TRUE(index.WriteAt(IndexRecordOffset(i), *record));
    }
    static void Touch(const std::string& dosPath, const std::string& bytes = "x") {
        std::ofstream(platform::MapPath(dosPath), std::ios::binary) << bytes;
    }

    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    qim::test::FakeDialogs dialogs;
    qim::test::FakeProgress progress;
    qim::test::FakeClock clock{2024, 3, 5, 9, 7};
    FakeSendHost host;
    // Declared last because it is built from the members above; it is also destroyed before them.
    SendList list{{settings, dialogs, progress, clock, host}};
};

TEST_F(SendListTest, AFreshFolderGetsIndexAndCounterAndTheFirstMessageIsEleven) {
    Open();
    EXPECT_EQ(Bytes("SEND/BBS.SND"), std::string("\x0A\0\0\0", 4));
    EXPECT_EQ(Bytes("SEND/QIMFWD.NUM"), std::string("\x0A\0\0\0", 4));
    EXPECT_EQ(list.RowCount(), 0);

    list.CmWriteMsg();
    // The draft is named after the stored number plus one, 10 + 1, before the message itself takes
    // that number.
    EXPECT_EQ(host.drafts, Texts{"SEND\\11.TXT"});
    EXPECT_EQ(host.readNows, 1);
    EXPECT_FALSE(host.waiting);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    const INDEXREC& queued = records[0];
    EXPECT_EQ(queued.Number, 11);
    EXPECT_EQ(queued.Status, 'A');
    EXPECT_EQ(queued.Mark, ' ');
    EXPECT_EQ(queued.Kind, 'P');
    EXPECT_EQ(FieldText(queued.Date), "######");
    EXPECT_EQ(FieldText(queued.RcvDate), "09:07 05MAR24");
    EXPECT_EQ(FieldText(queued.To), "AB1CD");
    EXPECT_EQ(FieldText(queued.From), "QQ9ZZZ");
    EXPECT_EQ(FieldText(queued.AtBbs), "QQ9BBS");
    // Size leaves out the fixed header, so it is the length of the .OUT file minus OUTHEADER_SIZE.
    EXPECT_EQ(queued.Size + static_cast<std::int32_t>(OUTHEADER_SIZE),
              static_cast<std::int32_t>(fs::file_size(platform::MapPath(OutFilePath(11)))));
    EXPECT_EQ(RowTexts(), Texts{"      11"});
    EXPECT_EQ(list.RowImage(0), 5);
    EXPECT_EQ(list.ItemOffset(0), 4);
    // The plain copy for later reading gets the text of the draft, and the draft stays where it
    // is.
    EXPECT_EQ(Bytes(platform::MapPath("send\\11.msg")), "Hello BBS\r\n");
    EXPECT_EQ(Bytes(platform::MapPath("SEND\\11.TXT")), "Hello BBS\r\n");
}

TEST_F(SendListTest, AQueuedRecordStaysOnTheGridAndItsCallsInTheirFields) {
    qim::test::WriteIndex("SEND/BBS.SND", {Record(11, 'B'), Record(12, 'B')});
    {
        std::ofstream torn(platform::MapPath(SEND_INDEX_PATH), std::ios::binary | std::ios::app);
        torn << std::string(40, 'x');  // a record cut short
    }
    ASSERT_TRUE(settings.Write(Key::PacketMyCall, "QQ9ZZZZZZ-1"));
    Open();
    ASSERT_TRUE(WriteMsgCounter(12));
    host.to = "ABCDEFGHIJ";
    list.CmWriteMsg();
    EXPECT_EQ(FieldText(list.Header().From), "QQ9ZZZZZ");  // the call is read up to 8 characters
    // The 40 torn bytes are overwritten, not skipped: 4 bytes and three whole records remain, with
    // the new one in the third slot. Appended at the end of the file, it would lie 40 bytes off
    // the place where IndexRecordOffset looks for it.
    EXPECT_EQ(fs::file_size("SEND/BBS.SND"), 4u + 3 * INDEXREC_SIZE);
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].Number, 13);
    // The header keeps the 8 characters read, QQ9ZZZZZ, but the record's field takes 6. The title
    // below must come out whole, which shows that the long calls did not run into other fields.
    EXPECT_EQ(FieldText(records[2].From), "QQ9ZZZ");
    EXPECT_EQ(FieldText(records[2].To), "ABCDEF");
    EXPECT_EQ(FieldText(records[2].Title), "Hello");
    EXPECT_EQ(list.ItemOffset(0), IndexRecordOffset(2));
    EXPECT_EQ(RowTexts(), (Texts{"      13", "      12", "      11"}));
}

TEST_F(SendListTest, TheForwardersStatusLettersChangeTheImagesOfTheirRows) {
    Open();
    for (int i = 0; i < 3; ++i) list.CmWriteMsg();
    EXPECT_EQ(RowTexts(), (Texts{"      13", "      12", "      11"}));
    for (const auto& [status, image] : {std::pair{'C', 7}, {'B', 6}, {'E', 9}}) {
        // Records stand in file order and rows start with the highest number, so record 2 of the
        // three is message 13 in row 0.
        ForwarderSets(2, status);
        list.RefreshMsg(13);
        EXPECT_EQ(list.RowImage(0), image) << status;
        EXPECT_EQ(list.RowImage(1), 5);
    }
    list.RefreshMsg(99);  // no such message: nothing happens
    EXPECT_EQ(list.RowCount(), 3);
}

// Rows are sorted by number, so a record's place cannot be found by counting backwards from the
// row: row 0 of four would give record 3, which is message 6, while 13 is record 2. Each row has
// to remember its own record, or a kill would mark the wrong message.
TEST_F(SendListTest, RowsKeepTheirRecordWhenNumbersAreNotAscending) {
    qim::test::WriteIndex("SEND/BBS.SND",
                          {Record(11, 'A'), Record(12, 'A'), Record(13, 'A'), Record(6, 'A')});
    for (const int n : {6, 11, 12, 13}) Touch("send\\" + std::to_string(n) + ".msg");
    Open();
    EXPECT_EQ(RowTexts(), (Texts{"      13", "      12", "      11", "       6"}));
    list.CmKillMsg(0);
    // The record is 'A' but has no .out file, so the kill question comes and not the one about
    // postponing.
    EXPECT_EQ(host.killQuestions, Texts{"Kill 13.MSG ?"});
    EXPECT_FALSE(platform::FileExists("send\\13.msg"));
    EXPECT_TRUE(platform::FileExists("send\\6.msg"));
    const auto records = Records();
    EXPECT_EQ(records[2].Status, 'K');
    EXPECT_EQ(records[3].Status, 'A');
    EXPECT_EQ(list.RowImage(0), 1);
    EXPECT_EQ(list.RowImage(3), 5);
}

// An 'A' record whose .out file still exists gets a beep and the postpone question. A refusal
// changes nothing; after consent the outgoing file, the plain copy and the .FWD file go, and the
// record becomes 'K'.
TEST_F(SendListTest, KillWithdrawsAWaitingMessageOnlyWhenTheUserAgrees) {
    qim::test::WriteIndex("SEND/BBS.SND", {Record(21, 'A')});
    Open();
    const auto touchAll = [] {
        for (const char* file : {"send\\21.out", "send\\21.msg", "send\\21.FWD"}) Touch(file);
    };
    touchAll();
    host.okAnswer = false;
    list.CmKillMsg(0);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(
        host.asked,
        (std::vector<Box>{{"Postpone Sending This Message", "QIMBBS Send", BoxIcon::Exclamation}}));
    EXPECT_TRUE(platform::FileExists("send\\21.out"));
    EXPECT_EQ(Records()[0].Status, 'A');

    host.okAnswer = true;
    list.CmKillMsg(0);
    for (const char* file : {"send\\21.out", "send\\21.msg", "send\\21.FWD"})
        EXPECT_FALSE(platform::FileExists(file)) << file;
    EXPECT_EQ(Records()[0].Status, 'K');
    EXPECT_EQ(list.RowImage(0), 1);
    EXPECT_TRUE(host.killQuestions.empty());
}

// A folder in a file's place cannot be removed, as a file on a read-only disk.
TEST_F(SendListTest, AFileThatCannotBeRemovedStopsTheKillAndTheSevenPlusSend) {
    qim::test::WriteIndex("SEND/BBS.SND", {Record(21, 'A')});
    Open();
    // The inner folder x makes the outer one non-empty, and a plain remove does not delete a
    // non-empty directory.
    fs::create_directories(platform::MapPath("send\\21.out") + "/x");
    Touch("send\\21.msg");
    host.okAnswer = true;
    list.CmKillMsg(0);
    // The forwarder would still upload it: the send is not shown as withdrawn.
    EXPECT_EQ(Records()[0].Status, 'A');
    EXPECT_NE(list.RowImage(0), 1);
    // The kill stops at the .out file, so the plain copy has not been touched and can still be
    // read.
    EXPECT_TRUE(platform::FileExists("send\\21.msg"));

    // A list that stays could pass for the run about to start.
    fs::create_directories(platform::MapPath("7plus.fls") + "/x");
    host.chosenKind = SEND_KIND_7PLUS;
    list.SendFile("big.bin");
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(dialogs.shown, (std::vector<Box>{{"File Error !", "Send's List", BoxIcon::Stop},
                                               {"File Error !", "Send's List", BoxIcon::Stop}}));
}

TEST_F(SendListTest, KillOfASentMessageAsksTheKillQuestion) {
    qim::test::WriteIndex("SEND/BBS.SND", {Record(22, 'B'), Record(23, 'E')});
    Touch("send\\22.msg");
    Touch("send\\22.FWD");
    Open();
    host.killAnswer = KILL_CANCEL;
    // Row 1 is message 22, the first record of the file; row 0 is 23.
    list.CmKillMsg(1);
    EXPECT_EQ(host.killQuestions, Texts{"Kill 22.MSG ?"});
    EXPECT_TRUE(platform::FileExists("send\\22.msg"));
    EXPECT_EQ(Records()[0].Status, 'B');

    host.killAnswer = KILL_OK;
    list.CmKillMsg(1);
    EXPECT_FALSE(platform::FileExists("send\\22.msg"));
    EXPECT_FALSE(platform::FileExists("send\\22.FWD"));
    EXPECT_EQ(Records()[0].Status, 'K');
    EXPECT_EQ(host.beeps, 0);

    // Nothing on disk: the box, and the record becomes 'K' all the same.
    list.CmKillMsg(0);
    EXPECT_EQ(dialogs.shown,
              (std::vector<Box>{{"That Msg Not Exists !", "QIMBBS", BoxIcon::Information}}));
    EXPECT_EQ(Records()[1].Status, 'K');
}

TEST_F(SendListTest, ReadAndKillNeedARowAndItsRecord) {
    qim::test::WriteIndex("SEND/BBS.SND",
                          {Record(31, 'A'), Record(32, 'A', "QIM#photo.jpg"), Record(33, 'A')});
    Touch("send\\33.msg");
    Open();
    list.CmReadMsg(-1);
    list.CmKillMsg(-1);
    list.CmReadMsg(0);  // 33: the editor on its plain copy
    list.CmReadMsg(1);  // a binary part: nothing happens
    list.CmReadMsg(2);  // 31 has no plain copy
    // The file lost its records behind the list's back.
    fs::resize_file("SEND/BBS.SND", 4);
    // Four bytes are an index without records. The list still has its rows, so this read goes to
    // an offset past the end of the file and ends in the last of the boxes below.
    list.CmReadMsg(0);
    EXPECT_EQ(dialogs.shown,
              (std::vector<Box>{{"No Msg Is Selected !", "Send Msg's List", BoxIcon::Stop},
                                {"No Msg Is Selected !", "Send Msg's List", BoxIcon::Stop},
                                {"That Message Doesn't Exist !", "Send's List", BoxIcon::Stop},
                                {"File Error !", "Send's List", BoxIcon::Stop}}));
    EXPECT_EQ(host.started,
              (std::vector<Texts>{
                  {"NOTEPAD.EXE", fs::absolute(platform::MapPath("send\\33.msg")).string()}}));
}

TEST_F(SendListTest, AFileIsSentByTheKindItsNameSuggestsOrTheUserChooses) {
    Open();
    Touch("report.TXT", "Report\r\n");
    Touch("photo.jpg", "JPEG");
    Touch("a.txt");
    list.SendFile("report.TXT");
    list.SendFile("photo.jpg");
    host.sendAnswer = false;
    list.SendFile("a.txt");
    // The number behind each name is the kind suggested to the user: 1 for text, 2 for binary.
    EXPECT_EQ(host.sendDialogs, (Texts{"report.TXT 1", "photo.jpg 2", "a.txt 1"}));
    EXPECT_EQ(host.binaries, Texts{"photo.jpg"});
    // The text and the binary send each post one; the cancelled a.txt posts none. The index below
    // still holds a single title, because the fake's binary send reports success without queueing
    // anything.
    EXPECT_EQ(host.readNows, 2);
    EXPECT_EQ(Titles(), Texts{"Hello"});
    EXPECT_EQ(Bytes(platform::MapPath("send\\11.msg")), "Report\r\n");
    EXPECT_EQ(FieldText(list.Header().From), "QQ9ZZZ");
    EXPECT_EQ(FieldText(list.Header().AtBbs), "QQ9BBS");

    // A blank destination and a failed binary send.
    host.sendAnswer = true;
    host.to = "";
    list.SendFile("report.TXT");
    host.binaryWorks = false;
    list.SendFile("photo.jpg");
    EXPECT_EQ(
        dialogs.shown,
        (std::vector<Box>{
            {"Invalid Message Header.\n   Cancel !!  ", "QIMBBS TEXT", BoxIcon::Information},
            {"Invalid Message Header.\n   Cancel !!  ", "QIMBBS fileqim", BoxIcon::Information}}));
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_FALSE(host.waiting);
}

TEST_F(SendListTest, SendingAsSevenPlusStartsTheConverterThenKeepsTheHeader) {
    Open();
    host.chosenKind = SEND_KIND_7PLUS;
    host.atBbs = "WW";
    host.startWorks = false;
    list.SendFile("big.bin");
    EXPECT_EQ(dialogs.shown,
              (std::vector<Box>{{"QIM7PLUS.EXE Not Found !!", "QIMBBS", BoxIcon::Stop}}));
    // The kept header is what marks a converter run as asked for. Left behind by a failed start,
    // it would let the list of some later run be queued.
    EXPECT_FALSE(platform::FileExists("msg.tmp"));

    host.startWorks = true;
    Touch("7plus.fls", "3 OLD\r\n");  // left by a run of someone else's
    list.SendFile("big.bin");
    EXPECT_FALSE(platform::FileExists("7plus.fls"));
    EXPECT_EQ(host.started, (std::vector<Texts>{{"QIM7PLUS.EXE", "big.bin", "-#"},
                                                {"QIM7PLUS.EXE", "big.bin", "-#"}}));
    const std::string kept = Bytes(platform::MapPath("msg.tmp"));
    // The file is the serialised header and nothing more. Queue7PlusParts picks it up once the
    // converter has made its parts, which is why the list has no row yet.
    ASSERT_EQ(kept.size(), OUTHEADER_SIZE);
    std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
    std::copy(kept.begin(), kept.end(), bytes.begin());
    const OUTHEADER header = DeserializeOutHeader(bytes);
    EXPECT_EQ(FieldText(header.To), "AB1CD");
    EXPECT_EQ(FieldText(header.AtBbs), "WW");
    EXPECT_EQ(FieldText(header.From), "QQ9ZZZ");
    EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(SendListTest, TheConvertersPartsAreQueuedOnlyWhenAskedForAndNamedPlainly) {
    Open();
    // Writes msg.tmp in the form SendFile leaves it, so the queueing can be tested without a
    // converter.
    const auto keepHeader = [](const std::string& to) {
        OUTHEADER header;
        header.Type = 'B';
        SetField(header.To, to);
        SetField(header.AtBbs, "WW");
        SetField(header.From, "QQ9ZZZ");
        std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
        SerializeOutHeader(header, bytes);
        std::ofstream(platform::MapPath("msg.tmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    // The names count in two hexadecimal digits, so the tenth part is P0a and the twelfth P0c. A
    // single part is called .7pl instead.
    for (int part = 1; part <= 12; ++part) Touch(SevenPlusPartName("MYFILE", part, 12), "part");
    Touch("MYFILE.7pl", "single");

    // Without a kept header a run ends silently and its list stays; with one, a bad list gives a
    // box. 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32 bits. The blank destination
    // gives one box for two parts, so the queueing stops at the first failure.
    const struct {
        const char* what;
        bool header;
        const char* list;  // nullptr: no 7plus.fls
        std::string to;
        Texts titles;
        Texts boxes;
    } cases[] = {
        {"twelve parts",
         true,
         "12 MYFILE\r\n",
         "ALL",
         {"MYFILE.P01", "MYFILE.P02", "MYFILE.P03", "MYFILE.P04", "MYFILE.P05", "MYFILE.P06",
          "MYFILE.P07", "MYFILE.P08", "MYFILE.P09", "MYFILE.P0a", "MYFILE.P0b", "MYFILE.P0c"},
         {}},
        {"one part", true, "1 MYFILE\r\n", "ALL", {"MYFILE.7pl"}, {}},
        {"no list", true, nullptr, "ALL", {}, {"QIM7PLUS Failed !!"}},
        {"a run nobody asked for", false, "1 MYFILE\r\n", "ALL", {}, {}},
        {"a run without a list nobody asked for", false, nullptr, "ALL", {}, {}},
        {"a path for a name", true, "3 ../x\r\n", "ALL", {}, {"QIM7PLUS Failed !!"}},
        {"a long name", true, "3 ABCDEFGHI\r\n", "ALL", {}, {"QIM7PLUS Failed !!"}},
        {"no part", true, "0 MYFILE\r\n", "ALL", {}, {"QIM7PLUS Failed !!"}},
        {"a count past 32 bits", true, "4294967297 MYFILE\r\n", "ALL", {}, {"QIM7PLUS Failed !!"}},
        {"a blank before the count", true, " 2 MYFILE\r\n", "ALL", {}, {"QIM7PLUS Failed !!"}},
        {"a blank destination",
         true,
         "2 MYFILE\r\n",
         "",
         {},
         {"Invalid Message Header.\n   Cancel !!  "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = Records().size();
        dialogs.shown.clear();
        if (c.header) keepHeader(c.to);
        if (c.list != nullptr) Touch("7plus.fls", c.list);
        list.Queue7PlusParts();
        Texts titles = Titles();
        // The index grows from case to case, so the titles that were there before this one are cut
        // off.
        titles.erase(titles.begin(), titles.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(titles, c.titles);
        Texts boxes;
        for (const Box& box : dialogs.shown) boxes.push_back(box.text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_FALSE(platform::FileExists("msg.tmp"));
        // Only the list of a run asked for is taken away.
        EXPECT_EQ(platform::FileExists("7plus.fls"), c.list != nullptr && !c.header);
        // A case without a header leaves its list behind, where the next case would find it. In
        // the other cases the file is already gone, and RemoveFile has to report success for that
        // too.
        ASSERT_TRUE(platform::RemoveFile("7plus.fls"));
        EXPECT_EQ(list.RowCount(), static_cast<int>(Records().size()));
    }
    EXPECT_EQ(host.readNows, 0);
}

TEST(SevenPlusListTest, TheCountIsDigitsFromOneTo255BeforeTheFirstBlank) {
    // A blank must end the digits, so a sign, a tab or a leading blank refuses the line. Leading
    // zeros pass, and 012 is 12. The twenty nines exceed even 64 bits and must be refused, not
    // wrapped. A carriage return or a further word after the name is left out of it.
    const struct {
        const char* line;
        int count;  // 0: refused
        const char* base;
    } cases[] = {
        {"1 MYFILE", 1, "MYFILE"},
        {"12 MYFILE", 12, "MYFILE"},
        {"255 MYFILE\r", 255, "MYFILE"},
        {"012  MYFILE more", 12, "MYFILE"},
        {"256 MYFILE", 0, ""},
        {"4294967297 X", 0, ""},
        {"99999999999999999999 X", 0, ""},
        {"0 MYFILE", 0, ""},
        {"00 MYFILE", 0, ""},
        {" 2 X", 0, ""},
        {"-1 MYFILE", 0, ""},
        {"+2 MYFILE", 0, ""},
        {"2x MYFILE", 0, ""},
        {"2\tMYFILE", 0, ""},
        {"2", 0, ""},
        {"2 ", 0, ""},
        {"", 0, ""},
        {"2 ../x", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto list = ParseSevenPlusList(c.line);
        // Zero can stand for a refusal in the table because it is not an accepted count itself.
        ASSERT_EQ(list.has_value(), c.count != 0);
        if (!list) continue;
        EXPECT_EQ(list->count, c.count);
        EXPECT_EQ(list->base, c.base);
    }
}

TEST_F(SendListTest, WithoutCallsInTheSettingsTheMessageIsFromNocall) {
    // A station folder whose settings name no call at all.
    std::filesystem::remove("QIMBBS.INI");
    // SetUp has already written both calls, so the settings file has to go before the list opens.
    // The fallback must reach both the index record and the header inside the .OUT file.
    Open();
    list.CmWriteMsg();
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(FieldText(records[0].From), "NOCALL");
    EXPECT_EQ(FieldText(records[0].AtBbs), "NOCALL");
    const std::string out = Bytes(platform::MapPath(OutFilePath(11)));
    ASSERT_GE(out.size(), OUTHEADER_SIZE);
    std::array<std::uint8_t, OUTHEADER_SIZE> head{};
    std::copy_n(out.begin(), OUTHEADER_SIZE, head.begin());
    EXPECT_EQ(FieldText(DeserializeOutHeader(head).From), "NOCALL");
}

// The send list's index cannot grow (a full disk): nothing may be left for the forwarder to
// upload behind the user's back.
TEST_F(SendListTest, AMessageTheIndexCannotRecordLeavesNoOutgoingFileAndIsNotAnnounced) {
    // Ten old records give the index some length. The size limit below is set to exactly that
    // length, so the small message files still fit under it and the write that fails is the one
    // that would make the index grow.
    std::vector<INDEXREC> old;
    for (std::int32_t n = 1; n <= 10; ++n) old.push_back(Record(n, 'B'));
    qim::test::WriteIndex("SEND/BBS.SND", old);
    Open();
    for (int part = 1; part <= 3; ++part) Touch(SevenPlusPartName("MYFILE", part, 3), "part");
    Touch("report.TXT", "Report\r\n");
    Touch("photo.jpg", "JPEG");
    // Uses the header as the sends before it left it, so the 7PLUS case gets its destination from
    // the cases that run earlier.
    const auto keepHeader = [this] {
        std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
        SerializeOutHeader(list.Header(), bytes);
        ASSERT_TRUE(platform::ReplaceWholeFile("msg.tmp", bytes));
        Touch("7plus.fls", "3 MYFILE\r\n");
    };
    // The binary file's parts go through the send list like any message.
    host.binarySend = [this](std::string_view path, OUTHEADER& header) {
        // This returns false when the queueing fails, just as binaryWorks = false does, yet the
        // one box expected is the file error. The list must not add the box about an invalid
        // header to it.
        return PrepareOutgoingMsg(path, header, {settings, progress, dialogs, clock}) &&
               list.QueueMsg(path, header).has_value();
    };
    const auto size = static_cast<rlim_t>(fs::file_size("SEND/BBS.SND"));
    const Box fileError{"File Error !", "Send's List", BoxIcon::Stop};
    const struct {
        const char* what;
        std::function<void()> send;
    } cases[] = {
        {"Write New Msg", [this] { list.CmWriteMsg(); }},
        {"a text file", [this] { list.SendFile("report.TXT"); }},
        {"a binary file", [this] { list.SendFile("photo.jpg"); }},
        {"7PLUS parts",
         [&] {
             keepHeader();
             list.Queue7PlusParts();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        {
            // The limit lasts for this block, so the checks after it run without one.
            const qim::test::FileSizeLimit full(size);
            ASSERT_TRUE(full.set());
            c.send();
        }
        // One box even for three parts, since the first failure ends the run. The outgoing file
        // already exists when the index refuses the record, so it has to be taken back together
        // with the plain copy.
        EXPECT_EQ(dialogs.shown, std::vector<Box>{fileError});
        EXPECT_TRUE(platform::FindFiles("SEND\\*.OUT").empty());
        EXPECT_TRUE(platform::FindFiles("SEND\\*.MSG").empty());
        EXPECT_EQ(host.readNows, 0);
        EXPECT_EQ(list.RowCount(), 10);
        EXPECT_EQ(fs::file_size("SEND/BBS.SND"), size);
        EXPECT_FALSE(host.waiting);
    }

    // With room again the same message is queued and announced.
    list.CmWriteMsg();
    EXPECT_EQ(list.RowCount(), 11);
    EXPECT_EQ(host.readNows, 1);
    EXPECT_EQ(platform::FindFiles("SEND\\*.OUT").size(), 1u);
}

TEST_F(SendListTest, WriteNewMsgWithoutACounterDraftsTheFallbackAndQueuesNothing) {
    Open();
    ASSERT_TRUE(platform::RemoveFile(MSG_COUNTER_PATH));
    list.CmWriteMsg();
    // With no counter to name the draft after, the call without its SSID serves instead. The same
    // box comes twice, once for the draft's name and once when the message needs its number. The
    // draft stays on disk, so the user's text is not lost.
    EXPECT_EQ(host.drafts, Texts{"SEND\\QQ9ZZZ.TXT"});
    EXPECT_EQ(dialogs.shown,
              (std::vector<Box>{
                  {"Cant Locate 'SEND\\QIMFWD.NUM' !", "QIMBBS", BoxIcon::Stop},
                  {"Cant Locate 'SEND\\QIMFWD.NUM' !", "QIMBBS", BoxIcon::Stop},
                  {"Invalid Message Header. \n    Cancel !!  ", "QIMBBS", BoxIcon::Information}}));
    EXPECT_TRUE(platform::FileExists("SEND\\QQ9ZZZ.TXT"));
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(host.readNows, 0);

    // A cancelled dialog changes nothing.
    ASSERT_TRUE(EnsureMsgCounter(10));
    host.composeAnswer = false;
    list.CmWriteMsg();
    // Naming the draft does not use the number up; that happens after the dialog has been
    // accepted.
    EXPECT_EQ(ReadMsgCounter(), 10);
    EXPECT_EQ(list.RowCount(), 0);
}

// The last extension decides, in either letter case: a.txt.gz is binary, and so are a file in a
// folder called d.txt and a bare txt without a dot.
TEST(SendKindTest, TextOnlyForTxtFiles) {
    const struct {
        const char* path;
        SendKind kind;
    } cases[] = {{"report.TXT", SEND_KIND_TEXT},  {"a.txt", SEND_KIND_TEXT},
                 {"/x/y.TxT", SEND_KIND_TEXT},    {"photo.jpg", SEND_KIND_BINARY},
                 {"txt", SEND_KIND_BINARY},       {"a.txt.gz", SEND_KIND_BINARY},
                 {"d.txt/file", SEND_KIND_BINARY}};
    for (const auto& c : cases) EXPECT_EQ(SendKindFor(c.path), c.kind) << c.path;
}

}  // namespace
