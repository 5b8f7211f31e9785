// The part line of a binary file sent in parts, and the rebuild of the file from the
// received parts. Every line that parses holds no negative number, a part inside a file
// not above the bound, a usable plain name, and comes back the same through Format and
// Parse. Reading the input as a received part (with a second part after a "\n%%\n" line)
// writes nothing but the one file in BBS/FILES, sized to the file, without an exec bit;
// a part is marked 'F' only when its bytes are in that file, and only a file in
// BBS/FILES whose name and content agree on a viewable type is opened.
//
// The first byte: bit 0 gives the second part its title in another case, bit 1 leaves a
// longer file of the name in BBS/FILES, bit 2 lists the part read as read, not new.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/settings.h"
#include "common/string_helpers.h"
#include "lister/file_part_line.h"
#include "lister/file_rebuild.h"
#include "lister/lister_host.h"
#include "lister/message_list.h"
#include "lister/reader_pane.h"
#include "platform/desktop_files.h"
#include "platform/dos_file.h"
#include "platform/process.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

struct NoDialogs : ListerDialogs {
    void ShowMessage(std::string_view, std::string_view, BoxIcon) override {}
    bool AskYesNo(std::string_view, std::string_view, BoxIcon) override { return false; }
    void PlaySoundAndWait(std::string_view) override {}
};
struct NoStatus : StatusText {
    void SetStatusText(std::string_view) override {}
};
struct NoProgress : PartProgress {
    void Open() override {}
    void SetText(std::string_view) override {}
    void Close() override {}
};

void CheckLine(std::string_view text) {
    const auto line = ParseFilePartLine(text);
    if (!line) return;
    QIM_FUZZ_CHECK(line->PartNo >= 0 && line->PartCount >= 0);
    QIM_FUZZ_CHECK(line->TotalLength >= 0 && line->PartOffset >= 0 && line->PartLength >= 0);
    QIM_FUZZ_CHECK(line->PartOffset + line->PartLength <= line->TotalLength);
    QIM_FUZZ_CHECK(line->TotalLength <= MAX_REBUILT_FILE_SIZE);
    const std::string name = ReceivedFileName(line->FileName);
    QIM_FUZZ_CHECK(!name.empty() && name != "." && name != "..");
    QIM_FUZZ_CHECK(name.find_first_of("/\\:") == std::string::npos);
    const std::string formatted = FormatFilePartLine(*line);
    QIM_FUZZ_CHECK(StartsFilePartLine(formatted, true));
    // Format pads the length and adds the end mark: a received line near the longest
    // may come back too long to read, which no line the sender makes is.
    if (formatted.size() <= FILE_PART_LINE_MAX)
        QIM_FUZZ_CHECK(ParseFilePartLine(formatted) == line);
}

// A part as the rebuild reads it: the first line starting as a part line (the first
// FILE_PART_LINE_MAX + 1 characters of it), and where the bytes after its line end begin.
struct Found {
    std::optional<FilePartLine> line;
    std::size_t data = 0;
};
std::optional<Found> FindPart(std::string_view message, bool caseCounts) {
    std::size_t at = 0;
    while (at < message.size()) {
        while (at < message.size() && (message[at] == '\r' || message[at] == '\n')) ++at;
        if (at >= message.size()) return std::nullopt;
        std::size_t end = message.find_first_of("\r\n", at);
        const bool last = end == std::string_view::npos;
        if (last) end = message.size();
        const std::string_view text =
            message.substr(at, std::min(end - at, FILE_PART_LINE_MAX + 1));
        if (StartsFilePartLine(text, caseCounts))
            return Found{ParseFilePartLine(text), last ? message.size() : end + 1};
        if (last) return std::nullopt;
        at = end + 1;
    }
    return std::nullopt;
}

std::string Title(const FilePartLine& line) {
    std::string title = std::string(FILE_PART_TITLE) + line.FileName;
    if (title.size() > 35) title.resize(35);
    return title;
}

std::vector<INDEXREC> Records() {
    IndexFile index;
    QIM_FUZZ_CHECK(index.Open(RCV_INDEX_PATH));
    std::vector<INDEXREC> records;
    for (std::size_t i = 0; i < index.RecordCount(); ++i)
        records.push_back(*index.ReadAt(IndexRecordOffset(i)));
    return records;
}

struct Copied {
    std::size_t message;
    std::int64_t offset;
    std::int64_t length;
    std::string bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Sandbox sandbox;
    static std::vector<platform::Spawn> spawns;
    static const bool once = [] {
        platform::SetSpawner([](const platform::Spawn& spawn) {
            spawns.push_back(spawn);
            return true;
        });
        // No desktop database: no file has a type, and none is opened.
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            ::setenv(name, "/nonexistent/qimfuzz", 1);
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    for (std::size_t at = 0; at <= input.size();) {
        std::size_t end = input.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = input.size();
        CheckLine(input.substr(at, end - at));
        at = end + 1;
    }

    std::vector<std::string> messages;
    if (const auto cut = input.find("\n%%\n"); cut != std::string_view::npos) {
        messages = {std::string(input.substr(0, cut)), std::string(input.substr(cut + 4))};
    } else {
        messages = {std::string(input)};
    }

    spawns.clear();
    sandbox.Enter(data, size);
    const fs::path work = sandbox.work();
    platform::MakeDirectory("BBS");
    QIM_FUZZ_CHECK(EnsureIndexFile(RCV_INDEX_PATH));
    const std::optional<Found> own = FindPart(messages[0], false);
    const std::optional<FilePartLine> ownLine = own ? own->line : std::nullopt;
    std::string title = ownLine ? Title(*ownLine) : "QIM#fuzz.bin";
    {
        IndexFile index;
        QIM_FUZZ_CHECK(index.Open(RCV_INDEX_PATH));
        for (std::size_t i = 0; i < messages.size(); ++i) {
            INDEXREC record;
            record.Number = static_cast<std::int32_t>(i + 1);
            record.Kind = 'B';
            record.Status =
                i == 0 ? ((flags & 4) ? MSG_STATUS_READ : MSG_STATUS_NEW) : MSG_STATUS_LISTED;
            std::string recordTitle = title;
            if (i == 1 && (flags & 1))
                for (char& c : recordTitle)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            SetField(record.Title, recordTitle);
            QIM_FUZZ_CHECK(index.Append(record).has_value());
            std::ofstream(platform::MapPath(MessageFilePath(record.Number)), std::ios::binary)
                << messages[i];
        }
        QIM_FUZZ_CHECK(index.WriteHeader(static_cast<std::int32_t>(messages.size())));
    }
    std::string leftover;
    if ((flags & 2) && ownLine) {
        platform::MakeDirectory("BBS\\FILES");
        leftover = platform::MapPath(ReceivedFilePath(ReceivedFileName(ownLine->FileName)));
        std::ofstream(leftover, std::ios::binary)
            << std::string(static_cast<std::size_t>(ownLine->TotalLength) + 7, 'L');
        QIM_FUZZ_CHECK(::chmod(leftover.c_str(), 0644) == 0);
    }
    const std::vector<INDEXREC> before = Records();

    NoStatus status;
    NoDialogs dialogs;
    NoProgress progress;
    const Settings settings(Program::Lister, (work / "QIMBBS.INI").string());
    MessageList list(status, dialogs);
    QIM_FUZZ_CHECK(list.Open());
    FilePartReader reader(list, settings, dialogs, progress);
    reader.ReadFilePart(IndexRecordOffset(0));
    list.Close();

    // What is in the folder: the index, the messages and at most the rebuilt file.
    const fs::path files = work / "BBS" / "FILES";
    std::string rebuilt;
    std::size_t rebuiltFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        const fs::path path = entry.path();
        const fs::path parent = path.parent_path();
        if (path == work / "BBS" || path == files) continue;
        if (parent == work / "BBS") {
            std::string name = path.filename().string();
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            QIM_FUZZ_CHECK(name == "BBS.RCV" || name == "1.MSG" || name == "2.MSG");
            continue;
        }
        QIM_FUZZ_CHECK(parent == files);
        QIM_FUZZ_CHECK(ownLine.has_value());
        QIM_FUZZ_CHECK(entry.is_regular_file() && !entry.is_symlink());
        struct stat st {};
        QIM_FUZZ_CHECK(::stat(path.c_str(), &st) == 0);
        QIM_FUZZ_CHECK((st.st_mode & 0111) == 0);
        QIM_FUZZ_CHECK(st.st_size == ownLine->TotalLength);
        rebuilt = fuzz::ReadFile(path.string());
        ++rebuiltFiles;
    }
    QIM_FUZZ_CHECK(rebuiltFiles == (ownLine ? 1u : 0u));

    // The parts whose bytes the rebuild may have copied.
    std::vector<Copied> copied;
    for (std::size_t i = 0; i < messages.size() && ownLine; ++i) {
        for (const bool caseCounts : {true, false}) {
            if (!caseCounts && i > 0) continue;
            const auto part = FindPart(messages[i], caseCounts);
            if (!part || !part->line || part->line->TotalLength != ownLine->TotalLength) continue;
            if (messages[i].size() - part->data < static_cast<std::size_t>(part->line->PartLength))
                continue;
            copied.push_back(
                {i, part->line->PartOffset, part->line->PartLength,
                 messages[i].substr(part->data, static_cast<std::size_t>(part->line->PartLength))});
        }
    }
    auto present = [&](std::size_t message) {
        for (const Copied& part : copied) {
            if (part.message != message) continue;
            bool overlaps = false;
            for (const Copied& other : copied)
                if (&other != &part && other.offset < part.offset + part.length &&
                    part.offset < other.offset + other.length && other.bytes != part.bytes)
                    overlaps = true;
            // Parts claiming the same bytes: the last one copied wins.
            if (overlaps || rebuilt.compare(static_cast<std::size_t>(part.offset),
                                            static_cast<std::size_t>(part.length), part.bytes) == 0)
                return true;
        }
        return false;
    };

    const std::vector<INDEXREC> after = Records();
    QIM_FUZZ_CHECK(after.size() == before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        const char letter = after[i].Status;
        QIM_FUZZ_CHECK(letter == before[i].Status || letter == MSG_STATUS_GET ||
                       letter == MSG_STATUS_FILEPART);
        if (letter == MSG_STATUS_FILEPART) QIM_FUZZ_CHECK(present(i));
    }
    // The part read is marked when its bytes were all there to copy.
    if (ownLine && messages[0].size() - own->data >= static_cast<std::size_t>(ownLine->PartLength))
        QIM_FUZZ_CHECK(after[0].Status == MSG_STATUS_FILEPART);
    if (!ownLine) QIM_FUZZ_CHECK(after[0].Status == MSG_STATUS_GET);

    // Only a received file of a viewable type is opened; else the message goes to the reader.
    const std::string inside = files.string() + "/";
    const std::string message = platform::MapPath(MessageFilePath(1));
    for (const platform::Spawn& spawn : spawns) {
        QIM_FUZZ_CHECK(spawn.argv.size() == 2);
        if (spawn.argv[1] == (work / message).string()) continue;
        QIM_FUZZ_CHECK(spawn.argv[0] == "xdg-open" && spawn.argv[1].starts_with(inside));
        QIM_FUZZ_CHECK(platform::ViewableFileType(spawn.argv[1]).has_value());
    }
    sandbox.Reset();
    return 0;
}
