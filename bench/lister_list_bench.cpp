// The BBS list over a large index: opening and showing 100,000 records, sorting them by
// title, and showing a folder three levels deep, with the time of each and the memory the
// process took. Everything happens in a fresh folder under the system's temp folder.
#include <stdlib.h>
#include <unistd.h>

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
#include "tests/lister/lister_fakes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kilobytes from a line of /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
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
    std::mt19937 random(1234);
    std::ofstream out("BBS/BBS.RCV", std::ios::binary);
    std::array<std::uint8_t, 4> head{};
    qim::StoreLe32(head, 0, count + 10);
    out.write(reinterpret_cast<const char*>(head.data()), 4);
    std::array<std::uint8_t, qim::INDEXREC_SIZE> bytes{};
    for (int i = 0; i < count; ++i) {
        qim::INDEXREC r;
        r.Number = 11 + i;
        r.Kind = (random() % 4) ? 'B' : 'P';
        r.Status = kStatus[random() % 9];
        r.Mark = ' ';
        qim::SetField(r.From, kCalls[random() % 6]);
        qim::SetField(r.To, (random() % 3) ? "ALL   " : kCalls[random() % 6]);
        qim::SetField(r.AtBbs, (random() % 2) ? "WW    " : "EU    ");
        std::string title = std::string(kWords[random() % 12]) + " " + kWords[random() % 12] + " " +
                            std::to_string(random() % 1000);
        qim::SetField(r.Title, title);
        r.Size = static_cast<std::int32_t>(random() % 50000);
        qim::SetField(r.RcvDate, (random() % 10) ? "10:00 04MAR02" : "10:00 05MAR02");
        qim::SetField(r.Date, "020304");
        qim::SerializeIndexRec(r, bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string pattern = (std::filesystem::temp_directory_path() / "qimbench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(pattern);
    (void)qim::CreateStationFolders(qim::kListerFolders);
    WriteIndex(count);

    const qim::Settings settings(qim::Program::Lister,
                                 (std::filesystem::current_path() / "QIMBBS.INI").string());
    qim::test::FakeStatus status;
    qim::test::FakeDialogs dialogs;
    qim::test::FakeClock clock{2002, 3, 5, 0, 0};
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
    view.Tree().ApplyDialogResult(qim::FOLDERS_NEW_FOLDER, work, 0);
    const std::int32_t a = view.Tree().Folders().back().Id;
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
    const std::string folderStatus = status.text;

    start = Clock::now();
    view.ShowFolder(0);
    const double rootSeconds = Seconds(start);
    const long rssEnd = StatusKb("VmRSS:");

    std::printf("index: %d records (%.1f MB)\n", count,
                static_cast<double>(std::filesystem::file_size("BBS/BBS.RCV")) / 1e6);
    std::printf("open and show the list : %8.3f s  (%d rows)\n", openSeconds, shown);
    std::printf("sort by title          : %8.3f s\n", sortSeconds);
    std::printf("three-level folder     : %8.3f s  (%d rows, %s)\n", folderSeconds, filtered,
                folderStatus.c_str());
    std::printf("back to the whole index: %8.3f s\n", rootSeconds);
    std::printf("memory: %ld kB before the list, %ld kB shown, %ld kB at the end, peak %ld kB\n",
                rssBefore, rssShown, rssEnd, StatusKb("VmHWM:"));
    std::printf("list memory (growth over the index written): %.1f MB\n",
                static_cast<double>(rssEnd - rssBefore) / 1024.0);

    std::filesystem::current_path(old);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}
