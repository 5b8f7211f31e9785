/*
 * Keeps the file name and settings path until InitInstance, which must make the window first,
 * since SetupWindow, show and SetAccelerators all go through window_; with no argument the name
 * stays empty.
 */
#include "editor/qt/editor_app.h"

namespace qim {

TEditorApp::TEditorApp(const QStringList& arguments, std::string iniPath)
    : iniPath_(std::move(iniPath)) {
    if (!arguments.isEmpty()) fileName_ = arguments.front();
}

TEditorApp::~TEditorApp() = default;

void TEditorApp::InitMainWindow() {
    window_ = std::make_unique<TEditorWindow>(nullptr, QString::fromLatin1(kMainTitle), fileName_,
                                              iniPath_);
}

bool TEditorApp::InitInstance() {
    InitMainWindow();
    window_->SetupWindow();
    window_->show();
    window_->SetAccelerators(FileCommandKeys());
    return true;
}

}  // namespace qim
