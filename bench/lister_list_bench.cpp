// The BBS list over a large index: opening and showing 100,000 records, sorting them by
// title, and showing a folder three levels deep, with the time of each and the memory the
// process took; then the reader showing selected messages with 20,000 message files in
// BBS\ (goal: each within 50 ms). Everything happens in a fresh folder under the system's
// temp folder.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/index_record.h"
#include "common/record_bytes.h"
#include "common/settings.h"
#include "common/station_setup.h"
#include "lister/bbs_view.h"
#include "lister/lister_shell.h"
#include "lister/qt/reader_window.h"
#include "platform/dos_path.h"
#include "tests/lister/lister_fakes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kilobytes from a line of /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKb(const char* field) {
    // `field` carries its colon, so "VmRSS:" can't match a longer name. What follows is blanks, a
    // number and " kB"; stol skips the blanks and stops at the unit.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    // No line began with `field`, or the status file could not be opened.
    return -1;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void WriteIndex(int count) {
    static const char* kCalls[] = {"AB1CD ", "CD2EF ", "XY3ZZ ", "QQ9ZZZ", "EF4GH ", "DL1ABC"};
    static const char* kWords[] = {"linux", "antenna", "packet",  "dx",      "news",  "kernel",
                                   "help",  "sale",    "weather", "contest", "7plus", "qsl"};
    static const char kStatus[] = " GNRKMEFC";
    // The fixed seed gives repeated runs of one build the same records to sort and filter.
    std::mt19937 random(1234);
    std::ofstream out("BBS/BBS.RCV", std::ios::binary);
    std::array<std::uint8_t, 4> head{};
    // The head is four little-endian bytes with the number of the last record: numbering starts at
    // 11, so 100,000 records end at 100,010.
    qim::StoreLe32(head, 0, count + 10);
    out.write(reinterpret_cast<const char*>(head.data()), 4);
    std::array<std::uint8_t, qim::INDEXREC_SIZE> bytes{};
    for (int i = 0; i < count; ++i) {
        qim::INDEXREC r;
        r.Number = 11 + i;
        r.Kind = (random() % 4) ? 'B' : 'P';
        // Nine statuses, the blank among them; `% 9` stops short of the string's closing zero.
        r.Status = kStatus[random() % 9];
        r.Mark = ' ';
        qim::SetField(r.From, kCalls[random() % 6]);
        qim::SetField(r.To, (random() % 3) ? "ALL   " : kCalls[random() % 6]);
        qim::SetField(r.AtBbs, (random() % 2) ? "WW    " : "EU    ");
        // Two words and a number, such as "linux dx 417". Either word can be "linux", so about 23
        // titles in 144 pass the title filter of the deepest folder.
        std::string title = std::string(kWords[random() % 12]) + " " + kWords[random() % 12] + " " +
                            std::to_string(random() % 1000);
        qim::SetField(r.Title, title);
        r.Size = static_cast<std::int32_t>(random() % 50000);
        qim::SetField(r.RcvDate, (random() % 10) ? "10:00 04MAR02" : "10:00 05MAR02");
        qim::SetField(r.Date, "020304");
        // `bytes` is reused for each record, and every record takes INDEXREC_SIZE bytes, so record
        // i starts at 4 + i * INDEXREC_SIZE.
        qim::SerializeIndexRec(r, bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
}

// Message files for the records numbered 11 on, as the forwarder names them, with the
// routing lines a BBS puts first.
void WriteMessageFiles(int files) {
    for (int i = 0; i < files; ++i) {
        // The same numbering as in WriteIndex, so the first `files` records have a message file
        // and the later ones have none.
        const int number = 11 + i;
        std::ofstream out("BBS/" + std::to_string(number) + ".MSG", std::ios::binary);
        out << "R:020304/1000Z @:QQ9BBS.#EU\r\nR:020304/0958Z @:QQ8BBS.#EU\r\n\r\n";
        for (int line = 0; line < 60; ++line)
            out << "Line " << line << " of message " << number
                << ": the packet station forwards the bulletin.\r\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when it is constructed. A value
    // already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The arguments are the record count and the file count. Files never outnumber records: with a
    // count of 5,000 and no second argument, 5,000 files are written.
    const int messageFiles = std::min(count, argc > 2 ? std::atoi(argv[2]) : 20000);
    std::string pattern = (std::filesystem::temp_directory_path() / "qimbench.XXXXXX").string();
    // mkdtemp fills in the X's in place, so from here `pattern` is the path of the new folder,
    // which the cleanup at the end removes.
    if (!mkdtemp(pattern.data())) return 1;
    const std::filesystem::path old = std::filesystem::current_path();
    // The writers below use paths relative to the current folder, so this and the station folders
    // have to come before them.
    std::filesystem::current_path(pattern);
    (void)qim::CreateStationFolders(qim::kListerFolders);
    WriteIndex(count);
    WriteMessageFiles(messageFiles);

    const qim::Settings settings(qim::Program::Lister,
                                 (std::filesystem::current_path() / "QIMBBS.INI").string());
    qim::test::FakeStatus status;
    qim::test::FakeDialogs dialogs;
    qim::test::FakeClock clock{2002, 3, 5, 0, 0};
    // Read after the index and message files are written, so that the growth reported later starts
    // from what writing them left behind.
    const long rssBefore = StatusKb("VmRSS:");

    auto start = Clock::now();
    qim::BbsView view(settings, status, dialogs, clock);
    view.Setup();
    const double openSeconds = Seconds(start);
    const int shown = view.List().RowCount();
    const long rssShown = StatusKb("VmRSS:");

    start = Clock::now();
    view.ColumnClick(view.Columns().Position(qim::COL_TITLE));
    const double sortSeconds = Seconds(start);

    // Source AB or CD, then the new and read ones, then titles with "linux".
    qim::FOLDERREC work;
    work.SourceWords = "AB,CD";
    // The last argument is the parent: 0 for this folder, then `a` and `b`, which nests the three.
    // Each new Id is read from the back of the folder list, so it has to be fetched before the
    // next folder is added.
    view.Tree().ApplyDialogResult(qim::FOLDERS_NEW_FOLDER, work, 0);
    const std::int32_t a = view.Tree().Folders().back().Id;
    // Cleared so that this level holds only its own condition and not the source words of its
    // parent.
    work = {};
    work.StatusMask = qim::FOLDER_MASK_RECEIVED | qim::FOLDER_MASK_READ;
    view.Tree().ApplyDialogResult(qim::FOLDERS_NEW_FOLDER, work, a);
    const std::int32_t b = view.Tree().Folders().back().Id;
    work = {};
    work.TitleWords = "linux";
    view.Tree().ApplyDialogResult(qim::FOLDERS_NEW_FOLDER, work, b);
    const std::int32_t c = view.Tree().Folders().back().Id;
    start = Clock::now();
    view.ShowFolder(c);
    const double folderSeconds = Seconds(start);
    const int filtered = view.List().RowCount();
    // Copied now, because showing another folder can replace the status text before it is printed.
    const std::string folderStatus = status.text;

    start = Clock::now();
    view.ShowFolder(0);
    const double rootSeconds = Seconds(start);
    // Taken before the reader window exists, so the list's growth leaves the reader out.
    const long rssEnd = StatusKb("VmRSS:");

    // The reader: rows selected across the sorted list, each message loaded and marked.
    view.ColumnClick(view.Columns().Position(qim::COL_TITLE));
    qim::ReaderWindow reader;
    reader.resize(600, 400);
    std::vector<double> showSeconds;
    int shownMessages = 0;
    const std::uint64_t readsBefore = platform::FolderReads();
    for (int pick = 0; pick < 50; ++pick) {
        // Steps of 7919, a prime, scatter the picks over the list: with 100,000 rows pick 12 lands
        // on row 95,028 and pick 13 wraps round to 2,947.
        const int row = static_cast<int>(static_cast<long long>(pick) * 7919 % view.List().RowCount());
        start = Clock::now();
        if (view.List().TakeSelectedRow(row)) {
            if (auto record = view.List().ReadRecord(view.List().ItemOffset(row))) {
                // Fails for a record without a message file; such a pick is not counted as shown
                // and its row is not marked.
                if (reader.ShowMessage(record->Number, settings)) {
                    ++shownMessages;
                    view.MsgShown(row, *record);
                }
            }
        }
        // Every pick adds a time, whether or not a message was shown, and the time includes the
        // marking by MsgShown.
        showSeconds.push_back(Seconds(start));
    }
    const std::uint64_t readerFolderReads = platform::FolderReads() - readsBefore;
    // Sorted so that the last entry is the slowest and entry 25 of the 50, the upper of the two
    // middle ones, serves as the median.
    std::sort(showSeconds.begin(), showSeconds.end());

    std::printf("index: %d records (%.1f MB)\n", count,
                static_cast<double>(std::filesystem::file_size("BBS/BBS.RCV")) / 1e6);
    std::printf("open and show the list : %8.3f s  (%d rows)\n", openSeconds, shown);
    std::printf("sort by title          : %8.3f s\n", sortSeconds);
    std::printf("three-level folder     : %8.3f s  (%d rows, %s)\n", folderSeconds, filtered,
                folderStatus.c_str());
    std::printf("back to the whole index: %8.3f s\n", rootSeconds);
    // The peak is read here, so it spans the whole run, the writing of the files and the reader
    // included.
    std::printf("memory: %ld kB before the list, %ld kB shown, %ld kB at the end, peak %ld kB\n",
                rssBefore, rssShown, rssEnd, StatusKb("VmHWM:"));
    std::printf("list memory (growth over the index written): %.1f MB\n",
                static_cast<double>(rssEnd - rssBefore) / 1024.0);
    constexpr double kReaderGoal = 0.050;
    std::printf(
        "reader, %d message files in BBS\\: %zu rows selected (%d with a file), median %.2f ms, "
        "slowest %.2f ms, %llu folder reads\n",
        messageFiles, showSeconds.size(), shownMessages, 1000 * showSeconds[showSeconds.size() / 2],
        1000 * showSeconds.back(), static_cast<unsigned long long>(readerFolderReads));
    // The slowest pick decides, not the median. The verdict is only printed; the exit code is 0
    // either way.
    std::printf("verdict (goal: the reader shows a selected message within %.0f ms): %s\n",
                1000 * kReaderGoal, showSeconds.back() <= kReaderGoal ? "goal met" : "GOAL MISSED");

    // Steps out of the bench folder before it is deleted. The error code keeps a failed removal
    // from throwing after the figures are printed.
    std::filesystem::current_path(old);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}
