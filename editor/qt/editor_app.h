// TEditorApp, the application "Scribe": the file to open from the command line and the
// one main window, TEditorWindow "File Window".
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "editor/qt/editor_window.h"

namespace qim {

inline constexpr char kMainTitle[] = "File Window";

class TEditorApp {
  public:
    // `arguments` are the command-line words after the program's name; the first is the
    // file. `iniPath` is the settings file QIMEDIT.INI.
    TEditorApp(const QStringList& arguments, std::string iniPath);
    ~TEditorApp();

    const QString& FileName() const { return fileName_; }

    // The main window, set up and shown, then the accelerators.
    bool InitInstance();
    void InitMainWindow();

    TEditorWindow* MainWindow() const { return window_.get(); }

  private:
    QString fileName_;  // as spelt, of any length
    std::string iniPath_;
    std::unique_ptr<TEditorWindow> window_;
};

}  // namespace qim
