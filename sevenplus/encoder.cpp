// The encoder: a file cut into 7PLUS part files, with the texts around every part.
#include <algorithm>
#include <cstring>

#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {
namespace {

// CompileCorrection may return before this list is written, but a leftover list is already removed
// by then when WriteFileList is set.
constexpr char kFileList[] = "7plus.fls";

// For a >= 0 and b > 0, without the overflow of a + b - 1.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return a / b + (a % b != 0 ? 1 : 0);
}

// Block size in bytes from the block value of the command line.
struct PartPlan {
    // A full part's size; the last part may be shorter.
    std::int64_t block = 0;
    int linesPerPart = 0;
    std::int64_t parts = 0;
    // Set when kMaxBlock overrode the wanted size, so there can be more parts than were asked for;
    // Encode reports it and goes on.
    bool limited = false;
};

// Expects a length above zero, which Encode checks first. A block value above 50000 is a number of
// parts, not bytes: for a file of 1000 lines, 50003 gives CeilDiv(1000, 3) = 334 lines a part, so
// 3 parts, the last with 332 lines. This holds as long as kMaxBlock does not cut the block.
PartPlan PlanParts(std::int64_t length, std::int32_t blockValue) {
    PartPlan plan;
    std::int64_t b = blockValue;
    const std::int64_t lines = CeilDiv(length, kLineBytes);
    if (b > 50000) b = CeilDiv(lines, b - 50000) * kLineBytes;
    // Zero means the whole file in one part. A block longer than the file ends up the same, as
    // with 50001, where rounding up to whole lines can pass the file's length.
    if (b == 0 || b > length) b = length;
    if (b > kMaxBlock) {
        b = kMaxBlock;
        plan.limited = true;
    }
    // A block below one line (from -SB with a small value, or a negative -S) would make
    // parts of nothing: one line a part is the least.
    if (b < kLineBytes) b = kLineBytes;
    plan.block = b;
    plan.linesPerPart = static_cast<int>(CeilDiv(b, kLineBytes));
    plan.parts = CeilDiv(length, b);
    return plan;
}

}  // namespace

// Writes all parts, or just partNumber when it is not zero, each as top text, header, data lines,
// footer, bottom text and the optional EndLine. Input, length and part count are checked before
// the first part is opened. A later failure or a declined overwrite ends the run at once and
// leaves the parts already finished on disk.
int TConverterWindow::Encode(std::string_view path, std::int32_t block,
                             std::optional<std::string> second, std::int16_t partNumber,
                             std::optional<std::string> topBottom) {
    host_.ShowMainFile(path);
    // The list is written anew when the parts are, and the lister clears an old one before
    // it starts a run: one that stays here is never taken for this run's.
    if (WriteFileList && platform::FileExists(kFileList)) (void)platform::RemoveFile(kFileList);

    const PathParts parts = SplitPath(path);
    // The extension still carries its dot here. An error report is not cut into parts but goes to
    // CompileCorrection, whose result becomes this method's.
    if (parts.ext.size() >= 4 && StartsIgnoringCase(parts.ext, ".err"))
        return CompileCorrection(path, block, second);

    const std::string pathText(path);
    ConvStream in;
    if (!in.Open(path, ConvStream::Mode::Read, false, static_cast<std::size_t>(BufSize))) {
        ShowStatus(Format(
            platform::IsSpecialFile(path) ? texts::kNoFileBreakFmt : texts::kNotFoundBreakFmt,
            pathText.c_str()));
        return CNV_NOT_FOUND;
    }
    std::string top, bottom;
    // The result is not needed: when the file cannot be read both texts stay empty, and
    // WriteTopBottom writes nothing for an empty text.
    if (topBottom) ReadTopBottom(*topBottom, top, bottom);
    const std::uint32_t fileTime = GetFileStamp(in);
    const std::int64_t length = in.Size();
    if (length <= 0) {
        ShowStatus(Format(texts::kEmptyInputFmt, pathText.c_str()));
        return CNV_ERROR;
    }

    const PartPlan plan = PlanParts(length, block);
    if (plan.limited) ShowStatus(texts::kBlocksizeLimited);
    // Has to come before the cast to int below, and keeps the part number within what the names
    // and the header fields are laid out for.
    if (plan.parts > kMaxParts) {
        ShowStatus(texts::kTooManyPartsEncode);
        return CNV_TOO_MANY_PARTS;
    }
    const int partCount = static_cast<int>(plan.parts);

    Name = parts.name.substr(0, 8);
    // Four characters because the dot counts here; after cleaning three are kept, and headerName
    // puts in a dot of its own. Name and extension so take at most 8 + 1 + 3 = 12 characters, the
    // width of the name field in the header.
    Ext = parts.ext.substr(0, 4);
    CleanFileName(Name);
    CleanFileName(Ext);
    Name = Name.substr(0, 8);
    Ext = Ext.substr(0, 3);
    // A copy is needed because WriteTopBottom sets Name to lower case: file names built from Name
    // would change their case after the first part with a top or bottom text.
    const std::string baseName = Name;
    const std::string headerName = UpperCopy(Ext.empty() ? Name : Name + "." + Ext);
    ShowStatus(texts::kEncodeMode);

    int first = 1;
    int last = partCount;
    if (partNumber != 0) {
        if (partNumber > partCount || partNumber < 0) {
            ShowStatus(Format(texts::kPartOutOfRangeFmt, partNumber, partCount));
            return CNV_ERROR;
        }
        first = last = partNumber;
        // Parts count from 1. With 334 lines a part, part 3 starts behind 2 * 334 = 668 lines.
        in.Seek(static_cast<std::int64_t>(partNumber - 1) * plan.linesPerPart * kLineBytes);
    }

    // Counted from the start of the file, also after a seek, because the loop below compares it
    // with the whole length.
    std::int64_t position = in.Tell();
    for (int i = first; i <= last; ++i) {
        std::string fileName;
        if (partCount == 1) {
            fileName = baseName + ".7pl";
            ShowAction(Format(texts::kWritingOneFmt, fileName.c_str()));
        } else {
            // The part number is in hex: part 10 becomes ".p0a".
            fileName = Format("%s.p%02x", baseName.c_str(), i);
            ShowAction(Format(texts::kWritingPartFmt, fileName.c_str(), i, partCount));
        }
        host_.Redraw();
        // Opening the input for writing would cut it while it is still being read.
        if (platform::IsSameFile(in.Descriptor(), fileName)) {
            ShowAction(texts::kWriteErrorBreak);
            return CNV_ERROR;
        }
        if (ConfirmOverwrite(fileName) == kOverwriteDeclined) return CNV_ERROR;
        ConvStream out;
        if (!out.Open(fileName, ConvStream::Mode::Write, true, static_cast<std::size_t>(BufSize))) {
            ShowAction(texts::kWriteErrorBreak);
            return CNV_ERROR;
        }

        std::int64_t partBytes = plan.block;
        if (partCount > 1 && i == partCount) {
            // The last part takes what is left over; a remainder of 0 means that it is a full one.
            // Rounding up to whole lines keeps the line count in the header equal to the lines
            // written.
            partBytes = length % plan.block;
            if (partBytes == 0) partBytes = plan.block;
            partBytes = CeilDiv(partBytes, kLineBytes) * kLineBytes;
        }

        WriteTopBottom(out, top, headerName, i, partCount);

        // The line field is the number of this part's lines times 64, in hex: 334 lines give 5380,
        // a last part of 332 lines gives 5300. The field after it stays at the full part's count,
        // 14E, in the last part too.
        const std::string header =
            MakeHeaderLine(i, partCount, headerName, static_cast<long>(length),
                           static_cast<unsigned>(CeilDiv(partBytes, kLineBytes) * 64),
                           static_cast<unsigned>(plan.linesPerPart));
        out.Write(header);
        out.Write(Eol);

        std::uint8_t bytes[kLineBytes];
        char line[kLineChars];
        // Line numbers start again at 0 in each part.
        unsigned lineNumber = 0;
        // A single part runs to the end of the input; with several, partBytes ends each part and
        // position carries on into the next.
        for (std::int64_t taken = 0; position < length && (partCount == 1 || taken < partBytes);
             taken += kLineBytes) {
            const std::size_t got = in.Read(bytes, kLineBytes);
            // The last line is filled up with zeros, as a data line always encodes kLineBytes
            // bytes. The header carries the true length.
            if (got < kLineBytes) std::memset(bytes + got, 0, kLineBytes - got);
            position += kLineBytes;
            EncodeDataLine(bytes, lineNumber++, line);
            out.Write(std::string_view(line, kLineChars));
            out.Write(Eol);
        }

        const std::string footer = MakeFooterLine(UpperCopy(fileName), partCount, fileTime);
        out.Write(footer);
        out.Write(Eol);

        WriteTopBottom(out, bottom, headerName, i, partCount);
        if (EndLine) {
            out.Write(*EndLine);
            out.Write(Eol);
        }
        if (!out.Close()) {
            ShowAction(texts::kWriteErrorBreak);
            return CNV_ERROR;
        }
    }

    ShowAction(texts::kEncodingSuccessful);
    if (WriteFileList) {
        ConvStream list;
        // Comes last, so a list exists only after a run whose parts were all written. It gives the
        // count of the whole file even if one part was asked for. CNV_NO_FILE_LIST means that the
        // parts themselves are there.
        if (!list.Open(kFileList, ConvStream::Mode::Write, true, 256)) return CNV_NO_FILE_LIST;
        list.Write(Format("%d %s\n", partCount, UpperCopy(baseName).c_str()));
        if (!list.Close()) return CNV_NO_FILE_LIST;
    }
    return CNV_OK;
}

// The formatted text fills 62 columns as long as the fields keep their widths. The order of the
// last steps matters: the LineCrc covers positions 0 to 66, so everything else must be in place
// before AddLineCrc.
std::string TConverterWindow::MakeHeaderLine(int part, int parts, std::string_view headerName,
                                             long length, unsigned lineField,
                                             unsigned linesPerPart) const {
    const std::string name(headerName);
    std::string line = Format(" go_7+. %03d of %03d %-12s %07ld %04X %03X (7PLUS v2.0) ", part,
                              parts, name.c_str(), length, lineField, linesPerPart);
    line += "\xB0\xB1\xB2";
    line += HeaderFlag;
    HeaderCheckChar(line, 1);
    AddLineCrc(line);
    return line;
}

std::string TConverterWindow::MakeFooterLine(std::string_view upperFileName, int parts,
                                             std::uint32_t stamp) const {
    const std::string file(upperFileName);
    const std::string text =
        parts > 1 ? Format(" stop_7+. (%s/%02X) [%lX]", file.c_str(), parts,
                           static_cast<unsigned long>(stamp))
                  : Format(" stop_7+. (%s) [%lX]", file.c_str(), static_cast<unsigned long>(stamp));
    // Cut or padded to 62 columns, so that the characters behind it stand where they do in a
    // header.
    std::string line(62, ' ');
    line.replace(0, std::min<std::size_t>(text.size(), 62), text, 0, 62);
    line.resize(62, ' ');
    line += "\xB0\xB1\xB2";
    line += HeaderFlag;
    HeaderCheckChar(line, 1);
    AddLineCrc(line);
    return line;
}

// The sections are expected in this order, top before bottom. A missing marker is no error: its
// text stays empty and the result is still 0.
int TConverterWindow::ReadTopBottom(std::string_view path, std::string& top, std::string& bottom) {
    top.clear();
    bottom.clear();
    ConvStream in;
    if (!in.Open(path, ConvStream::Mode::Read, true, static_cast<std::size_t>(BufSize))) {
        ToConsole(Format(texts::kCantOpenFmt, std::string(path).c_str()));
        return CNV_NOT_FOUND;
    }
    // A section runs up to the next "@" at the start of a line; its very first
    // character never ends it. At most 255 characters are kept, the last a line end.
    auto readSection = [&](std::string& text) {
        int previous = 0;
        for (;;) {
            const int c = in.Get();
            if (c < 0) break;
            if (c == '@' && previous == '\n') {
                // The "@" goes back so that the ReadLine after this section sees the whole marker
                // line.
                in.Unget();
                break;
            }
            previous = c;
            if (c == '\r') continue;
            // Characters beyond the limit are still read, and dropped, so that the input reaches
            // the next marker.
            if (text.size() < 255) text.push_back(static_cast<char>(c));
        }
        if (!text.empty()) text.back() = '\n';
    };
    std::string line;
    if (ReadLine(line, kLineMax, in) && SameIgnoringCase(line, "@@TOP\n")) readSection(top);
    if (ReadLine(line, kLineMax, in) && SameIgnoringCase(line, "@@BOTTOM\n")) readSection(bottom);
    return 0;
}

// Expands the "%" codes for one part; capital letters give upper case names and hex numbers, small
// ones lower case names and, for p and q, decimal numbers. Unless the text is empty, it also
// overwrites the members Name and Ext.
int TConverterWindow::WriteTopBottom(ConvStream& out, std::string_view text,
                                     std::string_view headerName, int part, int parts) {
    if (text.empty()) return 0;
    const std::size_t dot = headerName.rfind('.');
    const std::string upperName(headerName.substr(0, dot));
    // Keeps its dot, so that name and extension can simply be joined; empty when the name has no
    // dot.
    const std::string upperExt(dot == std::string_view::npos ? "" : headerName.substr(dot));
    const std::string lowerName = ToLower(upperName);
    const std::string lowerExt = ToLower(upperExt);
    Name = lowerName;
    Ext = lowerExt;

    auto plain = [&](char c) {
        if (c == '\n') {
            for (char e : Eol) PutByte(static_cast<unsigned char>(e), out);
        } else {
            PutByte(static_cast<unsigned char>(c), out);
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain(text[i]);
            continue;
        }
        if (++i >= text.size()) break;  // a "%" at the very end writes nothing
        std::string expansion;
        switch (text[i]) {
            case 'N':
                expansion = Format("%s.P%02X", upperName.c_str(), part);
                break;
            case 'O':
                expansion = upperName + upperExt;
                break;
            case 'P':
                expansion = Format("%02X", part);
                break;
            case 'Q':
                expansion = Format("%02X", parts);
                break;
            case 'n':
                expansion = Format("%s.p%02x", lowerName.c_str(), part);
                break;
            case 'o':
                expansion = lowerName + lowerExt;
                break;
            case 'p':
                expansion = Format("%d", part);
                break;
            case 'q':
                expansion = Format("%d", parts);
                break;
            case '%':
                expansion = "%";
                break;
            default:
                // An unknown code is written as it stands, "%" included.
                expansion = Format("%%%c", text[i]);
                break;
        }
        for (char c : expansion) PutByte(static_cast<unsigned char>(c), out);
        // The character behind a code is always plain, even a "%".
        if (++i < text.size()) plain(text[i]);
    }
    return 0;
}

}  // namespace qim
