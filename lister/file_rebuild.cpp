/*
 * Turns one listed message into a file on disk and then tries to show it. ReadFilePart starts from
 * an index record's offset, passes the message to RebuildFile and, when that succeeds, calls
 * OpenReceivedFile with the record's title. RebuildFile writes each usable part into a NewTarget
 * at the part's own offset, so the list may hold the parts in any order. Records are marked as
 * merged only after Commit has put the file in place. RebuildFile keeps offsets rather than
 * records and reads a record again just before changing it, so a stale copy does not overwrite a
 * newer status.
 */
#include "lister/file_rebuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// One character of the Title array is left for the closing NUL. RebuildFile cuts its search title
// to this length.
constexpr std::size_t kTitleMax = std::tuple_size_v<decltype(INDEXREC::Title)> - 1;

using File = platform::DosFile;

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
            // Binary data can run on for long without a line end, so the cap bounds the memory
            // while the loop still reads on to the end of the line.
            if (line.size() <= FILE_PART_LINE_MAX) line.push_back(static_cast<char>(c));
            c = std::fgetc(file);
        }
        // Only the one byte that ended the line has been consumed here. If the line ends in CR and
        // the data begins with 0x0A, that 0x0A is still unread and counts as data; skipping it
        // would shift the whole part by one byte.
        if (StartsFilePartLine(line, caseCounts)) return line;
        if (c == EOF) return std::nullopt;
    }
}

// The rebuilt file while it is being written: a new file beside the target, mode 0644
// whatever stood there (an exec bit or another link of the old file is not carried over),
// renamed into place when it is complete and removed when it is not.
class NewTarget {
  public:
    NewTarget() = default;
    NewTarget(const NewTarget&) = delete;
    NewTarget& operator=(const NewTarget&) = delete;
    // Covers every early return in RebuildFile: unless Commit succeeded, the temporary file goes
    // and the target is left as it was.
    ~NewTarget() {
        if (fd_ >= 0) ::close(fd_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }

    // Starts from the bytes of the plain file there, cut or filled with zeros to `total`,
    // so that parts written by an earlier reading stay; from zeros when there is none.
    bool Create(const std::string& target, std::int64_t total) {
        target_ = target;
        // The temporary file lies in the target's directory, so the rename in Commit stays within
        // one file system. mkostemp replaces the X's inside `name` itself.
        std::string name = target + ".XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return false;
        // Set only once the file exists, so the destructor has nothing to unlink after a failed
        // mkostemp.
        temporary_ = std::move(name);
        // CopyOld writes at most `total` bytes, and ftruncate then fixes the exact size. With a
        // total of 50000 and an old file of 30000 bytes, the last 20000 bytes read as zeros until
        // a part fills them.
        return ::fchmod(fd_, 0644) == 0 && CopyOld(total) && ::ftruncate(fd_, total) == 0;
    }
    int get() const { return fd_; }

    // Flushes the file and puts it in the target's place; false, with the old file as it
    // was, when that fails.
    bool Commit() {
        // The data must be on the disk before the rename, or a crash could leave the target's name
        // on incomplete contents. The file is closed even when the flush failed.
        const bool flushed = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        // The descriptor is gone whatever close returned; resetting it keeps the destructor from
        // closing a number that may since belong to another file.
        fd_ = -1;
        if (!flushed || !closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
        // The temporary name no longer exists after the rename, so the destructor must not unlink
        // it.
        temporary_.clear();
        return true;
    }

  private:
    bool CopyOld(std::int64_t total) {
        // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps the open of a FIFO
        // from waiting for a writer. Both cases, like a missing file, count as having no old bytes
        // and are not errors.
        const platform::UniqueFd old(
            ::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (old.get() < 0 || !platform::IsRegularFile(old.get())) return true;
        std::vector<char> buffer(64 * 1024);
        for (std::int64_t done = 0; done < total;) {
            const auto want =
                static_cast<std::size_t>(std::min<std::int64_t>(total - done, buffer.size()));
            const ssize_t got = ::read(old.get(), buffer.data(), want);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) break;
            if (!WriteRange(fd_, std::span(buffer.data(), static_cast<std::size_t>(got)), done))
                return false;
            done += got;
        }
        return true;
    }

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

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
    // The number after "Filelength" is the offset of the part, not the size of the file: a part
    // starting at 20145 shows "Filelength 20145 ".
    return "Part " + std::to_string(part) + " Of " + std::to_string(count) + " For " +
           std::string(name) + "\n Need To Run " + std::string(run) + "\nFilelength " +
           std::to_string(offset) + " ";
}

bool CreateZeroFile(const std::string& linuxPath, std::int64_t size) {
    if (size < 0) return false;
    const int fd =
        ::open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The mode given to open is reduced by the umask and has no effect on a file that already
    // exists, so it is set again here. O_TRUNC has dropped the old contents, hence the grown file
    // reads as zeros.
    const bool made = ::fchmod(fd, 0644) == 0 && ::ftruncate(fd, size) == 0;
    // close comes first in the condition so that it runs even when the sizing failed.
    return ::close(fd) == 0 && made;
}

std::optional<std::vector<char>> ReadRange(std::FILE* source, std::int64_t count) {
    if (count < 0) return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(count));
    // A count of 0 gives an empty vector, which is still a success; nullopt means a negative count
    // or too few bytes.
    if (std::fread(bytes.data(), 1, bytes.size(), source) != bytes.size()) return std::nullopt;
    return bytes;
}

bool WriteRange(int destination, std::span<const char> bytes, std::int64_t offset) {
    if (offset < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite takes an explicit position and leaves the descriptor's own alone, so calls need
        // no order among themselves. After a partial write, say 3000 of 5000 bytes at offset
        // 20000, the next round writes the remaining 2000 at 23000.
        const ssize_t n = ::pwrite(destination, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure, since repeating it might never end.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyFileRange(std::FILE* source, int destination, std::int64_t count, std::int64_t offset) {
    // The whole range is in memory before the first write, so a source that is too short leaves
    // the destination untouched.
    const auto bytes = ReadRange(source, count);
    return bytes && WriteRange(destination, *bytes, offset);
}

void FilePartReader::ReadFilePart(std::int64_t offset) {
    const auto record = list_.ReadRecord(offset);
    if (!record) return;
    const std::string messagePath = platform::MapPath(MessageFilePath(record->Number));
    // Opened only to learn whether the message can be read; RebuildFile opens it again by its
    // path.
    const File probe(std::fopen(messagePath.c_str(), "rb"));
    if (!probe) {
        MarkForDownloading(offset, *record);
        return;
    }
    const RebuildOutcome outcome = RebuildFile(messagePath, offset);
    // The box was already shown and the statuses stay, so the same part can be read again later.
    if (outcome.result == RebuildResult::FileError) return;
    if (outcome.result == RebuildResult::NotAPart) {
        MarkForDownloading(offset, *record);
        return;
    }
    // If the rebuilt file cannot be shown, the message itself is opened in the configured editor.
    // The part is still marked below, because its bytes are in place either way.
    if (!OpenReceivedFile(FieldText(record->Title))) {
        dialogs_.ShowMessage(lister_text::kUnknownFile, lister_text::kCaptionMultimedia,
                             BoxIcon::Information);
        platform::StartCommandLine(settings_.Text(Key::BbsReadEditor), {platform::AbsolutePath(messagePath)});
    }
    if (!outcome.ownPartCopied) return;
    // Read afresh because RebuildFile may have rewritten this record. Marking it here also covers
    // a message whose record title does not match the name in its part line, which the search by
    // title would miss.
    if (auto current = list_.ReadRecord(offset)) {
        current->Status = MSG_STATUS_FILEPART;
        list_.WriteRecordAt(offset, *current);
    }
}

void FilePartReader::MarkForDownloading(std::int64_t offset, INDEXREC record) {
    dialogs_.ShowMessage(lister_text::kMarkedForDownloading, lister_text::kCaptionQimwin,
                         BoxIcon::Stop);
    // The chosen record is marked whatever its status was; the exceptions for merged and new parts
    // apply only to the others of that title.
    record.Status = MSG_STATUS_GET;
    list_.WriteRecordAt(offset, record);
    const std::string title = FieldText(record.Title);
    // Matches are gathered first and written afterwards, so the index is not changed while
    // ForEachRecord is passing over it.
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
    // Returns a copy of `outcome` with the error set. As the caller returns at once, the
    // destructor of `target` then removes the temporary file.
    const auto fileError = [&] {
        dialogs_.ShowMessage(lister_text::kFileOperationsError, lister_text::kCaptionQimbbs,
                             BoxIcon::Stop);
        outcome.result = RebuildResult::FileError;
        return outcome;
    };
    const std::string name = ReceivedFileName(line->FileName);
    NewTarget target;
    if (!platform::MakeDirectory("BBS\\FILES") ||
        !target.Create(TargetPath(name), line->TotalLength))
        return fileError();
    // A part shorter than it says is not copied; a write that fails is a failed rebuild.
    if (const auto own = ReadRange(message.get(), line->PartLength)) {
        if (!WriteRange(target.get(), *own, line->PartOffset)) return fileError();
        outcome.ownPartCopied = true;
    }
    message.reset();

    progress_.Open();
    progress_.SetText(lister_text::kDetailsBlank);
    progress_.SetText(
        RebuildProgressText(line->PartNo, line->PartCount, name, line->RunField, line->PartOffset));

    // Built from the name as the part line spells it, not from the checked `name`, because record
    // titles are compared with it. Without the cut, a long name could never equal the shortened
    // title in a record.
    std::string title = std::string(FILE_PART_TITLE) + line->FileName;
    if (title.size() > kTitleMax) title.resize(kTitleMax);
    std::vector<std::int64_t> parts;
    list_.ForEachRecord([&](std::int64_t at, const INDEXREC& record) {
        if (SameIgnoringCase(FieldText(record.Title), title)) parts.push_back(at);
    });
    // Marked 'F' once the file with their bytes is in place.
    std::vector<std::int64_t> merged;
    bool written = true;
    for (const std::int64_t at : parts) {
        auto record = list_.ReadRecord(at);
        if (!record) continue;
        File part(std::fopen(platform::MapPath(MessageFilePath(record->Number)).c_str(), "rb"));
        if (!part) {
            // Written at once, so the request to fetch this part stands even if the rebuild fails
            // later.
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
        const auto bytes = ReadRange(part.get(), other->PartLength);
        // The message is shorter than its part line says: nothing is written and the record keeps
        // its status.
        if (!bytes) continue;
        // A part listed twice is written twice to the same range; the later one wins and both
        // records are marked.
        if (!WriteRange(target.get(), *bytes, other->PartOffset)) {
            written = false;
            break;
        }
        merged.push_back(at);
    }
    progress_.Close();
    if (!written || !target.Commit()) {
        // The bytes went into a temporary file that is being thrown away, so the caller must not
        // mark the part as merged.
        outcome.ownPartCopied = false;
        return fileError();
    }
    // Rebuilt means that the file is in place, not that it is complete: ranges without a part hold
    // the old bytes or zeros.
    outcome.result = RebuildResult::Rebuilt;
    for (const std::int64_t at : merged) {
        auto record = list_.ReadRecord(at);
        if (!record) continue;
        record->Status = MSG_STATUS_FILEPART;
        list_.WriteRecordAt(at, *record);
        if (at == ownOffset) outcome.ownPartCopied = true;
    }
    return outcome;
}

bool FilePartReader::OpenReceivedFile(std::string_view title) {
    const auto hash = title.find('#');
    if (hash == std::string_view::npos) return false;
    std::string_view raw = title.substr(hash + 1);
    // The name ends at the first blank: "QIM#MAP.GIF x" gives "MAP.GIF". Without a blank, find
    // returns npos and the whole rest is taken.
    raw = raw.substr(0, raw.find(' '));
    const std::string name = ReceivedFileName(raw);
    if (name.empty()) return false;
    const std::string path = platform::AbsolutePath(TargetPath(name));
    // Has to come before OpenWithDefault, so that a file of any other type is never handed to the
    // desktop.
    if (!platform::ViewableFileType(path)) return false;
    switch (platform::OpenWithDefault(path)) {
        case platform::OpenResult::Opened:
            return true;
        case platform::OpenResult::NoOpener:
            dialogs_.ShowMessage(lister_text::kNoDesktopOpener, lister_text::kCaptionQimbbs,
                                 BoxIcon::Stop);
            return false;
        case platform::OpenResult::NotStarted:
            break;
    }
    return false;
}

}  // namespace qim
