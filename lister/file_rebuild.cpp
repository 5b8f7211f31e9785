#include "lister/file_rebuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "lister/file_part_line.h"
#include "lister/lister_texts.h"
#include "lister/reader_pane.h"
#include "platform/desktop_files.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/process.h"

namespace qim {
namespace {

constexpr std::size_t kTitleMax = std::tuple_size_v<decltype(INDEXREC::Title)> - 1;

using File = platform::DosFile;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The first line of the file that starts as a part line, read whole up to its line end
// (its first FILE_PART_LINE_MAX + 1 characters kept, so a longer one is refused); the file
// then stands on the byte after the line end. Nothing at the end of the file.
std::optional<std::string> FindPartLine(std::FILE* file, bool caseCounts) {
    for (;;) {
        int c = std::fgetc(file);
        while (c == '\r' || c == '\n') c = std::fgetc(file);
        if (c == EOF) return std::nullopt;
        std::string line;
        while (c != EOF && c != '\r' && c != '\n') {
            if (line.size() <= FILE_PART_LINE_MAX) line.push_back(static_cast<char>(c));
            c = std::fgetc(file);
        }
        if (StartsFilePartLine(line, caseCounts)) return line;
        if (c == EOF) return std::nullopt;
    }
}

std::string Absolute(const std::string& mapped) {
    std::error_code error;
    const auto path = std::filesystem::absolute(mapped, error);
    return error ? mapped : path.string();
}

// The rebuilt file, created when missing and sized to the whole file: a file left by an
// earlier transfer of another length would keep stale bytes.
int OpenTarget(const std::string& path, std::int64_t total) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && !CreateZeroFile(path, total)) return -1;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!platform::IsRegularFile(fd) ||
        (::fstat(fd, &st) == 0 && st.st_size != total && ::ftruncate(fd, total) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The rebuilt file keeps the sender's spelling, unless a file of the name in another case
// is there already.
std::string TargetPath(const std::string& name) {
    return platform::MapPathKeepingName(ReceivedFilePath(name));
}

}  // namespace

std::string ReceivedFilePath(std::string_view fileName) {
    return "bbs\\files\\" + std::string(fileName);
}

std::string RebuildProgressText(int part, int count, std::string_view name, std::string_view run,
                                std::int64_t offset) {
    return "Part " + std::to_string(part) + " Of " + std::to_string(count) + " For " +
           std::string(name) + "\n Need To Run " + std::string(run) + "\nFilelength " +
           std::to_string(offset) + " ";
}

bool CreateZeroFile(const std::string& linuxPath, std::int64_t size) {
    if (size < 0) return false;
    const int fd =
        ::open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool made = ::fchmod(fd, 0644) == 0 && ::ftruncate(fd, size) == 0;
    return ::close(fd) == 0 && made;
}

bool CopyFileRange(std::FILE* source, int destination, std::int64_t count, std::int64_t offset) {
    if (count < 0 || offset < 0) return false;
    std::vector<char> bytes(static_cast<std::size_t>(count));
    if (std::fread(bytes.data(), 1, bytes.size(), source) != bytes.size()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(destination, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void FilePartReader::ReadFilePart(std::int64_t offset) {
    const auto record = list_.ReadRecord(offset);
    if (!record) return;
    const std::string messagePath = platform::MapPath(MessageFilePath(record->Number));
    const File probe(std::fopen(messagePath.c_str(), "rb"));
    if (!probe) {
        MarkForDownloading(offset, *record);
        return;
    }
    const RebuildOutcome outcome = RebuildFile(messagePath, offset);
    if (outcome.result == RebuildResult::FileError) return;
    if (outcome.result == RebuildResult::NotAPart) {
        MarkForDownloading(offset, *record);
        return;
    }
    if (!OpenReceivedFile(FieldText(record->Title))) {
        dialogs_.ShowMessage(lister_text::kUnknownFile, lister_text::kCaptionMultimedia,
                             BoxIcon::Information);
        platform::StartProgram(settings_.Text(Key::BbsReadEditor), {Absolute(messagePath)});
    }
    if (!outcome.ownPartCopied) return;
    if (auto current = list_.ReadRecord(offset)) {
        current->Status = MSG_STATUS_FILEPART;
        list_.WriteRecordAt(offset, *current);
    }
}

void FilePartReader::MarkForDownloading(std::int64_t offset, INDEXREC record) {
    dialogs_.ShowMessage(lister_text::kMarkedForDownloading, lister_text::kCaptionQimwin,
                         BoxIcon::Stop);
    record.Status = MSG_STATUS_GET;
    list_.WriteRecordAt(offset, record);
    const std::string title = FieldText(record.Title);
    std::vector<std::pair<std::int64_t, INDEXREC>> same;
    list_.ForEachRecord([&](std::int64_t at, const INDEXREC& other) {
        if (FieldText(other.Title) == title && other.Status != MSG_STATUS_FILEPART &&
            other.Status != MSG_STATUS_NEW)
            same.emplace_back(at, other);
    });
    for (auto& [at, other] : same) {
        other.Status = MSG_STATUS_GET;
        list_.WriteRecordAt(at, other);
    }
}

RebuildOutcome FilePartReader::RebuildFile(const std::string& messagePath, std::int64_t ownOffset) {
    RebuildOutcome outcome;
    File message(std::fopen(messagePath.c_str(), "rb"));
    std::optional<FilePartLine> line;
    if (message) {
        if (const auto text = FindPartLine(message.get(), false)) line = ParseFilePartLine(*text);
    }
    if (!line) {
        dialogs_.ShowMessage(lister_text::kNotMultimedia, lister_text::kCaptionQmbbs,
                             BoxIcon::Information);
        return outcome;
    }
    const std::string name = ReceivedFileName(line->FileName);
    platform::MakeDirectory("BBS\\FILES");
    const Descriptor target(OpenTarget(TargetPath(name), line->TotalLength));
    if (target.get() < 0) {
        dialogs_.ShowMessage(lister_text::kFileOperationsError, lister_text::kCaptionQimbbs,
                             BoxIcon::Stop);
        outcome.result = RebuildResult::FileError;
        return outcome;
    }
    outcome.result = RebuildResult::Rebuilt;
    outcome.ownPartCopied =
        CopyFileRange(message.get(), target.get(), line->PartLength, line->PartOffset);
    message.reset();

    progress_.Open();
    progress_.SetText(lister_text::kDetailsBlank);
    progress_.SetText(
        RebuildProgressText(line->PartNo, line->PartCount, name, line->RunField, line->PartOffset));

    std::string title = std::string(FILE_PART_TITLE) + line->FileName;
    if (title.size() > kTitleMax) title.resize(kTitleMax);
    std::vector<std::int64_t> parts;
    list_.ForEachRecord([&](std::int64_t at, const INDEXREC& record) {
        if (SameIgnoringCase(FieldText(record.Title), title)) parts.push_back(at);
    });
    for (const std::int64_t at : parts) {
        auto record = list_.ReadRecord(at);
        if (!record) continue;
        File part(std::fopen(platform::MapPath(MessageFilePath(record->Number)).c_str(), "rb"));
        if (!part) {
            record->Status = MSG_STATUS_GET;
            list_.WriteRecordAt(at, *record);
            continue;
        }
        const auto text = FindPartLine(part.get(), true);
        const auto other = text ? ParseFilePartLine(*text) : std::nullopt;
        // A part of another file of the same name is left alone.
        if (!other || other->TotalLength != line->TotalLength) continue;
        progress_.SetText(RebuildProgressText(other->PartNo, other->PartCount, name,
                                              other->RunField, other->PartOffset));
        if (!CopyFileRange(part.get(), target.get(), other->PartLength, other->PartOffset))
            continue;
        record->Status = MSG_STATUS_FILEPART;
        list_.WriteRecordAt(at, *record);
        if (at == ownOffset) outcome.ownPartCopied = true;
    }
    progress_.Close();
    return outcome;
}

bool FilePartReader::OpenReceivedFile(std::string_view title) {
    const auto hash = title.find('#');
    if (hash == std::string_view::npos) return false;
    std::string_view raw = title.substr(hash + 1);
    raw = raw.substr(0, raw.find(' '));
    const std::string name = ReceivedFileName(raw);
    if (name.empty()) return false;
    const std::string path = Absolute(TargetPath(name));
    if (IsRunnableFile(path)) return false;
    return platform::OpenWithDefault(path);
}

}  // namespace qim
