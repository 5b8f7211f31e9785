// The file window: an edit filling a main window, with the file commands (New, Open,
// Save, Save As, Exit, asking to save a changed text first), the edit commands, Find,
// Replace and Find Next, and a caption of the title and the file's name. FileEditor, the
// file handling on an edit, serves any window that edits a file.
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_file.h"

class QPlainTextEdit;

namespace platform {

class TextSearch;
struct MenuResource;

// The file window's commands.
inline constexpr int CM_EDITCUT = 24320;
inline constexpr int CM_EDITCOPY = 24321;
inline constexpr int CM_EDITPASTE = 24322;
inline constexpr int CM_EDITDELETE = 24323;
inline constexpr int CM_EDITCLEAR = 24324;
inline constexpr int CM_EDITUNDO = 24325;
inline constexpr int CM_EDITFIND = 24326;
inline constexpr int CM_EDITREPLACE = 24327;
inline constexpr int CM_EDITFINDNEXT = 24328;
inline constexpr int CM_FILENEW = 24329;
inline constexpr int CM_FILEOPEN = 24330;
inline constexpr int CM_FILESAVE = 24333;
inline constexpr int CM_FILESAVEAS = 24334;
inline constexpr int CM_FILEEXIT = 24340;

namespace file_text {
inline constexpr char kChanged[] = "File \"%s\" has changed.  Save?";
inline constexpr char kUntitledChanged[] = "Untitled file has changed.  Save?";
inline constexpr char kChangedCaption[] = "File Changed";
inline constexpr char kChangedOnDisk[] = "File \"%s\" has changed on disk.  Overwrite?";
inline constexpr char kCannotWrite[] = "Unable to write file \"%s\" to disk";
inline constexpr char kCannotRead[] = "Unable to read file \"%s\" from disk";
}  // namespace file_text

// A text with "%s" filled in.
std::string FillName(std::string_view text, const QString& name);

// How the bytes of a file become the text of the edit and back. toBytes gets the edit's
// raw text: its lines separated by U+2029. canHold tells whether toBytes keeps every
// character of a text that is to enter the edit; without it every text is taken.
struct FileCodec {
    std::function<QString(std::string_view bytes)> toText;
    std::function<std::string(const QString& rawText)> toBytes;
    std::function<bool(const QString& text)> canHold;
};

class FileEditor {
  public:
    // `caption` is the caption of the read and write boxes.
    FileEditor(QPlainTextEdit* edit, FileCodec codec, std::string caption);

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& name);
    void SetCodec(FileCodec codec) { codec_ = std::move(codec); }
    const FileCodec& Codec() const { return codec_; }

    // Names are paths as the user spelt them. Reads the file into the edit, unchanged. A
    // file that cannot be read, or is no regular file, gets the read box; the edit keeps
    // its text.
    bool Read(const QString& name);
    // Writes the edit's text to the file the name resolves to; a failure, or a file the
    // user may not write, gets the write box.
    bool Write(const QString& name);

    // True when the text may go: unchanged, or the user saved it or said No.
    bool CanClear();
    void New();
    bool Open();
    // Save As when the text has no name yet. A file changed on disk since it was read or
    // saved is overwritten only when the user says Yes.
    bool Save();
    bool SaveAs();

    // Called after the file name changed.
    std::function<void()> nameChanged;

  private:
    QPlainTextEdit* edit_;
    FileCodec codec_;
    std::string caption_;
    QString fileName_;
    std::optional<FileStamp> stamp_;  // of the file as last read or written
};

// A key of the accelerator table and the command it gives.
struct Accelerator {
    QKeySequence keys;
    int command;
};

class TFileWindow : public QMainWindow {
    Q_OBJECT

  public:
    TFileWindow(QWidget* parent, const QString& title, const QString& fileName, FileCodec codec,
                std::string boxCaption);
    ~TFileWindow() override;

    QPlainTextEdit* Editor() const { return edit_; }
    FileEditor& File() { return file_; }
    TextSearch& Search() { return *search_; }
    const QString& Title() const { return title_; }

    // Builds the menu bar; every item gives its command.
    void SetMenu(const MenuResource& menu);
    // Keys that give a command before the edit sees them.
    void SetAccelerators(std::vector<Accelerator> accelerators);

    // True when the codec holds every character of a text that is to enter the edit
    // (typed, pasted, dropped or a replacement); otherwise the beep sounds.
    bool AcceptText(const QString& text);
    // Replaces the system's beep (tests count it); an empty function restores it.
    void SetBeep(std::function<void()> beep);

    // Creates the edit's text: reads the named file.
    virtual void SetupWindow();
    // Runs a command; false when the window has no such command.
    virtual bool Command(int id);
    bool CanClose();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UpdateCaption();

    QString title_;
    QPlainTextEdit* edit_;
    FileEditor file_;
    TextSearch* search_;
    std::vector<Accelerator> accelerators_;
    std::function<void()> beep_;
};

}  // namespace platform
