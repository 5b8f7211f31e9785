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
    if (SameIgnoringCase(ext, ".7pl") || StartsIgnoringCase(ext, ".p")) return IDC_SELECT_DECODE;
    if (SameIgnoringCase(ext, ".err") || SameIgnoringCase(ext, ".cor")) return IDC_SELECT_CORRECT;
    return IDC_SELECT_ENCODE;
}

std::string FirstPartOf(std::string_view path) {
    return StripExtension(path) + ".p01";
}

std::string DecodeFilter(std::string_view text) {
    text = text.substr(0, kMaxFilter);
    if (text.empty() || text.front() == ' ') return {};
    return std::string(text);
}

std::optional<std::string> BuildCommandLine(const CONVOPTIONS& options, int result) {
    if (result == IDC_OPT_DEFAULTS) return options.FileName;
    if (result != IDOK) return std::nullopt;
    std::string line = options.FileName;
    if (options.SplitLines) line += Format(" -S %d", options.SplitCount);
    if (options.SplitParts) line += Format(" -SP %d", options.SplitCount);
    if (options.SplitBytes) line += Format(" -SB %d", options.SplitCount);
    if (options.Kill) line += " -K";
    if (options.UseCR) line += " -P";
    if (options.EndWithEx) line += " -T //EX";
    if (options.AssumeYes) line += " -Y";
    if (options.FileList) line += " -#";
    if (options.Extract) line += " -x";
    if (!options.Filter.empty()) line += " " + options.Filter;
    return line;
}

bool ShowsWindows(const char* display, const char* waylandDisplay, const char* qpaPlatform) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    if (set(qpaPlatform) && std::strncmp(qpaPlatform, "offscreen", 9) == 0) return false;
    return set(display) || set(waylandDisplay);
}

ConverterFront::ConverterFront(ConverterFrontHost& host, CompletionNotice& notice,
                               const SecondsClock& clock, std::string commandLine)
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
    if (AboutShown && AboutDeadline != 0 && now > AboutDeadline) {
        AboutShown = 0;
        host_.CloseAboutBox();
    }
}

void ConverterFront::WMConvProcess() {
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
            RunBuilt(Options.FileName);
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
    if (setWanted && !Options.FileName.empty()) Options.FileName = FirstPartOf(Options.FileName);
    RunBuilt(BuildCommandLine(Options, result));
}

void ConverterFront::RunBuilt(std::optional<std::string> commandLine) {
    if (!commandLine) {
        host_.EndProgram(0);
        return;
    }
    CmdLine = std::move(*commandLine);
    WMConvProcess();
}

void ConverterFront::RunDone(int exitCode) {
    if (!running_) return;
    running_ = false;
    notice_.PostDone();
    host_.EndProgram(exitCode);
}

}  // namespace qim
