/*
 * Leads one converter run from window start to program end, with the host doing the dialogs and
 * the work. SetupWindow runs a given command line at once; without one the user picks a file and
 * an action, the Done methods of the dialogs turn `Options` and the result into a command line,
 * and RunBuilt starts it. RunDone then ends the program. `Options`, `CmdLine` and `running_` carry
 * the state between these calls, and a cancelled dialog ends the program with code 0.
 */
#include "sevenplus/converter_front.h"

#include <cstring>

#include "sevenplus/conv_file.h"

namespace qim {

void CONVOPTIONS::ClearFlags() {
    SplitLines = SplitParts = SplitBytes = 0;
    Kill = UseCR = EndWithEx = AssumeYes = FileList = Extract = 0;
    Filter.clear();
}

int ActionForFile(std::string_view path) {
    const std::string ext = ExtensionOf(path);
    // The second test is by prefix, so ".p01" and ".P1F" mean decoding; a path without an
    // extension falls through to encoding.
    if (SameIgnoringCase(ext, ".7pl") || StartsIgnoringCase(ext, ".p")) return IDC_SELECT_DECODE;
    if (SameIgnoringCase(ext, ".err") || SameIgnoringCase(ext, ".cor")) return IDC_SELECT_CORRECT;
    return IDC_SELECT_ENCODE;
}

std::string FirstPartOf(std::string_view path) {
    return StripExtension(path) + ".p01";
}

bool NeedsChosenFile(const CONVOPTIONS& options, int action) {
    const bool chosen =
        action == IDC_SELECT_ENCODE || action == IDC_SELECT_DECODE || action == IDC_SELECT_CORRECT;
    return chosen && options.FileName.empty();
}

std::string DecodeFilter(std::string_view text) {
    text = text.substr(0, kMaxFilter);
    // A blank in front means no filter at all; blanks further in are kept.
    if (text.empty() || text.front() == ' ') return {};
    return std::string(text);
}

// The file name comes first and the filter last. "a.zip" with SplitParts, a SplitCount of 5 and
// AssumeYes gives "a.zip", "-SP", "5", "-Y", the count being a word of its own.
std::optional<std::vector<std::string>> BuildCommandLine(const CONVOPTIONS& options, int result) {
    if (result == IDC_OPT_DEFAULTS) return std::vector<std::string>{options.FileName};
    if (result != IDOK) return std::nullopt;
    std::vector<std::string> line{options.FileName};
    const auto split = [&](const char* option) {
        line.emplace_back(option);
        line.push_back(Format("%d", options.SplitCount));
    };
    if (options.SplitLines) split("-S");
    if (options.SplitParts) split("-SP");
    if (options.SplitBytes) split("-SB");
    if (options.Kill) line.emplace_back("-K");
    if (options.UseCR) line.emplace_back("-P");
    if (options.EndWithEx) line.insert(line.end(), {"-T", "//EX"});
    if (options.AssumeYes) line.emplace_back("-Y");
    if (options.FileList) line.emplace_back("-#");
    if (options.Extract) line.emplace_back("-x");
    if (!options.Filter.empty()) line.push_back(options.Filter);
    return line;
}

bool ShowsWindows(const char* display, const char* waylandDisplay, const char* qpaPlatform) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    // Nine characters are compared, so a value with options after "offscreen" matches too; it wins
    // over a display that is set.
    if (set(qpaPlatform) && std::strncmp(qpaPlatform, "offscreen", 9) == 0) return false;
    return set(display) || set(waylandDisplay);
}

ConverterFront::ConverterFront(ConverterFrontHost& host, CompletionNotice& notice,
                               const SecondsClock& clock, std::vector<std::string> commandLine)
    : CmdLine(std::move(commandLine)), host_(host), notice_(notice), clock_(clock) {}

void ConverterFront::SetupWindow() {
    ShowAbout(kAboutSeconds);
    if (!CmdLine.empty()) {
        WMConvProcess();
    } else {
        WMConvSelect();
    }
}

void ConverterFront::ShowAbout(int seconds) {
    AboutShown = 1;
    host_.ShowAboutBox();
    AboutDeadline = clock_.GetSeconds() + seconds;
}

void ConverterFront::CheckAboutTimeout() {
    const std::int32_t now = clock_.GetSeconds();
    // The comparison is strict: shown at 100 for 3 seconds, the box closes at 104. A deadline of 0
    // leaves it open.
    if (AboutShown && AboutDeadline != 0 && now > AboutDeadline) {
        AboutShown = 0;
        host_.CloseAboutBox();
    }
}

void ConverterFront::WMConvProcess() {
    // Set before the host starts, so a RunDone that comes back during StartRun is not ignored.
    running_ = true;
    host_.StartRun(CmdLine);
}

void ConverterFront::WMConvSelect() {
    host_.OpenSelectFile(Options);
}

void ConverterFront::SelectFileDone(int result) {
    switch (result) {
        case IDC_SELECT_ENCODE:
            host_.OpenEncode(Options);
            return;
        case IDC_SELECT_DECODE:
            host_.OpenDecode(Options);
            return;
        case IDC_SELECT_CORRECT:
            // A correction file is applied, an error report compiled into correction
            // files: the dispatch knows each by its extension.
            RunBuilt(std::vector<std::string>{Options.FileName});
            return;
        default:
            host_.EndProgram(0);
    }
}

void ConverterFront::EncodeDone(int result) {
    RunBuilt(BuildCommandLine(Options, result));
}

void ConverterFront::DecodeDone(int result) {
    // The dispatch decodes a set only from its first part; any other part would be
    // encoded over the parts received.
    const bool setWanted = (result == IDOK && !Options.Extract) || result == IDC_OPT_DEFAULTS;
    // "DATA.P05" becomes "DATA.p01" here, while extracting keeps the part that was chosen. The
    // change must precede BuildCommandLine, which copies the name.
    if (setWanted && !Options.FileName.empty()) Options.FileName = FirstPartOf(Options.FileName);
    RunBuilt(BuildCommandLine(Options, result));
}

void ConverterFront::RunBuilt(std::optional<std::vector<std::string>> commandLine) {
    if (!commandLine) {
        host_.EndProgram(0);
        return;
    }
    CmdLine = std::move(*commandLine);
    WMConvProcess();
}

void ConverterFront::RunDone(const RunOutcome& outcome) {
    // A second report, or one without a run, does nothing, so the notice and the end come once per
    // run.
    if (!running_) return;
    running_ = false;
    notice_.PostDone();
    // The process dialog stays behind the box, so what the run said can be read.
    if (!outcome.failure.empty()) host_.ShowWarning(outcome.failure);
    host_.EndProgram(outcome.exitCode);
}

}  // namespace qim
