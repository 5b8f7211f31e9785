// QIMEDIT on a big file: opening and showing a 10 MB file and saving it unchanged, for
// random bytes and for text from this machine, beside `cat` of the same file. Goal on the
// random file: open under 1 s, memory under 150 MB (peak of the process). Works in a fresh folder
// under the system's temp folder, with a settings folder of its own.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "editor/qt/editor_window.h"
#include "platform/config_folder.h"
#include "platform/qt/widgets/message_box.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSize = 10 * 1024 * 1024;
constexpr double kOpenGoalSeconds = 1.0;
constexpr long kMemoryGoalKb = 150 * 1024;

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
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

// Text files of the machine, one after the other, up to the size, as DOS text: lines end
// in CR LF.
std::string MachineText() {
    std::string text;
    std::error_code error;
    for (const char* root : {"/usr/include", "/usr/share/doc"}) {
        for (auto it = fs::recursive_directory_iterator(root, error);
             it != fs::recursive_directory_iterator() && text.size() < kSize; it.increment(error)) {
            if (!it->is_regular_file(error) || it->path().extension() == ".gz") continue;
            std::ifstream in(it->path(), std::ios::binary);
            for (std::string line; std::getline(in, line) && text.size() < kSize;) {
                text += line;
                text += "\r\n";
            }
        }
    }
    text.resize(std::min(text.size(), kSize));
    return text;
}

int CountLines(std::string_view bytes) {
    int lines = 1;
    for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
         at = bytes.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

double CatSeconds(const std::string& path) {
    const Clock::time_point start = Clock::now();
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {QString::fromStdString(path)});
    cat.waitForFinished(-1);
    return Seconds(start);
}

bool Run(const char* label, const std::string& bytes, const std::string& iniPath) {
    const std::string path = fs::absolute(std::string(label) + ".txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    const double cat = CatSeconds(path);

    const Clock::time_point openStart = Clock::now();
    auto* window = new qim::TEditorWindow(nullptr, QStringLiteral("File Window"),
                                          QString::fromStdString(path), iniPath);
    window->SetupWindow();
    window->show();
    window->Editor()->viewport()->repaint();
    QApplication::processEvents();
    const double open = Seconds(openStart);
    const long shownKb = StatusKb("VmHWM:");

    const Clock::time_point saveStart = Clock::now();
    window->Editor()->document()->setModified(true);
    const bool saved = window->File().Save();
    const double save = Seconds(saveStart);
    std::ifstream in(path, std::ios::binary);
    const bool same = saved && std::string(std::istreambuf_iterator<char>(in), {}) == bytes;
    window->Editor()->document()->setModified(false);
    delete window;

    std::printf("%-7s %5.1f MB, %d lines: cat %6.3f s, open and show %6.3f s, save %6.3f s, %s\n",
                label, bytes.size() / 1048576.0, CountLines(bytes), cat, open, save,
                same ? "saved unchanged" : "SAVED FILE DIFFERS");
    std::printf("        peak memory %ld kB\n", shownKb);
    return same && open < kOpenGoalSeconds && shownKb < kMemoryGoalKb;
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

    // The goal is the random file's; the text, many short lines, shows the cost per line.
    const bool met = Run("random", RandomBytes(), iniPath);
    std::printf(
        "goal on random bytes (open under %.0f s, memory under %ld MB, saved unchanged): "
        "%s\n",
        kOpenGoalSeconds, kMemoryGoalKb / 1024, met ? "met" : "NOT met");
    const bool textMet = Run("text", MachineText(), iniPath);
    std::printf("the same on DOS text: %s\n", textMet ? "met" : "not met");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
