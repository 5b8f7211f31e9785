/*
 * Cuts a file into consecutive pieces and sends each as a message of its own. SendBinaryFile
 * measures the file, then for each part reads it with ReadPart, writes it behind its part line
 * with WritePartText, and prepares and queues the result. All parts go through the same scratch
 * file, so a part must be queued before the next is written. The first failure ends the loop.
 */
#include "lister/file_split.h"

#include <cstdio>
#include <vector>

#include "common/record_bytes.h"
#include "lister/file_part_line.h"
#include "lister/lister_texts.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

constexpr std::size_t kReadPiece = 255;

// The part's bytes: reads of 255 bytes until `max` bytes or a short read.
bool ReadPart(std::FILE* file, std::int64_t max, std::vector<char>& part) {
    part.clear();
    char piece[kReadPiece];
    for (;;) {
        const std::size_t n = std::fread(piece, 1, sizeof piece, file);
        part.insert(part.end(), piece, piece + n);
        // The limit is tested only after a whole piece. With a `max` of 20000 the part ends after
        // 79 reads, at 20145 bytes. A short read at the end of the file is a success; only a read
        // error gives false.
        if (static_cast<std::int64_t>(part.size()) >= max || n < sizeof piece)
            return std::ferror(file) == 0;
    }
}

bool WritePartText(const FilePartLine& line, const std::vector<char>& bytes) {
    platform::DosFile part = platform::OpenDosFile(SPLIT_PART_PATH, "wb");
    if (!part) return false;
    // FindPartLine on the receiving side skips the LF and takes the CR as the line end, so the
    // data starts right after it.
    const std::string head = "\n" + FormatFilePartLine(line) + "\r";
    if (std::fwrite(head.data(), 1, head.size(), part.get()) != head.size() ||
        std::fwrite(bytes.data(), 1, bytes.size(), part.get()) != bytes.size())
        return false;
    // Buffered bytes may fail to reach the file until it is closed, so the result of fclose
    // counts. release() keeps the handle from being closed twice.
    return std::fclose(part.release()) == 0;
}

}  // namespace

std::string SplitProgressText(std::int64_t part, std::int64_t count, std::string_view name,
                              std::string_view run, std::int64_t offset, std::int64_t length) {
    return "Part " + std::to_string(part) + " Of " + std::to_string(count) + " For " +
           std::string(name) + "\n Need To Run " + std::string(run) + "\nFilelength " +
           std::to_string(offset) + " Of " + std::to_string(length);
}

bool SendBinaryFile(std::string_view path, OUTHEADER& header, const SplitContext& context) {
    if (!NormaliseOutHeader(header)) return false;
    ConfirmPrivate(header, context.prepare.dialogs);
    std::int64_t max = context.prepare.settings.Number(Key::BbsMaxFileSendSize);
    if (max < 1) max = DEFAULT_FILE_SEND_SIZE;

    platform::DosFile file = platform::OpenDosFile(path, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const std::int64_t length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    const std::int64_t count = FilePartCount(length, max);

    const std::string name = SentFileName(path);
    SetField(header.Title, std::string(FILE_PART_TITLE) + name);
    const std::string run = RunFieldFor(name);

    context.progress.Open();
    context.progress.SetText(lister_text::kDetailsBlank);
    bool sent = true;
    std::vector<char> bytes;
    for (std::int64_t i = 1; i <= count && sent; ++i) {
        FilePartLine line;
        line.PartNo = static_cast<int>(i);
        line.PartCount = static_cast<int>(count);
        line.FileName = name;
        line.RunField = run;
        line.TotalLength = length;
        // Taken from the file position, since parts overrun `max`: with 20000 the second part
        // starts at 20145, not 20000.
        line.PartOffset = std::ftell(file.get());
        sent = ReadPart(file.get(), max, bytes);
        line.PartLength = static_cast<std::int64_t>(bytes.size());
        sent = sent && WritePartText(line, bytes);
        if (sent) {
            context.progress.SetText(
                SplitProgressText(i, count, name, run, line.PartOffset, length));
            // An empty queue function or a queue result without a number stops the sending.
            sent = PrepareOutgoingMsg(SPLIT_PART_PREPARE_PATH, header, context.prepare) &&
                   context.queue && context.queue(SPLIT_PART_PREPARE_PATH, header).has_value();
        }
        // A scratch file written anew for every part; one left over holds no message.
        (void)platform::RemoveFile(SPLIT_PART_PATH);
    }
    context.progress.Close();
    return sent;
}

}  // namespace qim
