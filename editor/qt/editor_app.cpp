/*
 * Sorts the first command-line word into a name to open or one too long to open, then builds, sets
 * up and shows the window before it reports the long name and hands over the accelerators.
 */
#include "editor/qt/editor_app.h"

#include "platform/qt/widgets/message_box.h"

namespace qim {

TEditorApp::TEditorApp(const QStringList& arguments, std::string iniPath)
    : iniPath_(std::move(iniPath)) {
    if (arguments.isEmpty()) return;
    // A longer name is not cut: a shortened name would open another file.
    if (arguments.front().size() <= kFileNameChars) {
        fileName_ = arguments.front();
    } else {
        // fileName_ stays empty, so the window starts without a name; 79 characters still pass, 80
        // end up here.
        tooLong_ = arguments.front();
    }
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
    if (!tooLong_.isEmpty()) {
        platform::ShowMessageBox(window_.get(),
                                 platform::FillName(platform::file_text::kCannotRead, tooLong_),
                                 kApplicationName, platform::MessageIcon::Warning);
    }
    window_->SetAccelerators(FileCommandKeys());
    return true;
}

}  // namespace qim
