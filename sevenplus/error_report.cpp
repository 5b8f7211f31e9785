// Error reports: NAME.err, the list of the lines a receiver still lacks.
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {

void TConverterWindow::WriteReportLists(ConvStream& out, const METAINDEX& index) {
    const std::uint32_t lpp = index.LinesPerPart ? index.LinesPerPart : 1;
    int count = 0;
    std::uint32_t previousPart = 0;
    for (std::uint32_t g = 0; g < kMaxGlobalLines; ++g) {
        if (index.Missing[g / 16] == 0) {
            // Goes to the last line of this empty word, and the loop's own step then enters the
            // next: 16 becomes 31, then 32.
            g += 15 - g % 16;
            continue;
        }
        if (!index.IsMissing(g)) continue;
        const std::uint32_t part = g / lpp + 1;
        if (part != previousPart) {
            if (previousPart != 0) {
                out.Write("FFF");
                out.Write(Eol);
                count = 0;
            }
            out.Write(Format("%02X", part));
            out.Write(Eol);
            previousPart = part;
        }
        out.Write(Format("%03X", g % lpp));
        if (++count % 18 == 0) {
            out.Write(Eol);
            count = 0;
        } else {
            out.Write(" ");
        }
    }
    out.Write("FFF");
    out.Write(Eol);
}

int TConverterWindow::WriteErrorReport(METAINDEX& index, int reportOnly,
                                       std::string_view metafile) {
    const std::string base = StripExtension(index.Name);
    if (!reportOnly) {
        // Decode passes the name because its metafile is named after the part files, which may
        // differ from the name in the header.
        const std::string metaPath = metafile.empty() ? base + ".7mf" : std::string(metafile);
        ConvStream meta;
        // Update keeps the decoded data in front of the index; Write would cut it.
        if (meta.Open(metaPath, ConvStream::Mode::Update, false,
                      static_cast<std::size_t>(BufSize))) {
            WriteIndex(meta, index, 0);
            meta.Close();
        }
    }

    const std::string reportPath = base + ".err";
    ConvStream out;
    if (out.Open(reportPath, ConvStream::Mode::Write, true, static_cast<std::size_t>(BufSize))) {
        const std::string upperName = UpperCopy(index.Name);
        out.Write(Format(" go_text. %s%s", UpperCopy(reportPath).c_str(), Eol.c_str()));
        out.Write(Format("7PLUS error report: %s %03X", upperName.c_str(), index.LinesPerPart));
        if (index.LongName != index.Name) out.Write(Format(" /%s/", index.LongName.c_str()));
        out.Write(Format(" %ld%s", static_cast<long>(index.Length), Eol.c_str()));
        WriteIndex(out, index, 1);
        out.Write(Format("[%lX]%s00%s", static_cast<unsigned long>(index.FileTime), Eol.c_str(),
                         Eol.c_str()));
        out.Write(Format("________%s stop_text.%s", Eol.c_str(), Eol.c_str()));
        if (EndLine) out.Write(*EndLine + Eol);
        out.Close();
    }
    // Runs after the report is closed, since it works on the file by its path.
    return CrcReportFile(reportPath, "7P", "00\n", 0);
}

int TConverterWindow::RecreateErrorReport(std::string_view path) {
    ShowStatus(texts::kRecreating);
    const std::string pathText(path);
    ConvStream in;
    if (!in.Open(path, ConvStream::Mode::Read, false, static_cast<std::size_t>(BufSize))) {
        ToConsole(Format(texts::kCantOpenFmt, pathText.c_str()));
        return CNV_NOT_FOUND;
    }
    METAINDEX index;
    if (ReadIndex(in, index) != 0) {
        ShowAction(texts::kInvalidIndexInfo);
        return CNV_INVALID;
    }
    // The index is in memory by now, so the report needs nothing more from this file.
    in.Close();
    WriteErrorReport(index, 1);
    ShowAction(Format(texts::kRecreatedFmt, pathText.c_str()));
    return CNV_OK;
}

}  // namespace qim
