// TConverterApp: the converter as a window program. It opens no main window of its own;
// it makes the front end (the window side of TConverterWindow) and gives it its windows:
// the About box, the file, Encode and Decode dialogs, and the process dialog with the
// engine running on a thread beside the event loop. The program ends when Ended is
// emitted.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sevenplus/converter_front.h"
#include "sevenplus/qt/converter_dialogs.h"
#include "sevenplus/qt/process_host.h"

namespace qim {

// GetSeconds of the engine's helpers.
class SystemSeconds final : public SecondsClock {
  public:
    std::int32_t GetSeconds() const override;
};

class TConverterApp final : public QObject, public ConverterFrontHost {
    Q_OBJECT

  public:
    TConverterApp(std::vector<std::string> commandLine, CompletionNotice& notice,
                  const SecondsClock& clock);
    ~TConverterApp() override;

    // Makes the front end; it starts once the event loop runs.
    void InitMainWindow();
    // What the program does whenever it is idle: the About box's time-out.
    void IdleAction();

    ConverterFront* Window() const { return Window_.get(); }
    CONVABOUTDIAL* AboutDlg() const { return aboutDlg_; }
    ConvProcessDialog* ProcessDlg() const { return processDlg_.get(); }
    // The file, Encode or Decode dialog now open, if any.
    QDialog* OpenDialog() const { return dialog_; }

  signals:
    void Ended(int exitCode);

  public:
    // The front end's windows.
    void ShowAboutBox() override;
    void CloseAboutBox() override;
    void OpenSelectFile(CONVOPTIONS& options) override;
    void OpenEncode(CONVOPTIONS& options) override;
    void OpenDecode(CONVOPTIONS& options) override;
    void StartRun(const std::vector<std::string>& commandLine) override;
    void ShowWarning(const std::string& text) override;
    void EndProgram(int exitCode) override;

  private:
    // Opens `dialog` in place of the one before; its result goes to `done`.
    void OpenInPlace(QDialog* dialog, void (ConverterFront::*done)(int));
    void EngineFinished(const RunOutcome& outcome);

    std::vector<std::string> CmdLine;
    CompletionNotice& notice_;
    const SecondsClock& clock_;
    std::unique_ptr<ConverterFront> Window_;
    QPointer<CONVABOUTDIAL> aboutDlg_;
    QPointer<QDialog> dialog_;
    // The host before the dialog it writes to, so that the dialog goes first.
    std::unique_ptr<ProcessWindowHost> engineHost_;
    std::unique_ptr<ConvProcessDialog> processDlg_;
    std::thread engine_;
    QTimer idle_;
};

}  // namespace qim
