/*
 * Checks how a file is sent as a row of messages and put together again from received ones.
 * SendBinaryFile cuts the file, heads the pieces with part lines and queues them; ReadFilePart
 * starts from one index record, gathers the parts with its title, writes them into bbs/files and
 * then opens the result or shows the message instead. The part line links both directions, so its
 * format and limits are tested first. Files are real and sit in a temporary folder, while dialogs,
 * clock, progress and started programs are fakes. Receive must come before OpenList, which writes
 * the index.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/msg_counter.h"
#include "lister/file_part_line.h"
#include "lister/file_rebuild.h"
#include "lister/file_split.h"
#include "lister/lister_texts.h"
#include "tests/lister/lister_command_fakes.h"
#include "tests/support/mime_data.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using test::Box;
using Argv = std::vector<std::string>;

// The generator's output is fixed by the C++ standard, so a seed gives the same bytes on every
// run. CR, LF and zero can occur among them, which exposes a copy that treats the data as text.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The stream is a temporary and closes at the end of the statement, so the file is complete when
// the call returns. An existing file is overwritten in place, keeping its mode and links; the
// folder must exist.
void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A desktop of the test's own: the MIME data of the files a station receives, and default
// applications for two types.
class TestDesktop {
  public:
    // Points the desktop's search paths at a folder under root, so the machine's own file types
    // and default programs stay out of the results. The old values are stored first, for the
    // destructor to put back.
    explicit TestDesktop(const std::string& root) {
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            const char* old = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, because
            // the two are restored differently.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, (root + "/desktop").c_str(), 1);
        }
        fs::create_directories(root + "/desktop/applications");
        test::WriteMimeData(root + "/desktop/mime");
        // The run field is taken from the first word of Exec without its folder: this one gives
        // picture, and the next one averyveryverylo after the cut to 15 characters.
        WriteFile(root + "/desktop/applications/view.desktop",
                  "[Desktop Entry]\nExec=/usr/bin/picture viewer %f\n");
        WriteFile(root + "/desktop/applications/longname.desktop",
                  "[Desktop Entry]\nExec=averyveryverylongeditorname %f\n");
        WriteFile(root + "/desktop/mimeapps.list",
                  "[Default Applications]\nimage/jpeg=view.desktop\ntext/plain=longname.desktop\n");
    }
    ~TestDesktop() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(FilePartLine, FormatAndParse) {
    // The fields are part number, part count, file name, run field, file length, offset and part
    // length, the last one padded to eight digits.
    FilePartLine line{1, 1, "d.bin", "UNKNOWN", 20000, 0, 20000};
    EXPECT_EQ(FormatFilePartLine(line), "QIMWINFILE 1 1 d.bin UNKNOWN 20000 0 00020000 >>>>");
    EXPECT_EQ(ParseFilePartLine(FormatFilePartLine(line)), line);
    line = {3, 3, "x", "RUN", 40000, 40000, 0};
    EXPECT_EQ(FormatFilePartLine(line), "QIMWINFILE 3 3 x RUN 40000 40000 00000000 >>>>");
    EXPECT_EQ(ParseFilePartLine("qimwinfile 3 3 x RUN 40000 40000 00000000 >>>>"), line);

    // The rows cover negative and oversized numbers, hex digits, missing fields, names that reduce
    // to nothing, a line of 265 characters, a cut keyword and embedded zero bytes. In the fourth,
    // 60 + 41 = 101 runs past 100. The two rows with a zero byte pass their length, since a plain
    // literal would end at it.
    const std::vector<std::string> refused = {
        "QIMWINFILE 1 1 a.txt RUN -1 0 00000000 >>>>",
        "QIMWINFILE 1 1 a.txt RUN 100 -5 00000005 >>>>",
        "QIMWINFILE -1 1 a.txt RUN 100 0 00000005 >>>>",
        "QIMWINFILE 1 1 a.txt RUN 100 60 00000041 >>>>",           // beyond the end
        "QIMWINFILE 1 1 a.txt RUN 1073741824 0 00020000 >>>>",     // 1 GB
        "QIMWINFILE 1 1 a.txt RUN 67108865 0 00020000 >>>>",       // 64 MiB + 1
        "QIMWINFILE 1 1 a.txt RUN 99999999999999999999 0 1 >>>>",  // no int64
        "QIMWINFILE 1 1 a.txt RUN 100 0x10 00000005 >>>>",
        "QIMWINFILE 1 1 a.txt RUN 100 0",
        "QIMWINFILE 1 1 .. RUN 100 0 00000005 >>>>",
        "QIMWINFILE 1 1 dir/ RUN 100 0 00000005 >>>>",
        "QIMWINFILE 1 1 a.txt RUN 100 0 00000005 >>>>" + std::string(220, ' ') + "x",
        "QIMWINFIL",
        std::string("QIMWINFILE 1 1 a\0../x RUN 100 0 00000005 >>>>", 45),
        std::string("QIMWINFILE 1 1 a.txt R\0N 100 0 00000005 >>>>", 44),
    };
    for (const std::string& text : refused) EXPECT_FALSE(ParseFilePartLine(text)) << text;
    EXPECT_TRUE(ParseFilePartLine("QIMWINFILE 1 1 a.txt RUN 67108864 0 00020000 >>>>"));
}

TEST(FilePartLine, NamesFromTheAirAndForTheAir) {
    // What stands before the last slash, backslash or colon is dropped; a dot name, or one that
    // ends in a separator, leaves an empty string, which the parser above refuses.
    const std::vector<std::pair<std::string, std::string>> received = {
        {"..\\..\\evil.txt", "evil.txt"},
        {"../../x", "x"},
        {"C:photo.jpg", "photo.jpg"},
        {"plain.bin", "plain.bin"},
        {"..", ""},
        {".", ""},
        {"a\\", ""},
        {"", ""},
    };
    for (const auto& [name, plain] : received) EXPECT_EQ(ReceivedFileName(name), plain) << name;

    // A space becomes an underscore, because blanks separate the fields of a part line. Long names
    // are cut to 31 characters with the extension kept: 26 letters and .jpeg make 31, and QIM# in
    // front makes the 35 checked below.
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"/home/u/my photo.jpg", "my_photo.jpg"},
        {"/x/abcdefghijklmnopqrstuvwxyz0123456789.jpeg", "abcdefghijklmnopqrstuvwxyz.jpeg"},
        {"/x/abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
        {"/x/short.bin", "short.bin"},
    };
    for (const auto& [path, name] : sent) {
        EXPECT_EQ(SentFileName(path), name) << path;
        EXPECT_LE(("QIM#" + SentFileName(path)).size(), 35u);
    }
    // A length above one part gives length / size + 1 parts: 30000 / 20000 + 1 = 2, and 40000
    // gives 3, the last one empty.
    EXPECT_EQ(FilePartCount(20000, 20000), 1);
    EXPECT_EQ(FilePartCount(30000, 20000), 2);
    EXPECT_EQ(FilePartCount(40000, 20000), 3);
    EXPECT_EQ(FilePartCount(30000, 0), 2);  // taken as 20000
    EXPECT_EQ(FilePartCount(0, 20000), 1);
}

TEST(FilePartLine, RunFieldsFromTheDesktop) {
    test::TempDir dir;
    const TestDesktop desktop(dir.path());
    // The four program extensions give RUN, in mixed case too. Other files get the name of the
    // default program for their type, or UNKNOWN where there is none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"setup.EXE", "RUN"},     {"a.com", "RUN"},
        {"x.Bat", "RUN"},         {"old.pif", "RUN"},
        {"photo.jpg", "picture"}, {"notes.txt", "averyveryverylo"},  // cut to 15
        {"d.bin", "UNKNOWN"},     {"noextension", "UNKNOWN"},
    };
    for (const auto& [name, run] : cases) EXPECT_EQ(RunFieldFor(name), run) << name;
}

class FilePartsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories("bbs/files");
        fs::create_directory("SEND");
        ASSERT_TRUE(EnsureIndexFile(SEND_INDEX_PATH));
        ASSERT_TRUE(EnsureMsgCounter(MSG_COUNTER_START_LISTER));
        SetField(header.To, "all");
        SetField(header.AtBbs, "ww");
        SetField(header.From, "qq9zzz");
        header.Type = 'B';
    }

    // Bundles the fixture's fakes for SendBinaryFile. The lambda holds this, so the context must
    // not outlive the fixture; queued parts end up in host, where the tests read their text and
    // header.
    SplitContext Split() {
        return {{settings, prepare, dialogs, clock},
                parts,
                [this](std::string_view textPath, const OUTHEADER& queued) {
                    return host.QueueMsg(textPath, queued);
                }};
    }

    // A received part: its index record and its message file.
    void Receive(std::int32_t number, const std::string& title, const std::string& text,
                 char status = MSG_STATUS_NEW) {
        // Collected here and written to the index by OpenList. With an empty text only the record
        // exists, as for a message that was listed but not fetched, or killed.
        received.push_back(test::Record(number, status, title));
        if (!text.empty()) WriteFile("bbs/" + std::to_string(number) + ".msg", text);
    }
    static std::string Part(int no, int count, const std::string& name, std::int64_t total,
                            std::int64_t offset, const std::string& bytes) {
        // The length field comes from the bytes themselves, so such a part is consistent; tests
        // that need a line that lies write it by hand.
        FilePartLine line{
            no, count, name, "UNKNOWN", total, offset, static_cast<std::int64_t>(bytes.size())};
        // As the BBS delivers it: routing lines and the MID line above the part.
        return "R:240305/0907Z @:QQ9BBS\r\n\r\n[QIMwin-95.10] MID QQ9ZZZ_11\r\n\r\n\n" +
               FormatFilePartLine(line) + "\r" + bytes;
    }
    void OpenList() {
        test::WriteIndex("bbs/BBS.RCV", received);
        ASSERT_TRUE(list.Open());
        list.FillList();
    }
    // ReadFilePart takes the position of a record in the index file, not its number. An unknown
    // number gives -1.
    std::int64_t OffsetOf(std::int32_t number) {
        std::int64_t found = -1;
        list.ForEachRecord([&](std::int64_t at, const INDEXREC& record) {
            if (record.Number == number) found = at;
        });
        return found;
    }
    std::string Statuses() const {
        std::string letters;
        for (const INDEXREC& record : test::ReadIndex("bbs/BBS.RCV")) letters += record.Status;
        return letters;
    }
    std::string Opened(const std::string& name) const {
        return (fs::current_path() / "bbs/files" / name).string();
    }

    // Declared first, so it is built before the members that use the folder and destroyed after
    // them. Further down, list and reader are handed earlier members, which fixes their order too.
    test::TempDir dir;
    TestDesktop desktop{dir.path()};
    Settings settings = test::TestSettings();
    test::FakeStatus status;
    test::FakeDialogs dialogs;
    test::FakeClock clock{2024, 3, 5, 9, 7};
    test::FakeCommandHost host{clock};
    test::FakeProgress prepare;
    test::FakePartProgress parts;
    test::SpawnRecorder spawns;
    OUTHEADER header;
    std::vector<INDEXREC> received;
    MessageList list{status, dialogs, "BBS\\BBS.RCV"};
    FilePartReader reader{list, settings, dialogs, parts};
};

TEST_F(FilePartsTest, SplitSizesAndPartLines) {
    struct Case {
        std::size_t length;
        std::vector<std::pair<std::int64_t, std::int64_t>> parts;  // offset, length
    };
    // The first of several parts holds 20145 bytes, not 20000, and the second starts where it
    // ends: 20145 + 9855 = 30000. For 40000 the count is still three, so the third part is sent
    // with offset 40000 and no bytes.
    const std::vector<Case> cases = {
        {20000, {{0, 20000}}},
        {30000, {{0, 20145}, {20145, 9855}}},
        {40000, {{0, 20145}, {20145, 19855}, {40000, 0}}},
        {100, {{0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        host.queuedTexts.clear();
        host.queuedHeaders.clear();
        const std::string bytes = RandomBytes(c.length, static_cast<unsigned>(c.length));
        WriteFile("d.bin", bytes);
        OUTHEADER sent = header;
        ASSERT_TRUE(SendBinaryFile("d.bin", sent, Split()));
        ASSERT_EQ(host.queuedTexts.size(), c.parts.size());
        const int count = static_cast<int>(c.parts.size());
        for (int i = 0; i < count; ++i) {
            const auto [offset, length] = c.parts[static_cast<std::size_t>(i)];
            const FilePartLine line{
                i + 1,  count, "d.bin", "UNKNOWN", static_cast<std::int64_t>(c.length),
                offset, length};
            // The message is a newline, the part line, a CR and then the raw bytes, which may hold
            // line ends of their own.
            EXPECT_EQ(host.queuedTexts[static_cast<std::size_t>(i)],
                      "\n" + FormatFilePartLine(line) + "\r" +
                          bytes.substr(static_cast<std::size_t>(offset),
                                       static_cast<std::size_t>(length)));
            EXPECT_EQ(FieldText(host.queuedHeaders[static_cast<std::size_t>(i)].Title),
                      "QIM#d.bin");
        }
        EXPECT_FALSE(fs::exists("qq9zzz.tmp"));
    }
    EXPECT_EQ(FormatFilePartLine({1, 1, "d.bin", "UNKNOWN", 20000, 0, 20000}),
              "QIMWINFILE 1 1 d.bin UNKNOWN 20000 0 00020000 >>>>");
    // Each part is its own message in the send list.
    EXPECT_EQ(test::Numbers(test::ReadIndex("SEND/BBS.SND")),
              (std::vector<std::int32_t>{11, 12, 13, 14, 15, 16, 17}));
    // One progress window per file, not per part: the four files made 1 + 2 + 3 + 1 = 7 messages,
    // numbered 11 to 17.
    EXPECT_EQ(parts.opened, 4);
    EXPECT_EQ(parts.closed, 4);
    EXPECT_EQ(parts.texts.back(),
              "Part 1 Of 1 For d.bin\n Need To Run UNKNOWN\nFilelength 0 Of 100");
}

TEST_F(FilePartsTest, SplitSettingsAndRefusals) {
    const std::string bytes = RandomBytes(30000, 3);
    WriteFile("my photo.jpg", bytes);
    ASSERT_TRUE(settings.Write(Key::BbsMaxFileSendSize, "0"));
    OUTHEADER sent = header;
    ASSERT_TRUE(SendBinaryFile("my photo.jpg", sent, Split()));
    ASSERT_EQ(host.queuedTexts.size(), 2u);  // 0 is taken as 20000
    EXPECT_TRUE(host.queuedTexts[0].starts_with("\nQIMWINFILE 1 2 my_photo.jpg picture 30000 0 "));
    EXPECT_EQ(FieldText(host.queuedHeaders[0].Title), "QIM#my_photo.jpg");

    host.queuedTexts.clear();
    OUTHEADER blank = header;
    SetField(blank.To, " ALL");
    EXPECT_FALSE(SendBinaryFile("my photo.jpg", blank, Split()));
    OUTHEADER missing = header;
    EXPECT_FALSE(SendBinaryFile("no such file", missing, Split()));
    EXPECT_TRUE(host.queuedTexts.empty());
    EXPECT_EQ(parts.opened, parts.closed);

    // A private message to a destination without a digit 1-8 is asked about.
    OUTHEADER personal = header;
    personal.Type = 'P';
    // Answering no doesn't stop the send: the parts go out with type B instead of P.
    dialogs.answer = false;
    ASSERT_TRUE(SendBinaryFile("my photo.jpg", personal, Split()));
    EXPECT_EQ(dialogs.asked.front(),
              (Box{"Message Will Be Send As Private  ", "QIMBBS", BoxIcon::Information}));
    EXPECT_EQ(host.queuedHeaders.back().Type, 'B');
}

TEST_F(FilePartsTest, ThreePartsWithTheThirdMissingRebuildWhatIsThere) {
    std::string bytes = RandomBytes(50000, 7);
    bytes.replace(0, 4, "\xff\xd8\xff\xe0");  // a picture by its content too
    Receive(1, "QIM#pic.jpg", Part(1, 3, "pic.jpg", 50000, 0, bytes.substr(0, 20145)));
    Receive(2, "QIM#pic.jpg", Part(2, 3, "pic.jpg", 50000, 20145, bytes.substr(20145, 20000)));
    Receive(3, "QIM#pic.jpg", "", MSG_STATUS_KILLED);  // its message was killed
    Receive(4, "Other message", "text\r\n");
    OpenList();
    // Starting at part 2 must still find part 1: parts are gathered by title, not from the chosen
    // record onward.
    reader.ReadFilePart(OffsetOf(2));
    const std::string rebuilt = test::Bytes("bbs/files/pic.jpg");
    ASSERT_EQ(rebuilt.size(), 50000u);
    EXPECT_EQ(rebuilt.substr(0, 40145), bytes.substr(0, 40145));
    // The file gets its full stated length even with a part missing; the parts go to their own
    // offsets, and the gap of 50000 - 40145 = 9855 bytes reads as zeros.
    EXPECT_EQ(rebuilt.substr(40145), std::string(50000 - 40145, '\0'));
    // The killed third part is marked G, to be fetched again, and the message with another title
    // stays N.
    EXPECT_EQ(Statuses(), "FFGN");
    EXPECT_EQ(spawns.spawned, (std::vector<Argv>{{"xdg-open", Opened("pic.jpg")}}));
    EXPECT_TRUE(dialogs.shown.empty());
    struct stat st {};
    ASSERT_EQ(::stat("bbs/files/pic.jpg", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(parts.opened, 1);
    EXPECT_EQ(parts.closed, 1);
    EXPECT_EQ(parts.texts[1], "Part 2 Of 3 For pic.jpg\n Need To Run UNKNOWN\nFilelength 20145 ");

    // Reading again is harmless; the part fetched later fills the rest.
    WriteFile("bbs/3.msg", Part(3, 3, "pic.jpg", 50000, 40145, bytes.substr(40145)));
    spawns.spawned.clear();
    // Part 3's message file now exists, though its record still says G; the rebuild goes by the
    // file and marks the record F.
    reader.ReadFilePart(OffsetOf(1));
    EXPECT_EQ(test::Bytes("bbs/files/pic.jpg"), bytes);
    EXPECT_EQ(Statuses(), "FFFN");
}

TEST_F(FilePartsTest, AMessageWithoutAPartLineIsFetchedAgainWithItsKin) {
    Receive(1, "QIM#doc.txt", "no part line here\r\n", MSG_STATUS_READ);
    Receive(2, "QIM#doc.txt", "", MSG_STATUS_LISTED);
    Receive(3, "QIM#doc.txt", "", MSG_STATUS_FILEPART);
    Receive(4, "QIM#doc.txt", "", MSG_STATUS_NEW);
    Receive(5, "QIM#DOC.TXT", "", MSG_STATUS_LISTED);  // exactly the same title only
    Receive(6, "QIM#doc.txt", "", MSG_STATUS_KILLED);
    OpenList();
    reader.ReadFilePart(OffsetOf(1));
    EXPECT_EQ(
        dialogs.shown,
        (std::vector<Box>{
            {"Msg Is Not a Valid \nQIM Multimedia File !", "QMBBS", BoxIcon::Information},
            {"That Message Doesn't Exist !\n Marked for Downloading", "QIMWIN", BoxIcon::Stop}}));
    // Records 1, 2 and 6 become G: the read, listed and killed ones with this title. F and N stay
    // as they are, and the blank in fifth place is the listed record whose title differs in case.
    EXPECT_EQ(Statuses(), "GGFN G");
    EXPECT_TRUE(spawns.spawned.empty());
    EXPECT_FALSE(fs::exists("bbs/files/doc.txt"));

    // A part whose message is gone: the second box only.
    dialogs.shown.clear();
    // Record 2 has no message file, so there is no text to judge and the box about an invalid file
    // is skipped.
    reader.ReadFilePart(OffsetOf(2));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "QIMWIN");
}

TEST_F(FilePartsTest, HostilePartsStayInsideTheFilesFolderAndNeverRun) {
    Receive(1, "QIM#..\\..\\evil.txt", Part(1, 1, "..\\..\\evil.txt", 5, 0, "hello"));
    Receive(2, "QIM#../../x.txt", Part(1, 1, "../../x.txt", 3, 0, "abc"));
    Receive(3, "QIM#a.exe", Part(1, 1, "a.exe", 2, 0, "MZ"));
    Receive(4, "QIM#tool.dat",
            Part(1, 1, "tool.dat", 4, 0,
                 "\x7f"
                 "ELF"));
    Receive(5, "QIM#script.py", Part(1, 1, "script.py", 2, 0, "#!"));
    OpenList();
    fs::create_directories("bbs/files");
    WriteFile("bbs/files/tool.dat", "old!");
    ::chmod("bbs/files/tool.dat", 0755);

    reader.ReadFilePart(OffsetOf(1));
    EXPECT_EQ(test::Bytes("bbs/files/evil.txt"), "hello");
    // Taken literally, two steps up from bbs/files end in the temporary folder, and from bbs in
    // its parent, so both are looked at.
    EXPECT_FALSE(fs::exists("evil.txt"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()).parent_path() / "evil.txt"));
    // The title names "../../x.txt": only BBS/FILES/x.txt may open, and it is there.
    reader.ReadFilePart(OffsetOf(2));
    EXPECT_EQ(test::Bytes("bbs/files/x.txt"), "abc");
    EXPECT_EQ(spawns.spawned,
              (std::vector<Argv>{{"xdg-open", Opened("evil.txt")}, {"xdg-open", Opened("x.txt")}}));
    // False covers a name with no file in bbs/files, one that reduces to nothing, and a title
    // without the # that starts the name.
    EXPECT_FALSE(reader.OpenReceivedFile("QIM#../../nothing.txt"));
    EXPECT_FALSE(reader.OpenReceivedFile("QIM#.."));
    EXPECT_FALSE(reader.OpenReceivedFile("no hash"));

    // Files that could run: the box, and the message in the read editor instead.
    spawns.spawned.clear();
    ASSERT_TRUE(settings.Write(Key::BbsReadEditor, "viewer"));
    // An exe, an ELF header under a neutral extension and a script: the files are rebuilt but not
    // handed to xdg-open.
    for (std::int32_t n : {3, 4, 5}) reader.ReadFilePart(OffsetOf(n));
    const Box unknown{
        "UnKnown File\nCheck The Header forThe Program\nThe File is in BBS\\FILES\\ Directrory",
        "QIM Multimedia", BoxIcon::Information};
    EXPECT_EQ(dialogs.shown, (std::vector<Box>{unknown, unknown, unknown}));
    const std::string here = fs::current_path().string();
    EXPECT_EQ(spawns.spawned, (std::vector<Argv>{{"viewer", here + "/bbs/3.msg"},
                                                 {"viewer", here + "/bbs/4.msg"},
                                                 {"viewer", here + "/bbs/5.msg"}}));
    EXPECT_EQ(test::Bytes("bbs/files/tool.dat"),
              "\x7f"
              "ELF");
    EXPECT_EQ(Statuses(), "FFFFF");
}

TEST_F(FilePartsTest, OnlyAFileWhoseNameAndContentAgreeOnAViewableTypeIsOpened) {
    // Zero bytes are added as a string, since a literal converted to std::string would end at the
    // first one.
    const std::string nul(1, '\0');
    struct Case {
        std::string name;
        std::string bytes;
        bool opened;
    };
    // A row opens when extension and content agree on a viewable type, as %PDF- under .pdf does.
    // holiday.jpg carries a ZIP start and readme.txt a #! line, so the extension alone isn't
    // enough.
    const std::vector<Case> cases = {
        {"app.jar",
         "PK\x03\x04"
         "META-INF/MANIFEST.MF",
         false},
        {"link.lnk", "L" + nul + nul + nul + "\x01\x14\x02" + nul, false},
        {"run.sh", "#!/bin/sh\nrm -rf ~\n", false},
        {"menu.desktop", "[Desktop Entry]\nExec=sh -c id\n", false},
        {"setup.exe", "MZ\x90" + nul, false},
        {"tool.py", "#!/usr/bin/python3\nprint()\n", false},
        {"paper.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", true},
        {"photo.jpg", "\xff\xd8\xff\xe0" + nul + "\x10JFIF", true},
        {"notes.txt", "73 de QQ9ZZZ\r\n", true},
        // Names that hide what the content is.
        {"holiday.jpg",
         "PK\x03\x04"
         "META-INF/MANIFEST.MF",
         false},
        {"readme.txt", "#!/bin/sh\nrm -rf ~\n", false},
        {"manual.txt",
         "\x7f"
         "ELF\x02\x01\x01",
         false},
    };
    ASSERT_TRUE(settings.Write(Key::BbsReadEditor, "viewer -r"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Receive(static_cast<std::int32_t>(i + 1), "QIM#" + c.name,
                Part(1, 1, c.name, static_cast<std::int64_t>(c.bytes.size()), 0, c.bytes));
    }
    OpenList();
    const std::string here = fs::current_path().string();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        spawns.spawned.clear();
        dialogs.shown.clear();
        reader.ReadFilePart(OffsetOf(static_cast<std::int32_t>(i + 1)));
        EXPECT_EQ(test::Bytes("bbs/files/" + c.name), c.bytes);
        if (c.opened) {
            EXPECT_EQ(spawns.spawned, (std::vector<Argv>{{"xdg-open", Opened(c.name)}}));
            EXPECT_TRUE(dialogs.shown.empty());
        } else {
            // The read editor's stored options come before the message.
            EXPECT_EQ(spawns.spawned,
                      (std::vector<Argv>{
                          {"viewer", "-r", here + "/bbs/" + std::to_string(i + 1) + ".msg"}}));
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].caption, "QIM Multimedia");
        }
    }
    EXPECT_EQ(Statuses(), std::string(cases.size(), 'F'));
}

TEST_F(FilePartsTest, AMissingDesktopOpenerIsSaidInABox) {
    Receive(1, "QIM#notes.txt", Part(1, 1, "notes.txt", 5, 0, "hello"));
    OpenList();
    ASSERT_TRUE(settings.Write(Key::BbsReadEditor, "viewer"));
    spawns.started = false;
    fs::create_directory("empty");
    // An empty folder as the whole PATH keeps an xdg-open installed on the machine from being
    // found.
    const test::ScopedEnv path({{"PATH", (dir.path() + "/empty").c_str()}});
    reader.ReadFilePart(OffsetOf(1));
    EXPECT_EQ(dialogs.shown,
              (std::vector<Box>{{"Can't Open The File: xdg-open Is Missing !\n Install The "
                                 "Package xdg-utils",
                                 "QIMBBS", BoxIcon::Stop},
                                {std::string(lister_text::kUnknownFile), "QIM Multimedia",
                                 BoxIcon::Information}}));
    // The opener is tried first and the read editor second, as the fallback that shows the
    // message.
    ASSERT_EQ(spawns.spawned.size(), 2u);
    EXPECT_EQ(spawns.spawned[1].front(), "viewer");
    EXPECT_EQ(Statuses(), "F");
}

TEST_F(FilePartsTest, ARebuiltFileReplacesWhatStoodThereAsANewPlainFile) {
    // An exec bit and a second link of the old file, or a link to a file elsewhere.
    fs::create_directories("elsewhere");
    WriteFile("elsewhere/linked.txt", "old!");
    ::chmod("elsewhere/linked.txt", 0755);
    // Writing into the old file in place would change the one elsewhere as well, through the
    // shared inode, and keep its exec bit.
    fs::create_hard_link("elsewhere/linked.txt", "bbs/files/a.txt");
    WriteFile("elsewhere/target.txt", "keep");
    // The target is an absolute path, since a relative one would be resolved from bbs/files.
    // Writing through the link would overwrite target.txt.
    fs::create_symlink(fs::absolute("elsewhere/target.txt"), "bbs/files/b.txt");
    Receive(1, "QIM#a.txt", Part(1, 1, "a.txt", 5, 0, "new a"));
    Receive(2, "QIM#b.txt", Part(1, 1, "b.txt", 5, 0, "new b"));
    OpenList();
    const mode_t mask = ::umask(0);  // the mode is the file's own, not the umask's
    reader.ReadFilePart(OffsetOf(1));
    reader.ReadFilePart(OffsetOf(2));
    ::umask(mask);
    for (const char* name : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("bbs/files/") + name;
        struct stat st {};
        // lstat looks at the entry itself; stat would follow a symlink that survived and report a
        // regular file.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        // A count of 1 shows that the hard link is cut: the name now belongs to a new inode.
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(test::Bytes(path), std::string("new ") + name[0]);
    }
    EXPECT_EQ(test::Bytes("elsewhere/linked.txt"), "old!");
    EXPECT_EQ(test::Bytes("elsewhere/target.txt"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator("bbs/files"), fs::directory_iterator()), 2);
    EXPECT_EQ(Statuses(), "FF");
}

TEST_F(FilePartsTest, ARebuildThatCannotWriteLeavesTheOldFile) {
    const std::string bytes = RandomBytes(50000, 5);
    Receive(1, "QIM#big.txt", Part(1, 1, "big.txt", 50000, 0, bytes));
    OpenList();
    WriteFile("bbs/files/big.txt", "the old file");
    ::chmod("bbs/files/big.txt", 0600);
    // Files may grow to 4 KiB only, as on a full disk.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Lowering the soft limit alone leaves the hard one untouched, so the process may raise it
    // again afterwards without privileges.
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which ends the process by default; with it ignored, the
    // write fails with EFBIG and the code under test sees an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    reader.ReadFilePart(OffsetOf(1));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(test::Bytes("bbs/files/big.txt"), "the old file");
    struct stat st {};
    ASSERT_EQ(::stat("bbs/files/big.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator("bbs/files"), fs::directory_iterator()), 1);
    EXPECT_EQ(dialogs.shown,
              (std::vector<Box>{{"File Operations Error !", "QIMBBS", BoxIcon::Stop}}));
    // The record stays N, so the part isn't taken as received.
    EXPECT_EQ(Statuses(), "N");
    EXPECT_TRUE(spawns.spawned.empty());
}

TEST_F(FilePartsTest, NumbersOffTheAirAreCheckedBeforeAnyFileIsMade) {
    // The lines are written by hand because Part would give correct lengths. The second claims 8 +
    // 5 = 13 bytes of a 10-byte file, the third a file of 1 GiB.
    Receive(1, "QIM#a.txt", "\nQIMWINFILE 1 1 a.txt UNKNOWN -1 0 00000000 >>>>\rdata");
    Receive(2, "QIM#b.txt", "\nQIMWINFILE 1 1 b.txt UNKNOWN 10 8 00000005 >>>>\rdata!");
    Receive(3, "QIM#c.txt", "\nQIMWINFILE 1 1 c.txt UNKNOWN 1073741824 0 00000004 >>>>\rdata");
    // A part line longer than 255 characters cannot shift the data.
    Receive(4, "QIM#d.txt",
            "\nQIMWINFILE 1 1 d.txt UNKNOWN 4 0 00000004 >>>>" + std::string(300, ' ') + "\rdata");
    OpenList();
    for (std::int32_t n : {1, 2, 3, 4}) reader.ReadFilePart(OffsetOf(n));
    EXPECT_EQ(std::distance(fs::directory_iterator("bbs/files"), fs::directory_iterator()), 0);
    ASSERT_EQ(dialogs.shown.size(), 8u);
    for (std::size_t i = 0; i < 8; i += 2)
        EXPECT_EQ(dialogs.shown[i].text, "Msg Is Not a Valid \nQIM Multimedia File !");
    // A bad part line is treated like a missing one: the message is marked to be fetched again.
    EXPECT_EQ(Statuses(), "GGGG");
}

TEST_F(FilePartsTest, ATargetThatCannotBeMadeChangesNoStatus) {
    Receive(1, "QIM#a.txt", Part(1, 1, "a.txt", 4, 0, "data"));
    OpenList();
    fs::remove_all("bbs/files");
    WriteFile("bbs/files", "a file where the folder belongs");
    reader.ReadFilePart(OffsetOf(1));
    EXPECT_EQ(dialogs.shown,
              (std::vector<Box>{{"File Operations Error !", "QIMBBS", BoxIcon::Stop}}));
    // Unlike a bad part line, a local disk error doesn't ask for the message again.
    EXPECT_EQ(Statuses(), "N");
    EXPECT_TRUE(spawns.spawned.empty());
}

TEST_F(FilePartsTest, AShortPartIsNotMarkedAndALeftoverFileIsResized) {
    // The part claims 10 bytes and carries 4.
    Receive(1, "QIM#s.txt", "\nQIMWINFILE 1 2 s.txt UNKNOWN 12 0 00000010 >>>>\rdata");
    Receive(2, "QIM#s.txt", Part(2, 2, "s.txt", 12, 10, "XY"));
    OpenList();
    WriteFile("bbs/files/s.txt", std::string(40, 'o'));  // left by an older file
    reader.ReadFilePart(OffsetOf(1));
    // The 40 old bytes are cut to the stated 12. Part 1 is short and not copied at all, so ten old
    // bytes stay where a new file would hold zeros, and XY lands at offset 10.
    EXPECT_EQ(test::Bytes("bbs/files/s.txt"), std::string(10, 'o') + "XY");
    EXPECT_EQ(Statuses(), "NF");
}

TEST(FilePartHelpers, ZeroFileAndRangeCopy) {
    test::TempDir dir;
    ASSERT_TRUE(CreateZeroFile("z.bin", 1000));
    EXPECT_EQ(test::Bytes("z.bin"), std::string(1000, '\0'));
    WriteFile("z.bin", "junk");
    ASSERT_TRUE(CreateZeroFile("z.bin", 3));
    EXPECT_EQ(test::Bytes("z.bin"), std::string(3, '\0'));
    EXPECT_FALSE(CreateZeroFile("no/folder/z.bin", 3));

    WriteFile("src.bin", "0123456789");
    platform::DosFile source(std::fopen("src.bin", "rb"));
    ASSERT_TRUE(source);
    // Opened without O_TRUNC, so the three zeros stay and the copy writes over them.
    const int target = ::open("z.bin", O_RDWR);
    ASSERT_GE(target, 0);
    std::fseek(source.get(), 2, SEEK_SET);
    // Copies 3 bytes from the source's current position, 2, to offset 1 of the target, which grows
    // from 3 to 4 bytes.
    EXPECT_TRUE(CopyFileRange(source.get(), target, 3, 1));
    EXPECT_FALSE(CopyFileRange(source.get(), target, 10, 0));  // 5 left: nothing written
    ::close(target);
    // The literal is split because \0234 would be read as the octal escape \023 and a 4; the
    // explicit length keeps the leading zero byte.
    EXPECT_EQ(test::Bytes("z.bin"), std::string("\0"
                                                "234",
                                                4));
}

}  // namespace
