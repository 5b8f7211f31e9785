// The decoder: a set of part files rebuilt into the original, through the metafile
// NAME.7mf that keeps a partly decoded file and the index of its missing lines.
#include <algorithm>
#include <cstring>

#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {
namespace {

// First line of the index inside a metafile. It is 12 characters long with its newline, the limit
// ReadIndex uses to read it.
constexpr char kIndexMark[] = "7PLUS-index\n";

}  // namespace

// Takes the fields of a " go_7+." line apart and returns nothing if one is absent or implausible.
// The part number itself isn't checked here: Decode compares it with the part it expects, and
// ApplyCorrectionLines skips values below 1.
std::optional<TConverterWindow::PartHeader> TConverterWindow::ReadPartHeader(
    std::string_view line) const {
    // The min keeps substr from throwing on a line shorter than the start mark.
    FieldScanner scan(line.substr(std::min<std::size_t>(8, line.size())));
    long part = 0, parts = 0, length = 0;
    std::string of, name, size, lines, version1, version2, mark;
    if (!scan.Long(part) || !scan.Word(of, kLineMax) || !scan.Long(parts) ||
        !scan.Word(name, kLineMax) || !scan.Long(length) || !scan.Word(size, kLineMax) ||
        !scan.Word(lines, kLineMax) || !scan.Word(version1, kLineMax) ||
        !scan.Word(version2, kLineMax) || !scan.Word(mark, kLineMax))
        return std::nullopt;
    // The header check is applied only when the closing mark has five characters.
    if (mark.size() == 5 && !HeaderCheckOk(line)) return std::nullopt;
    PartHeader header;
    header.part = static_cast<int>(part);
    header.parts = static_cast<int>(parts);
    header.length = static_cast<std::uint32_t>(length);
    header.linesPerPart = ParseHex(lines);
    header.flag = mark.size() >= 4 ? mark[3] : 0;
    const auto plain = PlainFileName(name);
    if (!plain) return std::nullopt;
    header.name = ToLower(plain->substr(0, 12));
    if (parts < 1) return std::nullopt;
    // Returned before the range checks so that callers can tell too many parts from a corrupt
    // header. They must test parts themselves before using the other numbers.
    if (parts > kMaxParts) return header;
    if (header.linesPerPart < 1 || header.linesPerPart > kMaxLinesPerPart || length < 1 ||
        length > static_cast<long>(kMaxLength))
        return std::nullopt;
    // The length must need every part, and no more: a header that disagrees would have the
    // metafile seeked far past anything its parts can fill.
    const long dataLines = (length + kLineBytes - 1) / kLineBytes;
    // With 62-byte lines a length of 10000 needs 162. At 138 lines per part that fits two parts,
    // since 138 < 162 <= 276, while a header claiming three is refused because 162 <= 276.
    if (dataLines <= (parts - 1) * header.linesPerPart || dataLines > parts * header.linesPerPart)
        return std::nullopt;
    return header;
}

// Decodes a set and, if it stays incomplete or a metafile is already there, goes on with NAME.cor.
// Passing on the ".cor" name lets Correct look for the numbered files that follow it.
int TConverterWindow::DecodeAndCorrect(std::string_view path) {
    const PathParts parts = SplitPath(path);
    const std::string correction = parts.drive + parts.dir + parts.name.substr(0, 8) + ".cor";
    // Asked before decoding, because Decode needs the answer to hold back its failure messages
    // while a correction can still complete the file.
    const bool waiting = platform::FileExists(correction);
    const int result = Decode(path, waiting);
    if (endedAtOnce_) return result;
    if ((result == CNV_INCOMPLETE || result == CNV_METAFILE_EXISTS) && waiting)
        return Correct(correction, 1);
    return result;
}

void TConverterWindow::ShowProgress(std::string_view file, int part, int parts, long missing,
                                    long rebuilt, const char* state) {
    const std::string name(file);
    // Past the reports: a failure shown before the progress goes on stays the last word.
    host_.ShowAction(
        Format(texts::kProgressFmt, name.c_str(), part, parts, missing, rebuilt, state));
    host_.Redraw();
}

// Decodes a full line but writes only its first count bytes, which is how a short last line is
// cut. A failed write is reported, not returned: Decode notices it through the stream's state and
// size, ApplyCorrectionLines through its flush.
void TConverterWindow::DecodeLine(ConvStream& out, std::string_view line, int count) {
    std::uint8_t bytes[kLineBytes];
    DecodeDataBytes(line, bytes);
    const std::size_t n = static_cast<std::size_t>(std::clamp(count, 0, kLineBytes));
    if (!out.Write(std::string_view(reinterpret_cast<const char*>(bytes), n)))
        ReportWriteFailure(out);
}

// Decodes the parts in order into NAME.7mf, then renames it to the original or leaves it with an
// error report. An existing metafile is refused, as opening it for writing would put the lines it
// holds at risk.
int TConverterWindow::Decode(std::string_view path, bool correctionWaiting) {
    ShowStatus(texts::kDecodeMode);
    const PathParts pathParts = SplitPath(path);
    const std::string directory = pathParts.drive + pathParts.dir;
    std::string name = pathParts.name.substr(0, 8);
    CleanFileName(name);
    name = name.substr(0, 8);
    const std::string metafile = name + ".7mf";
    if (platform::FileExists(metafile)) {
        ShowAction(Format(texts::kMetafileExistsFmt, metafile.c_str()));
        return CNV_METAFILE_EXISTS;
    }

    METAINDEX index;
    bool onePart = false;
    // A set is recognised by its first part; the single-part name is tried only if that is not
    // usable.
    if (ProbeFile(directory + name + ".p01") != 0) {
        if (ProbeFile(directory + name + ".7pl") != 0) {
            ToConsole(Format(texts::kCantOpenFmt, (directory + name + ".7pl/p01").c_str()));
            return CNV_NOT_FOUND;
        }
        onePart = true;
    }

    ConvStream meta;
    ConvStream in;
    DecodeState state;
    // Stands until the header of part 1 gives the real number.
    int parts = 1;
    std::string partFile;
    std::string line;
    const std::size_t bufferSize = static_cast<std::size_t>(BufSize);

    for (int i = 1; i <= parts; ++i) {
        // The part number takes two hex digits in the file name, so ff, or 255, is the last that
        // fits. Part 26 is NAME.p1a.
        if (i >= 256) {
            ShowAction(texts::kTooManyPartsDecode);
            CloseAndRemove(&in, &meta, metafile);
            return CNV_TOO_MANY_PARTS;
        }
        partFile = onePart ? name + ".7pl" : Format("%s.p%02x", name.c_str(), i);
        if (!in.Open(directory + partFile, ConvStream::Mode::Read, false, bufferSize)) {
            ToConsole(texts::kNeedAllPartsConsole);
            ShowAction(texts::kNeedAllParts);
            CloseAndRemove(&in, &meta, metafile);
            return CNV_NOT_FOUND;
        }

        bool started = false;
        while (ReadLine(line, kLineMax, in)) {
            if (line.starts_with(" go_7+.")) {
                started = true;
                break;
            }
        }
        if (!started) {
            ShowAction(Format(texts::kNoStartLineFmt, partFile.c_str()));
            CloseAndRemove(&in, &meta, metafile);
            return CNV_NO_START_LINE;
        }
        // The result of the repair is not needed: a header that stays damaged has to pass the
        // tests that follow.
        if (!HeaderCheckOk(line)) RebuildLine(line, 1);
        // Both bytes have their top bit set. A 7-bit transfer turns them into 0x30 0x31, so their
        // absence shows that the data lines have lost bits too.
        if (line.find("\xB0\xB1") == std::string::npos) {
            ShowAction(Format(texts::kBit8StrippedFmt, partFile.c_str()));
            CloseAndRemove(&in, &meta, metafile);
            return CNV_BIT8_STRIPPED;
        }
        const std::optional<PartHeader> header = ReadPartHeader(line);
        if (header && header->parts > kMaxParts) {
            ShowAction(texts::kTooManyPartsDecode);
            CloseAndRemove(&in, &meta, metafile);
            return CNV_TOO_MANY_PARTS;
        }
        // Part 1 sets name, length and layout for the whole set, and the headers of the other
        // parts are compared with these.
        if (header && header->part == 1) {
            index.Name = header->name;
            index.Length = header->length;
            index.LinesPerPart = header->linesPerPart;
            parts = header->parts;
        }
        if (!header || header->parts != parts || !SameIgnoringCase(header->name, index.Name) ||
            header->length != index.Length || header->linesPerPart != index.LinesPerPart) {
            ShowAction(Format(texts::kHeaderCorruptFmt, partFile.c_str()));
            CloseAndRemove(&in, &meta, metafile);
            return CNV_HEADER_CORRUPT;
        }
        if (header->part == 1) {
            // The flag announces one more line, the long name. It is read here so it isn't taken
            // for data; damage to it is only reported, since the output uses the short name.
            if (header->flag == '*' && ReadLine(line, kLineMax, in) && !HeaderCheckOk(line))
                ShowAction(texts::kLongNameCorrupt);
            index.LongName = index.Name;
            state.lastLineBytes = static_cast<int>(index.Length % kLineBytes);
            if (state.lastLineBytes == 0) state.lastLineBytes = kLineBytes;
        }
        // The file name and the header must agree on the part. Lines are appended without seeking,
        // so a part out of order would shift everything behind it.
        if (header->part != i) {
            ShowAction(Format(texts::kWrongPartFmt, partFile.c_str(), i));
            CloseAndRemove(&in, &meta, metafile);
            return CNV_WRONG_PART;
        }
        if (i == 1) {
            // A metafile that cannot be made shows through the failed writes.
            meta.Open(metafile, ConvStream::Mode::Write, false, bufferSize);
            // Tells Correct which metafile this run created, so it may remove that one if the user
            // declines to overwrite.
            madeMetafile_ = metafile;
            ShowProgress(partFile, 1, parts, 0, 0, texts::kStateDecoding);
        }

        state.partFile = partFile;
        state.part = i;
        state.parts = parts;
        DecodePartLines(in, meta, index, state);
        ShowProgress(state, texts::kStateDecoding);
        in.Close();
    }

    state.part = parts;
    ShowProgress(state, texts::kStateDone);
    const long missing = state.missing;
    index.MissingCount = static_cast<std::uint32_t>(missing);
    FlushChecked(meta);
    // Taken before the error report is written, so an index can't count towards the size. The
    // value -1 stands for a failed stream and can't equal any length.
    const std::int64_t size = meta.IsOpen() && !meta.Failed() ? meta.Size() : -1;
    meta.Close();

    const std::string& output = index.Name;
    if (missing > 0) {
        WriteErrorReport(index, 0, metafile);
    } else if (size == static_cast<std::int64_t>(index.Length)) {
        if (ConfirmOverwrite(output) == kOverwriteDeclined) {
            // A metafile without index is of no use to a later run: it would only refuse
            // every decoding of the set.
            // The run ends in an error anyway; a metafile that stays is refused as before.
            (void)platform::RemoveFile(metafile);
            return CNV_ERROR;
        }
        if (!ReplaceFile(output, metafile, index.FileTime)) {
            ShowStatus(texts::kWriteErrorCantContinue);
            return CNV_ERROR;
        }
        if (KillObsolete) {
            if (onePart) {
                KillFiles(name, directory, {"7pl", "cor", "c", "err", "e"});
            } else {
                KillFiles(name, directory, {"p", "cor", "c", "err", "e"});
            }
        }
        ShowAction(
            Format(texts::kDecodingSuccessfulFmt, output.c_str(), static_cast<long>(index.Length)));
        return CNV_OK;
    }

    if (!correctionWaiting) {
        ShowAction(Format(texts::kDecodingNotSuccessfulFmt, output.c_str()));
        // 620 bytes are ten lines of 62, so the quotient is a tenth of the lines. For 10000 bytes
        // that is 16, and the hint appears from 17 missing lines on.
        if (missing > static_cast<long>(index.Length / 620)) ShowAction(texts::kMoreThanTenPercent);
    }
    // Gaps are filled with zeros, so even an incomplete decoding must have the full length. Any
    // other size means that writing failed, and the part files are kept.
    if (size != static_cast<std::int64_t>(index.Length)) {
        ShowAction(texts::kWrongLength);
        return CNV_ERROR;
    }
    // With the parts gone, clearing the name makes Correct keep the metafile when the user answers
    // No.
    if (KillObsolete) {
        KillFiles(name, directory, {onePart ? "7pl" : "p"});
        madeMetafile_.clear();  // the only copy of the lines received now
    }
    return CNV_INCOMPLETE;
}

// Reads the bracketed stamp from a footer, repairing line in place if its check fails. False means
// no stamp could be read. Pass a null decoding to leave the progress display alone, as
// ReadCorrectionHead does.
bool TConverterWindow::FooterStamp(std::string& line, std::uint32_t& stamp,
                                   const DecodeState* decoding) {
    if (!HeaderCheckOk(line)) {
        if (decoding) ShowProgress(*decoding, texts::kStateRebuilding);
        RebuildLine(line, 2);
        if (decoding) ShowProgress(*decoding, texts::kStateDecoding);
        if (!HeaderCheckOk(line)) return false;
    }
    FieldScanner scan(std::string_view(line).substr(std::min<std::size_t>(9, line.size())));
    std::string word;
    return scan.Word(word, kLineMax) && scan.BracketHex(stamp);
}

// Appends one part to the metafile. Each line number of the part gets its bytes, real or zero,
// exactly once and in rising order, so that a line's place in the file follows from its number
// alone.
void TConverterWindow::DecodePartLines(ConvStream& in, ConvStream& meta, METAINDEX& index,
                                       DecodeState& state) {
    const std::uint32_t lpp = index.LinesPerPart;
    const bool lastPart = state.part == state.parts;
    long lastLine = static_cast<long>(lpp) - 1;
    if (lastPart) {
        // The last part may hold fewer lines: 162 lines at 138 per part leave 24, so its last line
        // is 23. A rest of 0 means the part is full. ReadPartHeader has refused a zero line count,
        // so the division is defined.
        const long rest = static_cast<long>(((index.Length + 61) / 62) % lpp);
        if (rest != 0) lastLine = rest - 1;
    }
    auto bytesOf = [&](long n) {
        return lastPart && n == lastLine ? state.lastLineBytes : kLineBytes;
    };

    std::string line;
    // Number of the last line dealt with in this part; -1 means none yet.
    long placed = -1;
    for (bool partEnded = false; !partEnded;) {
        long n = 0;
        bool endMark = false;
        const bool have = ReadLine(line, kLineMax, in);
        if (!have || line.starts_with(" stop_7+")) {
            std::uint32_t stamp = 0;
            // The first stamp that can be read is kept for the set; later footers are then no
            // longer examined.
            if (have && !state.stampFound && line.find('[') != std::string::npos &&
                FooterStamp(line, stamp, &state)) {
                index.FileTime = stamp;
                state.stampFound = true;
            }
            // The end of the part stands for a line behind its last one.
            partEnded = true;
            if (placed == lastLine) break;
            n = lastLine + 1;
            endMark = true;
        } else {
            if (!DataLineGood(line)) {
                ShowProgress(state, texts::kStateRebuilding);
                // Nothing is marked here, since the number of an unreadable line can't be relied
                // on. The gap shows when a later line or the end of the part arrives.
                if (!RebuildLine(line, 0)) continue;
                ++state.rebuilt;
                ShowProgress(state, texts::kStateDecoding);
            }
            unsigned crc14 = 0, number = 0;
            GetLineCheck(crc14, number, line);
            n = static_cast<long>(number);
            // Only damaged check characters number a line past the part's end.
            if (n > lastLine) continue;
        }
        if (n <= placed) continue;  // repeated, or behind a later line
        for (long m = placed + 1; m < n; ++m) {
            ShowProgress(state, texts::kStateDecoding);
            ++state.missing;
            index.SetMissing(lpp * static_cast<std::uint32_t>(state.part - 1) +
                             static_cast<std::uint32_t>(m));
            // The zeros hold the place open, so a correction can later be written there without
            // moving other data.
            for (int b = bytesOf(m); b > 0; --b) PutByte(0, meta);
        }
        if (!endMark) DecodeLine(meta, line, bytesOf(n));
        placed = n;
    }
}

// Mode 0 writes the binary index behind the data, at offset Length; other modes write the report
// lists instead. ReadIndex reads the same fields in the same order, so both must be changed
// together.
void TConverterWindow::WriteIndex(ConvStream& out, const METAINDEX& index, int mode) {
    if (mode != 0) {
        WriteReportLists(out, index);
        return;
    }
    out.Seek(index.Length);
    for (const char* p = kIndexMark; *p; ++p) PutByte(static_cast<unsigned char>(*p), out);
    for (char c : index.Name) PutByte(static_cast<unsigned char>(c), out);
    PutByte('\n', out);
    for (char c : index.LongName) PutByte(static_cast<unsigned char>(c), out);
    PutByte('\n', out);
    WriteLong(out, index.FileTime);
    WriteWord(out, index.LinesPerPart);
    WriteLong(out, index.MissingCount);
    std::uint32_t g = 0;
    while (g < kMaxGlobalLines) {
        if (!index.IsMissing(g)) {
            // Whole words without a missing line are stepped over at once.
            if (g % 16 == 0 && index.Missing[g / 16] == 0) {
                g += 16;
            } else {
                ++g;
            }
            continue;
        }
        const std::uint32_t first = g;
        while (g < kMaxGlobalLines && index.IsMissing(g)) {
            if (g % 16 == 0 && index.Missing[g / 16] == 0xFFFF) {
                g += 16;
            } else {
                ++g;
            }
        }
        WriteLong(out, first);
        WriteLong(out, g);
    }
    // This value can't be the start of a run, so it ends the list. Length comes last because
    // ReadIndex finds the index through the final four bytes.
    WriteLong(out, 0xFFFFFFFF);
    WriteLong(out, index.Length);
    // An index gets shorter as lines are filled in. Without the cut, remains of a longer one would
    // stay at the end and be read as the offset.
    if (FlushChecked(out)) out.Truncate();
}

// Loads the index from the end of a metafile and returns 0, or 1 if there is none or its values
// can't be used. On a return of 1 the index may be partly filled.
int TConverterWindow::ReadIndex(ConvStream& in, METAINDEX& index) {
    // Reading the runs only adds bits to the map, so it has to start empty.
    index.Missing.fill(0);
    const std::int64_t size = in.Size();
    std::uint32_t offset = 0xFFFFFFFF;
    // A file too short to hold the offset keeps the starting value, which the size test below
    // refuses.
    if (size >= 4 && in.SeekFromEnd(4)) offset = ReadLong(in);
    std::string line;
    if (offset >= size || !in.Seek(offset) || !ReadLine(line, 12, in) || line != kIndexMark) {
        ShowStatus(texts::kNoIndexInfo);
        return 1;
    }
    // Room for a 12-character name and its newline, which is then removed.
    ReadLine(line, 13, in);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    index.Name = line;
    ReadLine(line, 257, in);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    index.LongName = line;
    index.FileTime = ReadLong(in);
    index.LinesPerPart = ReadWord(in);
    index.MissingCount = ReadLong(in);
    for (;;) {
        const std::uint32_t first = ReadLong(in);
        // The end of the file stops the loop too, for an index cut off before its end mark.
        if (first == 0xFFFFFFFF || in.Eof()) break;
        // The limit keeps a damaged run inside the map. A run whose start is not below its end
        // adds nothing.
        const std::uint32_t end = std::min(ReadLong(in), kMaxGlobalLines);
        for (std::uint32_t g = first; g < end; ++g) index.SetMissing(g);
    }
    index.Length = ReadLong(in);
    in.Seek(0);
    // The index names the file a correction replaces and the report it writes: it must
    // be a plain name of this folder, and its numbers a 7PLUS set's.
    const auto plain = PlainFileName(index.Name);
    if (!plain || *plain != index.Name || index.LinesPerPart < 1 ||
        index.LinesPerPart > kMaxLinesPerPart)
        return 1;
    // The count is what the correction counts down to completion; take it from the map
    // itself so a damaged count can never declare lines present that are not.
    index.MissingCount = index.CountMissing();
    return 0;
}

}  // namespace qim
