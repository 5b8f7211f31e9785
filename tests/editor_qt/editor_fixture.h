// The editor's window under test: one QApplication for the test program, a fresh folder
// per test holding the settings folder, recorders for the boxes and scripted answers for
// the questions and the common dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/qt/editor_app.h"
#include "platform/config_folder.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/message_box.h"
#include "tests/support/qt_app_env.h"
#include "tests/support/temp_dir.h"

namespace qim::test {

// An inline variable, so the environment is registered once however many sources include this
// header, and before main runs the tests. GoogleTest owns and deletes the object.
inline ::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment<QApplication>("qimedit_test"));

struct Box {
    std::string text;
    std::string caption;
};

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file when
// this returns.
inline void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        iniPath = platform::UserConfigFile("QIMEDIT.INI");
        platform::SetMessageBoxHook(
            [this](std::string_view text, std::string_view caption, platform::MessageIcon) {
                boxes.push_back({std::string(text), std::string(caption)});
            });
        platform::SetYesNoCancelHook([this](std::string_view text, std::string_view caption) {
            questions.push_back({std::string(text), std::string(caption)});
            if (answers.empty()) return platform::BoxAnswer::Cancel;
            const platform::BoxAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        platform::SetQuestionBoxHook([this](std::string_view text, std::string_view caption) {
            questions.push_back({std::string(text), std::string(caption)});
            if (yesNo.empty()) return false;
            const bool yes = yesNo.front();
            yesNo.pop_front();
            return yes;
        });
    }
    void TearDown() override {
        app.reset();
        platform::SetMessageBoxHook({});
        platform::SetYesNoCancelHook({});
        platform::SetQuestionBoxHook({});
        platform::SetCommonDialogHooks({});
    }

    // The program started with these command-line words; the window's beeps are counted.
    TEditorWindow& Start(const QStringList& words = {}) {
        app = std::make_unique<TEditorApp>(words, iniPath);
        app->InitInstance();
        app->MainWindow()->SetBeep([this] { ++beeps; });
        return *app->MainWindow();
    }
    TEditorWindow& Window() { return *app->MainWindow(); }
    QPlainTextEdit* Edit() { return Window().Editor(); }
    QString Shown() { return Edit()->document()->toPlainText(); }
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }

    TempDir dir;
    std::string iniPath;
    std::unique_ptr<TEditorApp> app;
    std::vector<Box> boxes;
    std::vector<Box> questions;
    std::deque<platform::BoxAnswer> answers;  // to Yes, No and Cancel; none left: Cancel
    std::deque<bool> yesNo;                   // to Yes and No; none left: No
    int beeps = 0;
};

}  // namespace qim::test
