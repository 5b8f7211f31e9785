// The converter's front end without its widgets: the choices of the file, Encode and
// Decode dialogs, the command line built from them, the About box's time-out, and the
// order of a program run (About box, then the run at once or the dialogs, the completion
// broadcast, the end). This is the window side of TConverterWindow; the engine side is
// converter_window.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sevenplus/converter_host.h"
#include "sevenplus/converter_run.h"

namespace qim {

// Dialog results and control ids of the front end's dialogs.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDHELP = 998;
inline constexpr int IDC_SELECT_FRAME = 101;
inline constexpr int IDC_SELECT_TEXT = 1100;
inline constexpr int IDC_SELECT_BROWSE = 200;
inline constexpr int IDC_SELECT_ACTION = 104;
inline constexpr int IDC_SELECT_ENCODE = 105;
inline constexpr int IDC_SELECT_DECODE = 106;
inline constexpr int IDC_SELECT_CORRECT = 107;
inline constexpr int IDC_OPT_DEFAULTS = 104;
inline constexpr int IDC_SPLIT_LINES = 199;
inline constexpr int IDC_SPLIT_PARTS = 201;
inline constexpr int IDC_SPLIT_BYTES = 202;
inline constexpr int IDC_SPLIT_COUNT = 203;
inline constexpr int IDC_OPT_KILL = 205;
inline constexpr int IDC_OPT_USE_CR = 206;
inline constexpr int IDC_OPT_END_EX = 207;
inline constexpr int IDC_OPT_ASSUME_YES = 208;
inline constexpr int IDC_OPT_FILE_LIST = 209;
inline constexpr int IDC_OPT_EXTRACT = 210;
inline constexpr int IDC_OPT_FILTER = 211;
inline constexpr int IDC_PROCESS_FILE = 100;
inline constexpr int IDC_PROCESS_STATUS = 101;
inline constexpr int IDC_PROCESS_ACTION = 103;

inline constexpr std::size_t kMaxFilter = 48;
inline constexpr int kAboutSeconds = 15;

// What the three dialogs chose.
struct CONVOPTIONS {
    std::string FileName;
    int SplitLines = 0;
    int SplitParts = 0;
    int SplitBytes = 0;
    int SplitCount = 0;
    int Kill = 0;
    int UseCR = 0;
    int EndWithEx = 0;
    int AssumeYes = 0;
    int FileList = 0;
    int Extract = 0;
    std::string Filter;

    // Every flag and the filter cleared; the file name and the count stay.
    void ClearFlags();
};

// The action the file dialog checks for a chosen file, by the extension of its file
// part: IDC_SELECT_DECODE, IDC_SELECT_CORRECT or IDC_SELECT_ENCODE.
int ActionForFile(std::string_view path);

// The first part of the 7PLUS set a part file belongs to: the path without its
// extension, plus ".p01" (the decoder falls back to ".7pl" itself).
std::string FirstPartOf(std::string_view path);

// True when the file dialog's OK must be refused: an action is chosen and no file.
bool NeedsChosenFile(const CONVOPTIONS& options, int action);

// The Decode dialog's filter text: at most 48 characters; empty or beginning with a
// blank counts as none.
std::string DecodeFilter(std::string_view text);

// The command line for the Encode or Decode dialog's result, as an argument vector (the
// file name one word, whatever it holds): IDOK with the options, IDC_OPT_DEFAULTS with
// the file name alone; nothing for any other result.
std::optional<std::vector<std::string>> BuildCommandLine(const CONVOPTIONS& options, int result);

// Whether the program shows its windows: there is a display and Qt is not told to draw
// off screen. Arguments are the environment values, null when unset.
bool ShowsWindows(const char* display, const char* waylandDisplay, const char* qpaPlatform);

// The seconds clock the About box's time-out reads.
class SecondsClock {
  public:
    virtual ~SecondsClock() = default;
    virtual std::int32_t GetSeconds() const = 0;
};

// What the front end needs of its windows. The dialogs are opened and answer later,
// through the front end's *Done calls; a run is started and answers through RunDone.
class ConverterFrontHost {
  public:
    virtual ~ConverterFrontHost() = default;
    virtual void ShowAboutBox() = 0;
    virtual void CloseAboutBox() = 0;
    virtual void OpenSelectFile(CONVOPTIONS& options) = 0;
    virtual void OpenEncode(CONVOPTIONS& options) = 0;
    virtual void OpenDecode(CONVOPTIONS& options) = 0;
    // Shows the process dialog and runs the engine on the command line.
    virtual void StartRun(const std::vector<std::string>& commandLine) = 0;
    // The front end's warning box ("WARNING", the stop icon); returns once it is closed.
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void EndProgram(int exitCode) = 0;
};

class ConverterFront {
  public:
    ConverterFront(ConverterFrontHost& host, CompletionNotice& notice, const SecondsClock& clock,
                   std::vector<std::string> commandLine);

    // The About box, then the run of the command line or, without one, the file dialog.
    void SetupWindow();
    void ShowAbout(int seconds);
    // Closes the About box once its time is up; called whenever the program is idle.
    void CheckAboutTimeout();
    // The About box's OK.
    void AboutClosed() { AboutShown = 0; }
    void WMConvProcess();
    void WMConvSelect();

    // The file dialog ended with `result`.
    void SelectFileDone(int result);
    // The Encode or Decode dialog ended with `result`.
    void EncodeDone(int result);
    void DecodeDone(int result);
    // The run is over: the broadcast, a failure's report in the warning box, the end.
    void RunDone(const RunOutcome& outcome);

    std::vector<std::string> CmdLine;
    CONVOPTIONS Options;
    int AboutShown = 0;
    std::int32_t AboutDeadline = 0;

  private:
    void RunBuilt(std::optional<std::vector<std::string>> commandLine);

    ConverterFrontHost& host_;
    CompletionNotice& notice_;
    const SecondsClock& clock_;
    bool running_ = false;
};

}  // namespace qim
