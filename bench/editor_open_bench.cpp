// QIMEDIT on big files: opening and showing a 10 MB file, typing into its middle and saving
// it, for random bytes, for text from this machine with CR LF line ends and for the same
// text with LF line ends, beside `cat` of the same file. Goals for each: open and show
// under 1 s, memory under 150 MB (peak of the process while the file is shown), a
// keystroke under 50 ms, and every byte saved as it was. Works in a fresh folder under the
// system's temp folder, with a settings folder of its own.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "editor/qt/editor_window.h"
#include "platform/config_folder.h"
#include "platform/process.h"
#include "platform/qt/widgets/message_box.h"
#include "platform/user_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSize = 10 * 1024 * 1024;
constexpr double kOpenGoalSeconds = 1.0;
constexpr long kMemoryGoalKb = 150 * 1024;
constexpr double kKeyGoalSeconds = 0.050;
constexpr int kKeystrokes = 20;

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// Starts the peak anew at what the process holds now.
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string RandomBytes() {
    std::mt19937 random(14);
    std::string bytes(kSize, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Text files of the machine, one after the other, up to the size, each line ended by
// `lineEnd`.
std::string MachineText(const std::string& lineEnd) {
    std::string text;
    std::error_code error;
    for (const char* root : {"/usr/include", "/usr/share/doc"}) {
        for (auto it = fs::recursive_directory_iterator(root, error);
             it != fs::recursive_directory_iterator() && text.size() < kSize; it.increment(error)) {
            if (!it->is_regular_file(error) || it->path().extension() == ".gz") continue;
            std::ifstream in(it->path(), std::ios::binary);
            for (std::string line; std::getline(in, line) && text.size() < kSize;) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                text += line;
                text += lineEnd;
            }
        }
    }
    text.resize(std::min(text.size(), kSize));
    return text;
}

double CatSeconds(const std::string& path) {
    const Clock::time_point start = Clock::now();
    platform::RunProgram({"cat", path}, {}, "/dev/null");
    return Seconds(start);
}

struct Figures {
    double open = 0;
    long peakKb = 0;
    double keyMean = 0;
    double keyMax = 0;
    double save = 0;
    bool same = false;
};

// One key typed into the middle of the text and drawn.
double Keystroke(QPlainTextEdit* edit, Qt::Key key, const QString& text) {
    const Clock::time_point start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
    edit->viewport()->repaint();
    QApplication::processEvents();
    return Seconds(start);
}

Figures Run(const std::string& path, const std::string& bytes, const std::string& iniPath) {
    Figures figures;
    ResetPeakMemory();
    const Clock::time_point openStart = Clock::now();
    auto* window = new qim::TEditorWindow(nullptr, QStringLiteral("File Window"),
                                          QString::fromStdString(path), iniPath);
    window->SetupWindow();
    window->show();
    window->Editor()->viewport()->repaint();
    QApplication::processEvents();
    figures.open = Seconds(openStart);
    figures.peakKb = StatusKb("VmHWM:");

    QPlainTextEdit* edit = window->Editor();
    QTextCursor middle(edit->document()->findBlock(edit->document()->characterCount() / 2));
    edit->setTextCursor(middle);
    edit->ensureCursorVisible();
    QApplication::processEvents();
    double total = 0;
    for (int i = 0; i < kKeystrokes; ++i) {
        const double typed = Keystroke(edit, Qt::Key_X, QStringLiteral("x"));
        const double erased = Keystroke(edit, Qt::Key_Backspace, QString(QChar(8)));
        total += typed + erased;
        figures.keyMax = std::max({figures.keyMax, typed, erased});
    }
    figures.keyMean = total / (2 * kKeystrokes);

    const Clock::time_point saveStart = Clock::now();
    edit->document()->setModified(true);
    const bool saved = window->File().Save();
    figures.save = Seconds(saveStart);
    const std::optional<platform::UserFileBytes> written = platform::ReadUserFile(path);
    figures.same = saved && written && written->bytes == bytes;
    edit->document()->setModified(false);
    delete window;
    return figures;
}

bool Report(const char* label, const std::string& bytes, const std::string& iniPath) {
    const std::string path = fs::absolute(std::string(label) + ".txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    const double cat = CatSeconds(path);
    const Figures f = Run(path, bytes, iniPath);
    const bool met = f.same && f.open < kOpenGoalSeconds && f.peakKb < kMemoryGoalKb &&
                     f.keyMax < kKeyGoalSeconds;
    std::printf("%-13s %5.1f MB: cat %6.3f s, open and show %6.3f s, peak memory %6ld kB,\n", label,
                bytes.size() / 1048576.0, cat, f.open, f.peakKb);
    std::printf("              keystroke %6.1f ms (at most %6.1f ms), save %6.3f s, %s: %s\n",
                f.keyMean * 1000, f.keyMax * 1000, f.save,
                f.same ? "saved unchanged" : "SAVED FILE DIFFERS", met ? "met" : "NOT met");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::string folder = (fs::temp_directory_path() / "qimedit-bench.XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    fs::current_path(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    QApplication application(argc, argv);
    platform::SetMessageBoxHook([](std::string_view text, std::string_view, auto) {
        std::printf("box: %.*s\n", static_cast<int>(text.size()), text.data());
    });
    const std::string iniPath = platform::UserConfigFile("QIMEDIT.INI");

    std::printf(
        "goals: open and show under %.0f s, memory under %ld MB, a keystroke under "
        "%.0f ms, saved unchanged\n",
        kOpenGoalSeconds, kMemoryGoalKb / 1024, kKeyGoalSeconds * 1000);
    bool met = Report("random bytes", RandomBytes(), iniPath);
    met = Report("CR LF text", MachineText("\r\n"), iniPath) && met;
    met = Report("LF-only text", MachineText("\n"), iniPath) && met;
    std::printf("all goals: %s\n", met ? "met" : "NOT met");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
