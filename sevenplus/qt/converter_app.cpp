/*
 * Runs the converter's windows on the GUI thread and its engine on a thread of its own.
 * ConverterFront decides what comes next and calls back here to open a dialog, start a run, warn
 * or end. Dialogs do not block: their results return to the front through the finished signal. A
 * run's outcome comes back as a queued call, so windows and front are told of it on the GUI
 * thread. Each run needs the thread before it joined.
 */
#include "sevenplus/qt/converter_app.h"

#include <QDialog>
#include <QScreen>
#include <algorithm>

#include "platform/qt/widgets/message_box.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_run.h"
#include "sevenplus/qt/converter_dialogs.h"
#include "sevenplus/qt/process_host.h"
#include "sevenplus/qt/window_texts.h"

namespace qim {

namespace {

// How often the idle action looks at the clock.
constexpr int kIdleMs = 250;
// Pixels between the About box and the middle of the screen.
constexpr int kAboutGap = 200;

}  // namespace

std::int32_t SystemSeconds::GetSeconds() const {
    return qim::GetSeconds();
}

TConverterApp::TConverterApp(std::vector<std::string> commandLine, CompletionNotice& notice,
                             const SecondsClock& clock)
    : CmdLine(std::move(commandLine)), notice_(notice), clock_(clock) {
    idle_.setInterval(kIdleMs);
    connect(&idle_, &QTimer::timeout, this, &TConverterApp::IdleAction);
}

TConverterApp::~TConverterApp() {
    // Destroying a thread that is still joinable ends the program, and the engine uses engineHost_
    // until it returns, so the wait comes before anything is torn down.
    if (engine_.joinable()) engine_.join();
    delete aboutDlg_;
    delete dialog_;
}

void TConverterApp::InitMainWindow() {
    Window_ = std::make_unique<ConverterFront>(*this, notice_, clock_, CmdLine);
    // Delayed until the event loop runs: main calls this before app.exec(), and an exit asked for
    // earlier than that would have no effect.
    QTimer::singleShot(0, this, [this] { Window_->SetupWindow(); });
    idle_.start();
}

void TConverterApp::IdleAction() {
    if (Window_) Window_->CheckAboutTimeout();
}

void TConverterApp::ShowAboutBox() {
    delete aboutDlg_;
    aboutDlg_ = new CONVABOUTDIAL(&Window_->AboutShown);
    // Above the middle of the screen, where the dialogs and the process dialog open, so
    // that it covers none of them.
    aboutDlg_->adjustSize();
    const QRect screen = aboutDlg_->screen()->availableGeometry();
    // With the middle at 540 and a box 300 high, the top is 540 - 300 - 200 = 40; a box too tall
    // for that stops at the screen's upper edge.
    aboutDlg_->move(screen.center().x() - aboutDlg_->width() / 2,
                    std::max(screen.top(), screen.center().y() - aboutDlg_->height() - kAboutGap));
    aboutDlg_->show();
}

void TConverterApp::CloseAboutBox() {
    delete aboutDlg_;
}

void TConverterApp::OpenInPlace(QDialog* dialog, void (ConverterFront::*done)(int)) {
    // The dialog before may be the one whose result is being handled.
    if (dialog_) dialog_->deleteLater();
    dialog_ = dialog;
    // show() returns at once, so the options handed to a dialog must live on until this signal has
    // been handled.
    connect(dialog, &QDialog::finished, this,
            [this, done](int result) { (Window_.get()->*done)(result); });
    dialog->show();
}

void TConverterApp::OpenSelectFile(CONVOPTIONS& options) {
    OpenInPlace(new SELECTFILEDIAL(&options), &ConverterFront::SelectFileDone);
}

void TConverterApp::OpenEncode(CONVOPTIONS& options) {
    OpenInPlace(new ENCODEDIAL(&options), &ConverterFront::EncodeDone);
}

void TConverterApp::OpenDecode(CONVOPTIONS& options) {
    OpenInPlace(new DECODEDIAL(&options), &ConverterFront::DecodeDone);
}

void TConverterApp::StartRun(const std::vector<std::string>& commandLine) {
    if (dialog_) dialog_->deleteLater();
    processDlg_ = std::make_unique<ConvProcessDialog>();
    processDlg_->show();
    // Must exist before the thread starts, as the engine reports through it from its first step.
    engineHost_ = std::make_unique<ProcessWindowHost>(processDlg_.get());
    // The command line is captured by copy, since the run outlasts this call.
    engine_ = std::thread([this, commandLine] {
        const RunOutcome outcome = RunEngine(commandLine, *engineHost_);
        // Queued so that EngineFinished runs on the GUI thread; called directly, it would make the
        // engine thread join itself.
        QMetaObject::invokeMethod(
            this, [this, outcome] { EngineFinished(outcome); }, Qt::QueuedConnection);
    });
}

void TConverterApp::EngineFinished(const RunOutcome& outcome) {
    // Leaves engine_ empty, as StartRun needs: assigning to a thread that is still joinable ends
    // the program.
    engine_.join();
    Window_->RunDone(outcome);
}

void TConverterApp::ShowWarning(const std::string& text) {
    // Once a run has been started the process dialog owns the box, before that the dialog last
    // opened, if there is one.
    QWidget* owner = processDlg_ ? static_cast<QWidget*>(processDlg_.get()) : dialog_.data();
    // The engine's texts are shown as the process dialog shows them.
    const std::string shown =
        QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())).toStdString();
    platform::ShowMessageBox(owner, shown, window_texts::kWarningCaption,
                             platform::MessageIcon::Stop);
}

void TConverterApp::EndProgram(int exitCode) {
    idle_.stop();
    emit Ended(exitCode);
}

}  // namespace qim
