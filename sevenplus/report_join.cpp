// The join of error reports: the reports of several receivers about one original merged
// into one, so that one set of correction files answers them all.
#include <array>
#include <bitset>

#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {

// Merges error reports pairwise into the first one, which grows with each successful join. With a
// second report given, that one join is all; without it, the names stem.e01 to stem.eff are tried
// in turn and those found are joined. A report found after five or more missing numbers in a row
// is no longer taken: with e03 to e06 missing e07 is still joined, with e03 to e07 missing e08 is
// not. A failed join also ends the search, yet the search itself returns 0. A join walks both
// reports by ascending part number, writes the union to a temporary file and replaces the first
// report at the very end.
int TConverterWindow::JoinErrorReports(std::string_view report, std::optional<std::string> second) {
    if (second) return JoinTwoReports(report, *second);
    const std::string stem = StripExtension(report);
    int misses = 0;
    for (int n = 1; n <= 255; ++n) {
        const std::string candidate = Format("%s.e%02x", stem.c_str(), n);
        if (!platform::FileExists(candidate)) {
            ++misses;
            continue;
        }
        if (misses > 4) break;
        if (JoinTwoReports(report, candidate) != 0) break;
        misses = 0;
    }
    return 0;
}

namespace {

// One of the two reports during a join. A length or stamp of 0 means the report gave none.
// nextPart is the part whose line list comes next in the stream; it starts at 0, below any real
// part, so the first round reads a part number.
struct JoinSide {
    std::string path;
    ConvStream stream;
    std::string name;
    std::string longName;
    std::uint16_t linesPerPart = 0;
    long length = 0;
    std::uint32_t stamp = 0;
    int nextPart = 0;  // -1: no more parts
};

}  // namespace

// Both reports must list their parts in ascending order, because the streams are read forward
// once. The second report is just read; the first is replaced after the merged text is completely
// written.
int TConverterWindow::JoinTwoReports(std::string_view first, std::string_view second) {
    std::array<JoinSide, 2> sides;
    sides[0].path = first;
    sides[1].path = second;
    std::string line;
    for (JoinSide& side : sides) {
        const int crc = CrcReportFile(side.path, "7PLUS error report:", "00\n", 1);
        if (crc == 2 || crc == CNV_INVALID) return CNV_INVALID;
        bool found = false;
        if (side.stream.Open(side.path, ConvStream::Mode::Read, true,
                             static_cast<std::size_t>(BufSize))) {
            while (ReadLine(line, kLineMax, side.stream)) {
                if (line.starts_with("7PLUS error report:")) {
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            ToConsole(Format(texts::kInvalidReportJoinFmt, side.path.c_str()));
            return CNV_INVALID;
        }
        // The marker is 19 characters and a blank follows, so the fields begin at 20. The min
        // keeps substr from throwing on a line that stops right after the marker.
        FieldScanner scan(std::string_view(line).substr(std::min<std::size_t>(20, line.size())));
        std::string lines;
        scan.Word(side.name, 12);
        scan.Word(lines, kLineMax);
        side.linesPerPart = ParseHex(lines);
        const std::size_t afterLines = scan.Position();
        // The long name between slashes is optional. A failed try may have moved the scanner, so
        // it goes back to where the length can still be read.
        if (!(scan.Literal('/') && scan.Until('/', 30, side.longName) && scan.Literal('/'))) {
            side.longName.clear();
            scan.Rewind(afterLines);
        }
        if (!scan.Long(side.length)) side.length = 0;
    }

    JoinSide& a = sides[0];
    JoinSide& b = sides[1];
    // A length is compared just when both reports give one, so a report without it can be joined
    // to one that has it.
    if (a.name != b.name || a.linesPerPart != b.linesPerPart ||
        (a.length != b.length && a.length != 0 && b.length != 0)) {
        ShowAction(texts::kReportsDoNotRelate);
        return CNV_REPORTS_DIFFER;
    }
    // Fills gaps in the first header from the second, so the merged header keeps what either
    // report knew.
    if (a.length == 0) a.length = b.length;
    if (a.longName.empty()) a.longName = b.longName;

    constexpr char kTemporary[] = "7plus.tmp";
    ConvStream out;
    if (!out.Open(kTemporary, ConvStream::Mode::Write, true, static_cast<std::size_t>(BufSize))) {
        ShowAction(texts::kCantWriteNewReport);
        return CNV_ERROR;
    }
    out.Write(Format(" go_text. %s.ERR%s", UpperCopy(StripExtension(a.name)).c_str(), Eol.c_str()));
    out.Write(Format("7PLUS error report: %s %03X", a.name.c_str(), a.linesPerPart));
    if (!a.longName.empty()) out.Write(Format(" /%s/", a.longName.c_str()));
    if (a.length != 0) out.Write(Format(" %ld", a.length));
    out.Write(Eol);

    std::string word;
    // A word that begins with "[" is the time stamp, which ends a report's lists.
    auto takeStamp = [](JoinSide& side, const std::string& text) {
        FieldScanner(text).BracketHex(side.stamp);
        side.nextPart = -1;
    };
    std::bitset<512> flags;
    for (int p = 1; p <= 255; ++p) {
        for (JoinSide& side : sides) {
            // A side is read on when its last part lies behind p. If one report has parts 02 and
            // 05 and the other 02 and 03, both are merged at p = 2; at p = 3 the first reads 05
            // and then waits while the second supplies 03.
            if (side.nextPart < 0 || side.nextPart >= p) continue;
            if (!ReadToken(side.stream, word)) {
                side.nextPart = -1;
            } else if (word[0] == '[') {
                takeStamp(side, word);
            } else {
                side.nextPart = ParseHex(word);
                // The closing "00" parses to 0 and so ends the lists of a report without a time
                // stamp.
                if (side.nextPart == 0) side.nextPart = -1;
            }
        }
        if (a.nextPart < 0 && b.nextPart < 0) break;
        flags.reset();
        for (JoinSide& side : sides) {
            if (side.nextPart != p) continue;
            while (ReadToken(side.stream, word)) {
                if (word[0] == '[') {
                    takeStamp(side, word);
                    break;
                }
                // FFF closes a part's list and is tested before the range check. A line number
                // named by both reports sets the same bit and is written once.
                const std::uint16_t number = ParseHex(word);
                if (number == 0xFFF) break;
                if (number < 512) flags.set(number);
            }
        }
        // Parts that neither report lists, or whose lists are empty, leave no entry in the output.
        if (flags.none()) continue;
        out.Write(Format("%02X", p));
        out.Write(Eol);
        int count = 0;
        for (std::size_t n = 0; n < flags.size(); ++n) {
            if (!flags.test(n)) continue;
            out.Write(Format("%03X", static_cast<unsigned>(n)));
            // Eighteen numbers fill a row. With 20 numbers the FFF follows the last two on the
            // second row; with exactly 18 it stands on a row of its own.
            if (++count % 18 == 0) {
                out.Write(Eol);
            } else {
                out.Write(" ");
            }
        }
        out.Write("FFF");
        out.Write(Eol);
    }
    const std::uint32_t stamp = a.stamp != 0 ? a.stamp : b.stamp;
    if (stamp != 0) out.Write(Format("[%lX]%s", static_cast<unsigned long>(stamp), Eol.c_str()));
    out.Write("00" + Eol + "________" + Eol + " stop_text." + Eol);
    // The result of closing is kept as the verdict on the whole write. The inputs are closed too,
    // since the first one is about to be replaced and some systems refuse that for an open file.
    const bool written = out.Close();
    a.stream.Close();
    b.stream.Close();

    // The stamps stand behind the lists, so they can be compared only once the merge has been read
    // through.
    if (a.stamp != 0 && b.stamp != 0 && a.stamp != b.stamp) {
        // The join is refused; the reports themselves are untouched.
        (void)platform::RemoveFile(kTemporary);
        ShowAction(texts::kStampsDifferent);
        return CNV_REPORTS_DIFFER;
    }
    // The short circuit matters: a temporary file that was not fully written must not take the
    // first report's place.
    if (!written || !ReplaceFile(first, kTemporary, 0)) {
        // The failure is shown; the first report is untouched.
        (void)platform::RemoveFile(kTemporary);
        ShowAction(texts::kCantWriteNewReport);
        return CNV_ERROR;
    }
    // Works on the merged file under its final name. Its result is not used, so the join counts as
    // done from the replacement on.
    CrcReportFile(first, "7P", "00\n", 0);
    ShowAction(Format(texts::kJoinedFmt, std::string(second).c_str(), std::string(first).c_str()));
    return CNV_OK;
}

}  // namespace qim
