// The extractor: 7PLUS parts, error reports, correction files and info texts copied out
// of a mail file into files of their own.
#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {
namespace {

// What the open output holds. None goes with no open output. Part and Text are copied with their
// marker lines, Info without them.
enum class Embedded { None, Part, Text, Info };

// Names the mail may give that are safe to create in the current folder.
bool AcceptableName(std::string_view name) {
    // The leading dot rules out "." and ".." as well as hidden files. Separators are not tested
    // here, so the caller must pass the name through PlainFileName first.
    if (name.empty() || name[0] == '.') return false;
    // Without the cast, a signed char from 0x80 up would be negative and be refused as a control
    // character.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// The converter's own files: NAME.7pl, .pNN, .err, .eNN, .cor and .cNN.
bool IsSevenPlusName(std::string_view name) {
    // The extension keeps its dot, so the numbered forms are four characters long: ".p1f" passes,
    // while ".pas" fails because 's' is no hex digit. Lower-casing first lets hex() test a to f
    // alone.
    const std::string ext = ToLower(ExtensionOf(name));
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (ext == ".7pl" || ext == ".err" || ext == ".cor") return true;
    return ext.size() == 4 && (ext[1] == 'p' || ext[1] == 'e' || ext[1] == 'c') && hex(ext[2]) &&
           hex(ext[3]);
}

}  // namespace

int TConverterWindow::Extract(std::string_view path, std::optional<std::string> filter) {
    if (filter) *filter = ToLower(*filter);
    ShowStatus(texts::kFileExtractor);
    const std::string pathText(path);
    ConvStream in;
    if (!in.Open(path, ConvStream::Mode::Read, false, static_cast<std::size_t>(BufSize))) {
        ToConsole(Format(texts::kCantOpenFmt, pathText.c_str()));
        return CNV_NOT_FOUND;
    }
    ShowAction(Format(texts::kScanningFmt, pathText.c_str()));

    // Each file is written under a temporary name and renamed into place when complete,
    // so a file of the same name as the input (or any other) is replaced only by a whole
    // file, and the input is read to its end whatever it is called.
    ConvStream out;
    std::string target;
    std::string temporary;
    Embedded kind = Embedded::None;
    unsigned long bytes = 0;
    int lines = 0;
    int started = 0;
    std::string line;

    auto closeOutput = [&]() {
        if (!out.IsOpen()) return true;
        const bool ok = out.Close() && RenameOnto(temporary, target);
        // Reported as a write error by the caller; the target was not touched.
        if (!ok) (void)platform::RemoveFile(temporary);
        kind = Embedded::None;
        return ok;
    };
    auto writeLine = [&](std::string_view text) {
        if (!out.Write(text)) return false;
        bytes += text.size();
        if (!text.empty() && text.back() == '\n') ++bytes;  // the CR of CR LF
        ++lines;
        return true;
    };
    auto writeFailed = [&]() {
        if (out.IsOpen()) {
            // The write error is what is shown; the close and the removal can add nothing.
            (void)out.Close();
            (void)platform::RemoveFile(temporary);
        }
        ShowAction(texts::kExtractWriteError);
        EndAtOnce(CNV_EXIT_WRITE_ERROR);
        return CNV_ERROR;
    };

    while (ReadLine(line, kLineMax, in)) {
        const bool blankLost = line.starts_with("go_");
        if (blankLost || line.starts_with(" go_")) {
            const std::string_view rest = std::string_view(line).substr(blankLost ? 3 : 4);
            const bool reportName =
                line.find(".ERR") != std::string::npos || line.find(".COR") != std::string::npos;
            Embedded next = Embedded::None;
            std::string name;
            if (rest.starts_with("7+.")) {
                FieldScanner scan(rest.substr(3));
                long part = 0, parts = 0;
                std::string of, headerName;
                if (scan.Long(part) && scan.Word(of, kLineMax) && scan.Long(parts) &&
                    scan.Word(headerName, kLineMax) && part >= 1 && part <= kMaxParts) {
                    const auto plain = PlainFileName(headerName);
                    if (plain) {
                        std::string base = StripExtension(*plain).substr(0, 8);
                        base += line.find("of 001") != std::string::npos ? std::string(".7PL")
                                                                         : Format(".P%02lx", part);
                        name = ToLower(base);
                        next = Embedded::Part;
                    }
                }
            } else if (rest.starts_with("text.") && reportName) {
                FieldScanner scan(rest.substr(5));
                if (scan.Word(name, 12)) next = Embedded::Text;
            } else if (rest.starts_with("info.")) {
                FieldScanner scan(rest.substr(5));
                if (scan.Word(name, 12)) next = Embedded::Info;
            }
            if (next != Embedded::None) {
                if (out.IsOpen()) {
                    if (!closeOutput()) return writeFailed();
                    ShowAction(Format(texts::kExtractCountsFmt, bytes, lines));
                }
                kind = Embedded::None;
                const auto plain = PlainFileName(name);
                name = plain ? ToLower(*plain) : std::string();
                if (!AcceptableName(name)) continue;
                if (filter && name.find(*filter) == std::string::npos) {
                    ShowAction(Format(texts::kExtractSkippedFmt, name.c_str()));
                    continue;
                }
                if (reportName && platform::FileExists(name)) {
                    const std::string stem = StripExtension(name);
                    const char letter = line.find(".ERR") != std::string::npos ? 'e' : 'c';
                    std::string numbered;
                    for (int n = 1; n <= 255 && numbered.empty(); ++n) {
                        const std::string candidate = Format("%s.%c%02x", stem.c_str(), letter, n);
                        if (!platform::FileExists(candidate)) numbered = candidate;
                    }
                    if (numbered.empty()) continue;
                    name = numbered;
                }
                // -Y stands for the converter's own files; any other file the mail names
                // is left alone rather than overwritten unasked.
                if (AssumeYes && !IsSevenPlusName(name) && platform::FileExists(name)) {
                    ToConsole(Format(texts::kExtractKeptFmt, name.c_str()));
                    continue;
                }
                const int answer = ConfirmOverwrite(name);
                if (answer == kOverwriteDeclined) return CNV_ERROR;
                if (answer == 1) ToConsole(texts::kExtractTableHeader);
                ShowAction(Format(texts::kExtractNameFmt, name.c_str()));
                target = name;
                temporary = TemporaryName(name);
                if (!out.Open(temporary, ConvStream::Mode::Write, true,
                              static_cast<std::size_t>(BufSize)))
                    continue;
                ++started;
                kind = next;
                bytes = 0;
                lines = 0;
                if (kind == Embedded::Info) continue;
                if (blankLost) line.insert(line.begin(), ' ');
                if (!writeLine(line)) return writeFailed();
                continue;
            }
        }
        if (!out.IsOpen()) continue;
        const bool stop = line.starts_with(" stop_");
        if (!(stop && kind == Embedded::Info) && !writeLine(line)) return writeFailed();
        if (stop) {
            if (!closeOutput()) return writeFailed();
            ToConsole(Format(texts::kExtractCountsFmt, bytes, lines));
        }
    }
    in.Close();
    if (out.IsOpen() && !closeOutput()) return writeFailed();
    if (started > 0) {
        ShowAction(texts::kAllDone);
    } else {
        ShowAction(Format(texts::kNoFilesFoundFmt, filter ? texts::kMatchingWord : ""));
    }
    return CNV_OK;
}

}  // namespace qim
