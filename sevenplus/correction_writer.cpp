// The sender's side of a correction: the lines an error report asks for, compiled from
// the original into the correction files NAME.cor, NAME.c01, ...
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {
namespace {

// Tokens of the report switch a small state machine between part and line numbers; each requested
// line is read from the original at its computed offset, encoded, and written as a label and a
// DataLine. ParseReportHead supplies the lines per part that the offsets depend on. The three
// lambdas share the output stream, file number and byte count, and closeFile must finish one file
// before openFile starts the next. The CRC line is filled in last, after closing.
constexpr std::int64_t kDefaultCorrectionLimit = 9940;

struct ReportHead {
    std::string name;  // lower case
    std::uint16_t linesPerPart = 0;
    long length = 0;
};

// "7PLUS error report: NAME LPP [/LONG NAME/] LENGTH", read from position 20.
std::optional<ReportHead> ParseReportHead(std::string_view line) {
    // "7PLUS error report: " is 20 characters long; the min lets a shorter line yield no fields
    // instead of a range error.
    FieldScanner scan(line.substr(std::min<std::size_t>(20, line.size())));
    ReportHead head;
    std::string lines;
    if (!scan.Word(head.name, 12) || !scan.Word(lines, 80)) return std::nullopt;
    head.linesPerPart = ParseHex(lines);
    const std::size_t afterLines = scan.Position();
    std::string longName;
    // The long name is optional. If the slashes are not both there, the scanner goes back so that
    // the length is read from the same place.
    if (!(scan.Literal('/') && scan.Until('/', 66, longName) && scan.Literal('/')))
        scan.Rewind(afterLines);
    // 0 stands for an unknown length and turns off the size comparison in CompileCorrection.
    if (!scan.Long(head.length)) head.length = 0;
    const auto plain = PlainFileName(head.name);
    if (!plain) return std::nullopt;
    head.name = ToLower(*plain);
    return head;
}

}  // namespace

int TConverterWindow::CompileCorrection(std::string_view reportPath, std::int32_t block,
                                        const std::optional<std::string>& second) {
    const std::string reportText(reportPath);
    const int crc = CrcReportFile(reportPath, "7PLUS error", "00\n", 1);
    if (crc != 0 && crc != CNV_NO_CRC_LINE) return crc;

    ConvStream report;
    if (!report.Open(reportPath, ConvStream::Mode::Read, true, static_cast<std::size_t>(BufSize))) {
        ToConsole(Format(texts::kCantOpenFmt, reportText.c_str()));
        return CNV_NOT_FOUND;
    }
    std::string line;
    std::optional<ReportHead> head;
    while (ReadLine(line, kLineMax, report)) {
        if (line.starts_with("7PLUS ")) {
            head = ParseReportHead(line);
            break;
        }
    }
    if (!head) {
        ShowStatus(Format(texts::kInvalidErrorReportFmt, reportText.c_str()));
        return CNV_INVALID;
    }

    // The report names the original; only the user's own second name may point
    // elsewhere than the current folder.
    const std::string originalPath = second ? *second : head->name;
    ConvStream original;
    if (!original.Open(originalPath, ConvStream::Mode::Read, false,
                       static_cast<std::size_t>(BufSize))) {
        ShowStatus(Format(texts::kNotFoundBreakFmt, originalPath.c_str()));
        return CNV_NOT_FOUND;
    }
    const std::uint32_t fileTime = GetFileStamp(original);
    const std::int64_t length = original.Size();
    if (head->length != 0 && head->length != length) {
        ShowStatus(Format(texts::kSizeDiffersFmt, texts::kErrorReportWord));
        return CNV_SIZE_DIFFERS;
    }

    std::int64_t limit = kDefaultCorrectionLimit;
    // Converts bytes of the original into bytes on disk: 62 become 69 characters and a two-byte
    // line end. A block of 6200 gives 100 * 71 = 7100; one below 62 gives 0 or less and falls back
    // to the default.
    if (block != kDefaultBlock && block <= 50000)
        limit = static_cast<std::int64_t>(block) / 62 * 71;
    if (limit <= 0) limit = kDefaultCorrectionLimit;

    const std::string base = StripExtension(head->name);
    const std::string firstUpper = UpperCopy(base) + ".COR";
    std::string correctionHead = Format(" go_text. %s", firstUpper.c_str()) + Eol;
    correctionHead += Format("7PLUS correction: %s %ld %03X", UpperCopy(head->name).c_str(),
                             static_cast<long>(length), head->linesPerPart);
    if (fileTime != 0) correctionHead += Format(" [%lX]", static_cast<unsigned long>(fileTime));
    correctionHead += Eol;
    // The limit counts every line end as the two bytes it takes on disk.
    const std::int64_t headBytes = static_cast<std::int64_t>(correctionHead.size()) + 2;

    ShowStatus(texts::kCreateCorrectionFile);
    ConvStream out;
    std::string fileName;
    int fileNumber = 0;
    std::int64_t count = 0;
    int pairsInFile = 0;
    int part = 0;
    bool sectionOpen = false;

    auto openFile = [&]() {
        fileName = fileNumber == 0 ? base + ".cor" : Format("%s.c%02x", base.c_str(), fileNumber);
        // Opening for writing would destroy a file still being read, so an output name that is the
        // original or the report itself is refused.
        if (platform::IsSameFile(original.Descriptor(), fileName) ||
            platform::IsSameFile(report.Descriptor(), fileName))
            return false;
        if (!out.Open(fileName, ConvStream::Mode::Write, true, static_cast<std::size_t>(BufSize)))
            return false;
        out.Write(correctionHead);
        count = headBytes;
        pairsInFile = 0;
        sectionOpen = false;
        ShowAction(Format(texts::kCompilingFmt, fileName.c_str()));
        return true;
    };
    auto writeLine = [&](std::string_view text) {
        out.Write(text);
        out.Write(Eol);
        count += static_cast<std::int64_t>(text.size()) + 2;
    };
    // The underscores hold the place of the CRC line. The file must be closed before CrcReportFile
    // opens it again, sums from the "7PLUS correction:" line to " P00:" and overwrites them.
    auto closeFile = [&]() {
        writeLine(" P00:");
        writeLine("________");
        writeLine(" stop_text.");
        if (EndLine) writeLine(*EndLine);
        const bool written = out.Close();
        CrcReportFile(fileName, "7P", " P00:\n", 0);
        return written;
    };

    if (!openFile()) {
        ShowAction(texts::kWriteErrorBreak);
        return CNV_ERROR;
    }

    enum class Expect { Part, Line } expect = Expect::Part;
    std::uint32_t reportStamp = 0;
    std::string word;
    std::uint8_t bytes[kLineBytes];
    char coded[kLineChars];
    // A report cut short in the mail simply ends at the end of its data.
    while (ReadToken(report, word)) {
        const std::uint16_t value = ParseHex(word);
        if (expect == Expect::Part) {
            if (value == 0) {
                FieldScanner(word).BracketHex(reportStamp);
                break;
            }
            part = value;
            sectionOpen = false;
            expect = Expect::Line;
            continue;
        }
        if (value == 0xFFF) {
            expect = Expect::Part;
            continue;
        }
        const std::int64_t global =
            static_cast<std::int64_t>(part - 1) * head->linesPerPart + value;
        const std::int64_t offset = global * kLineBytes;
        if (offset < 0 || offset >= length) continue;  // no byte of it exists

        // Tested before a line is added, so a file may pass the limit by its last pair and the
        // closing lines. Requiring one pair per file keeps a very small limit from producing files
        // without data.
        if (count > limit && pairsInFile > 0) {
            if (!closeFile()) {
                ShowAction(texts::kWriteErrorBreak);
                return CNV_ERROR;
            }
            // The extension has two hex digits, so .cff is the last name, and Correct looks no
            // further either.
            if (++fileNumber > 255) return CNV_TOO_MANY_PARTS;
            if (!openFile()) {
                ShowAction(texts::kWriteErrorBreak);
                return CNV_ERROR;
            }
        }
        // openFile clears the flag too, so a new file repeats the part label. ApplyCorrectionLines
        // starts each correction file without a part and skips lines until it meets one.
        if (!sectionOpen) {
            writeLine(Format(" P%02x:", part));
            sectionOpen = true;
        }
        original.Seek(offset);
        const std::size_t got = original.Read(bytes, kLineBytes);
        // Only the original's last line can be short at its end; the receiver cuts the zeros off
        // again by the length in its index.
        if (got < kLineBytes) std::memset(bytes + got, 0, kLineBytes - got);
        // Coded with the number within the part, the same as in the label; ApplyCorrectionLines
        // drops a line where the two differ.
        EncodeDataLine(bytes, value, coded);
        writeLine(Format(" L%03X:", value));
        writeLine(std::string_view(coded, kLineChars));
        ++pairsInFile;
    }
    if (!closeFile()) {
        ShowAction(texts::kWriteErrorBreak);
        return CNV_ERROR;
    }
    // Differing stamps only bring a message; the files are kept and the result is still CNV_OK.
    if (reportStamp != 0 && reportStamp != fileTime) ShowAction(texts::kReportTimestampDiffers);
    return CNV_OK;
}

}  // namespace qim
