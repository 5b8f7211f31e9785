// The receiver's side of a correction: the lines of correction files (or of a part file
// that came again) written into the metafile, and the CRC lines that guard reports and
// correction files.
#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {

// Runs one CRC over the lines from the one beginning with start through the one beginning with
// end, both included. With check 0 the result is written behind the end line; otherwise the next
// line must be a "CRC " line with the same value. Returns 0 on success, 2 if the file can't be
// opened, CNV_NO_CRC_LINE if no CRC line follows, and CNV_INVALID if the end line is absent or the
// values differ.
int TConverterWindow::CrcReportFile(std::string_view path, std::string_view start,
                                    std::string_view end, int check) {
    // A string_view need not end in a zero byte, which the %s in the messages relies on.
    const std::string pathText(path);
    ConvStream file;
    if (!file.Open(path, ConvStream::Mode::Update, false, static_cast<std::size_t>(BufSize))) {
        ToConsole(Format(texts::kCantOpenFmt, pathText.c_str()));
        return 2;
    }
    std::string line;
    std::uint16_t crc = 0;
    bool inside = false;
    bool complete = false;
    while (ReadLine(line, kLineMax, file)) {
        if (!inside && line.starts_with(start)) inside = true;
        if (!inside) continue;
        crc = Crc(line, crc);
        if (line.starts_with(end)) {
            complete = true;
            break;
        }
    }
    if (!complete) {
        ShowStatus(texts::kCantCalculateCrc);
        return CNV_INVALID;
    }
    if (check == 0) {
        // Written over the placeholder line that follows the end line.
        file.Write(Format("CRC %04X", crc));
        file.Close();
        return 0;
    }
    const bool haveNext = ReadLine(line, kLineMax, file);
    file.Close();
    if (!haveNext || !line.starts_with("CRC ")) {
        ShowStatus(texts::kCorruptedFile);
        return CNV_NO_CRC_LINE;
    }
    if (ParseHex(std::string_view(line).substr(4)) == crc) return 0;
    ShowStatus(Format(texts::kCorruptedBreakFmt, pathText.c_str()));
    return CNV_INVALID;
}

// Fills head from one of two sources: the "7PLUS correction:" line of a correction file, or the
// header and footer of a part file. On Ok the stream stands just behind that first line, where
// ApplyCorrectionLines goes on reading. For a correction file head.part isn't set here, because
// the " P" lines carry the part numbers.
TConverterWindow::HeadRead TConverterWindow::ReadCorrectionHead(ConvStream& in,
                                                                const std::string& file,
                                                                bool fromCorrectionFile,
                                                                CorrectionHead& head) {
    const std::string_view startText = fromCorrectionFile ? "7PLUS correction:" : " go_7+.";
    std::string line;
    bool started = false;
    while (ReadLine(line, kLineMax, in)) {
        if (line.starts_with(startText)) {
            started = true;
            break;
        }
    }
    if (started && fromCorrectionFile) {
        FieldScanner scan(std::string_view(line).substr(startText.size()));
        std::string lines;
        std::optional<std::string> plain;
        if (scan.Word(head.name, 12) && scan.Long(head.length) && scan.Word(lines, kLineMax))
            plain = PlainFileName(head.name);
        if (!plain) started = false;
        if (plain) head.name = ToLower(*plain);
        head.linesPerPart = ParseHex(lines);
        // The result is not tested, so a correction file without a stamp is still accepted.
        scan.BracketHex(head.stamp);
    }
    if (!started) {
        ToConsole(Format(texts::kInvalidCorrectionFileFmt, file.c_str()));
        return HeadRead::Invalid;
    }
    if (fromCorrectionFile) return HeadRead::Ok;

    const std::optional<PartHeader> header = ReadPartHeader(line);
    // ReadPartHeader hands back a header with too many parts without checking its other numbers,
    // so that case has to be refused here.
    if (!header || header->parts > kMaxParts) {
        ToConsole(Format(texts::kCorrectionHeaderCorruptFmt, file.c_str()));
        return HeadRead::Corrupt;
    }
    head.name = header->name;
    head.length = static_cast<long>(header->length);
    head.linesPerPart = header->linesPerPart;
    head.part = header->part;
    // The stamp stands in the footer at the end of the part.
    const std::int64_t resume = in.Tell();
    // The seek may land in the middle of a line; such a fragment doesn't match the footer mark and
    // is passed over. The old position is restored below, or the data lines would be skipped.
    in.SeekFromEnd(72);
    while (ReadLine(line, kLineMax, in)) {
        if (!line.starts_with(" stop_7+.")) continue;
        // Zero stands for an unknown stamp, which makes Correct leave out the timestamp
        // comparison.
        if (line.find('[') != std::string::npos && !FooterStamp(line, head.stamp, nullptr))
            head.stamp = 0;
        break;
    }
    in.Seek(resume);
    return HeadRead::Ok;
}

// Writes usable lines into their places in the metafile and strikes them off the map in index.
// Returns false only when a flush fails; lines that are damaged, already present or out of range
// are skipped.
bool TConverterWindow::ApplyCorrectionLines(ConvStream& in, ConvStream& meta, METAINDEX& index,
                                            const CorrectionHead& head, bool fromCorrectionFile,
                                            const std::string& file) {
    const std::uint32_t lpp = head.linesPerPart ? head.linesPerPart : index.LinesPerPart;
    // Number of the last line in the whole original, counted from 0. A length of 10000 gives 10061
    // / 62 = 162 lines, so the last is 161.
    const std::uint32_t lastGlobal = (index.Length + 61) / 62 - 1;
    int part = head.part;
    std::int64_t lastWritten = -kLineBytes;
    std::string line;
    while (ReadLine(line, kLineMax, in)) {
        unsigned lineNumber = 0;
        if (fromCorrectionFile) {
            // In a correction file a " P" line sets the part for the entries after it, up to the
            // next one. Each entry is a line holding the hex line number, then the data line
            // itself. Part 0 ends the list.
            if (line.starts_with(" P")) {
                part = ParseHex(std::string_view(line).substr(2));
                if (part == 0) break;
                if (!ReadLine(line, kLineMax, in)) break;
            }
            lineNumber =
                ParseHex(std::string_view(line).substr(std::min<std::size_t>(2, line.size())));
            if (!ReadLine(line, kLineMax, in)) break;
        } else {
            unsigned crc14 = 0;
            GetLineCheck(crc14, lineNumber, line);
        }
        // Also keeps part - 1 from going negative and wrapping in the unsigned product below.
        if (part < 1) continue;
        // Only lines the metafile lacks, and never one past the original's end, which
        // would land in the index.
        const std::uint64_t global =
            static_cast<std::uint64_t>(lpp) * static_cast<std::uint64_t>(part - 1) + lineNumber;
        // The range tests come first, so the cast and the map lookup see only numbers below
        // kMaxGlobalLines. A line that is already present is dropped here, before any repair is
        // tried.
        if (global >= kMaxGlobalLines || global > lastGlobal ||
            !index.IsMissing(static_cast<std::uint32_t>(global)))
            continue;
        if (!DataLineGood(line) && !RebuildLine(line, 0)) continue;
        unsigned crc14 = 0, checked = 0;
        GetLineCheck(crc14, checked, line);
        // The number inside the line, read again after a possible repair, must agree with the one
        // that chose the position; otherwise the data would land in another line's place.
        if (checked != lineNumber) continue;

        const std::int64_t position = static_cast<std::int64_t>(global) * kLineBytes;
        // Consecutive lines need no seek, as the stream already stands there. Position 0 is
        // excluded because the starting value of lastWritten would make the first line look like a
        // successor.
        if (!(lastWritten + kLineBytes == position && position != 0)) meta.Seek(position);
        int count = kLineBytes;
        if (global == lastGlobal) {
            // The last line may be short: 10000 bytes in lines of 62 leave 18. A remainder of 0
            // means a full line, not an empty one.
            count = static_cast<int>(index.Length % kLineBytes);
            if (count == 0) count = kLineBytes;
        }
        DecodeLine(meta, line, count);
        // A line counts as present only once it is on the disk; on a failed write the
        // index on disk still lists it, and nothing is cut or renamed.
        if (!FlushChecked(meta)) return false;
        lastWritten = position;
        index.ClearMissing(static_cast<std::uint32_t>(global));
        // Map and count change together. A repeat of this line now fails the IsMissing test, so it
        // can't be counted down twice.
        --index.MissingCount;
        ToConsole(
            Format(texts::kProcessingFmt, file.c_str(), static_cast<long>(index.MissingCount)));
    }
    return true;
}

// Completes a metafile from correction files, or from a single part file when fromCorrectionFile
// is 0. Once no line is missing, the index is cut off and the metafile takes the original's name;
// otherwise a new error report is written.
int TConverterWindow::Correct(std::string_view path, int fromCorrectionFile) {
    const PathParts parts = SplitPath(path);
    Drive = parts.drive;
    Dir = parts.dir;
    Name = parts.name;
    Ext = parts.ext;
    CleanFileName(Name);
    CleanFileName(Ext);
    Name = Name.substr(0, 8);
    Ext = Ext.substr(0, 3);
    const std::string prefix = Drive + Dir;
    const bool firstIsCor = SameIgnoringCase(Ext, "cor");
    ToConsole(texts::kCorrecting);

    const std::size_t bufferSize = static_cast<std::size_t>(BufSize);
    std::string file(path);
    METAINDEX index;
    // Any value but 0 lets the loop start; ReadIndex supplies the real count. It also keeps the
    // success branch below closed if no index is ever read.
    index.MissingCount = 1;
    bool indexRead = false;
    ConvStream meta;
    std::string metaName;
    int continuation = 0;
    int misses = 0;
    int turns = 0;

    while (index.MissingCount != 0) {
        if (fromCorrectionFile) {
            if (continuation > 0) {
                // After NAME.cor come NAME.c01, NAME.c02 and so on in hex, so number 26 is
                // NAME.c1a. Gaps are tolerated, but five absent files in a row end the search.
                if (!firstIsCor || continuation >= 256 || misses > 4) break;
                file = Format("%s%s.c%02x", prefix.c_str(), Name.c_str(), continuation);
                if (!platform::FileExists(file)) {
                    ++misses;
                    ++continuation;
                    continue;
                }
                misses = 0;
            }
            const int crc = CrcReportFile(file, "7PLUS corr", " P00:\n", 1);
            if (crc == CNV_NO_CRC_LINE && !Force) {
                ToConsole(texts::kUseForce);
                return CNV_INVALID;
            }
            if (crc != 0 && crc != CNV_NO_CRC_LINE) return crc;
            ++continuation;
        } else if (turns++ > 0) {
            break;
        }

        ConvStream in;
        if (!in.Open(file, ConvStream::Mode::Read, false, bufferSize)) {
            ToConsole(Format(texts::kCantOpenFmt, file.c_str()));
            return CNV_NOT_FOUND;
        }
        CorrectionHead head;
        const HeadRead read = ReadCorrectionHead(in, file, fromCorrectionFile != 0, head);
        if (read == HeadRead::Invalid) continue;
        if (read == HeadRead::Corrupt) break;
        if (!fromCorrectionFile) continuation = 1;

        // The metafile is opened once, for the first usable head, and named after the original in
        // that head. Later correction files add to the same stream and index.
        if (!meta.IsOpen()) {
            metaName = ToLower(StripExtension(head.name)) + ".7mf";
            if (!meta.Open(metaName, ConvStream::Mode::Update, false, bufferSize)) {
                ToConsole(Format(texts::kCantOpenFmt, metaName.c_str()));
                return CNV_NOT_FOUND;
            }
            if (ReadIndex(meta, index) != 0) {
                ToConsole(texts::kInvalidIndexConsole);
                return CNV_INVALID;
            }
            indexRead = true;
        }
        // A correction for another original is passed over, and the search goes on with the next
        // file. A length of 0 in the head counts as unknown.
        if (!SameIgnoringCase(head.name, index.Name) ||
            (head.length != 0 && head.length != static_cast<long>(index.Length))) {
            ToConsole(Format(texts::kDoNotRelateFmt, Name.c_str(), Ext.c_str(), metaName.c_str()));
            continue;
        }
        if (head.stamp != 0 && index.FileTime != 0 && head.stamp != index.FileTime && !Force) {
            ToConsole(Format(texts::kTimestampsDifferFmt, Name.c_str(), Ext.c_str()));
            return CNV_TIMESTAMP_DIFFERS;
        }
        ToConsole(
            Format(texts::kProcessingFmt, file.c_str(), static_cast<long>(index.MissingCount)));
        if (!ApplyCorrectionLines(in, meta, index, head, fromCorrectionFile != 0, file))
            return CNV_ERROR;
    }

    ToConsole("\n");
    if (index.MissingCount == 0 && meta.IsOpen()) {
        // Asked before the index goes, so a No leaves a metafile that can be used again;
        // one this run's decoding made goes, as the parts it came from are still there.
        if (ConfirmOverwrite(index.Name) == kOverwriteDeclined) {
            if (!madeMetafile_.empty() && SameIgnoringCase(madeMetafile_, metaName))
                CloseAndRemove(nullptr, &meta, metaName);
            return CNV_ERROR;
        }
        // The index lies behind the data, so cutting at Length leaves just the original's bytes.
        // The stream is closed before the file is renamed by ReplaceFile.
        if (!meta.Seek(index.Length) || !meta.Truncate() || !meta.Close()) {
            ShowStatus(texts::kWriteErrorCantContinue);
            return CNV_ERROR;
        }
        if (!ReplaceFile(index.Name, metaName, index.FileTime)) {
            ShowStatus(texts::kWriteErrorCantContinue);
            return CNV_ERROR;
        }
        if (KillObsolete) KillFiles(Name, prefix, {"err", "e", "cor", "c"});
        ToConsole(Format(texts::kCorrectionSuccessfulFmt, index.Name.c_str(),
                         static_cast<long>(index.Length)));
        return CNV_OK;
    }
    meta.Close();
    if (indexRead) {
        // The usable lines of the correction files are in the metafile by now, so these files can
        // go even though the original is incomplete.
        if (KillObsolete) KillFiles(Name, prefix, {"cor", "c"});
        WriteErrorReport(index, 0, metaName);
    }
    ToConsole(Format(texts::kCorrectionNotSuccessfulFmt, (indexRead ? index.Name : Name).c_str()));
    return CNV_CORRECTION_INCOMPLETE;
}

}  // namespace qim
