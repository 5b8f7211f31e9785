/*
 * Runs a plain-text window: the menu and the accelerators both end in Command, which drives the
 * edit, the file handling and the search. FileEditor moves text between the edit and the disk
 * through the codec, and relies on the document's modified flag and the stamp of the file as last
 * read or written. Typed, pasted, dropped and replacement text passes AcceptText before it enters
 * the edit. New, Open and closing the window first ask CanClear, which may save.
 */
#include "platform/qt/widgets/file_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <span>

#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/find_replace.h"
#include "platform/qt/widgets/menu_resource.h"
#include "platform/qt/widgets/message_box.h"

namespace platform {

namespace {

OpenFileRequest FileRequest(const QString& title) {
    OpenFileRequest request;
    request.title = title;
    request.filters = {QStringLiteral("All Files (*)"), QStringLiteral("Text Files (*.TXT)")};
    return request;
}

// The name as the user spelt it, never mapped to another spelling.
std::string LocalPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The edit of the file window: text that would not save as it shows does not get in.
class FileEdit final : public QPlainTextEdit {
  public:
    FileEdit(QWidget* parent, std::function<bool(const QString&)> accept)
        : QPlainTextEdit(parent), accept_(std::move(accept)) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Keys without text, such as the arrows, skip the check. A key may also carry a control
        // character as its text, and then the codec is asked about that too.
        if (!event->text().isEmpty() && !accept_(event->text())) {
            // An accepted event does not travel on to the parent widget.
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!event->commitString().isEmpty() && !accept_(event->commitString())) {
            // Only the commit is dropped. The preedit text still reaches the edit, so the
            // composition on screen keeps up with the input method.
            QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
            QPlainTextEdit::inputMethodEvent(&withoutCommit);
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }
    // Paste and drop.
    void insertFromMimeData(const QMimeData* source) override {
        // The text is taken whole or not at all; one character the codec cannot hold refuses the
        // entire paste.
        if (source->hasText() && !accept_(source->text())) return;
        QPlainTextEdit::insertFromMimeData(source);
    }

  private:
    std::function<bool(const QString&)> accept_;
};

}  // namespace

std::string FillName(std::string_view text, const QString& name) {
    std::string filled(text);
    // Only the first "%s" is replaced, so a name that itself contains "%s" comes out unharmed. A
    // text without one is returned unchanged.
    const std::size_t at = filled.find("%s");
    if (at != std::string::npos) filled.replace(at, 2, name.toStdString());
    return filled;
}

FileEditor::FileEditor(QPlainTextEdit* edit, FileCodec codec, std::string caption)
    : edit_(edit), codec_(std::move(codec)), caption_(std::move(caption)) {}

// Leaves the stamp alone and calls nameChanged even when the name is the same. Read and Write do
// not set the name; their callers do so after success.
void FileEditor::SetFileName(const QString& name) {
    fileName_ = name;
    if (nameChanged) nameChanged();
}

bool FileEditor::Read(const QString& name) {
    QString text;
    FileStamp stamp;
    {
        // The block ends the life of the file's bytes before the edit takes the text, so a big
        // file is not held in that form as well.
        std::optional<UserFileBytes> file = ReadUserFile(LocalPath(name));
        if (!file) {
            ShowMessageBox(edit_->window(), FillName(file_text::kCannotRead, name), caption_,
                           MessageIcon::Warning);
            return false;
        }
        stamp = file->stamp;
        text = codec_.toText(file->bytes);
    }
    edit_->setPlainText(text);
    edit_->document()->setModified(false);
    // Set only after a successful read, so after a failure the old stamp still belongs to the text
    // that stays in the edit.
    stamp_ = stamp;
    return true;
}

bool FileEditor::Write(const QString& name) {
    std::optional<FileStamp> written;
    // An empty name does not reach the disk: `written` stays empty and the write box appears.
    // After any failure the modified flag stays as it was, so CanClear goes on asking about
    // unsaved changes.
    if (!name.isEmpty()) {
        const std::string bytes = codec_.toBytes(edit_->document()->toRawText());
        written = SaveUserFile(
            LocalPath(name),
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    if (!written) {
        ShowMessageBox(edit_->window(), FillName(file_text::kCannotWrite, name), caption_,
                       MessageIcon::Warning);
        return false;
    }
    // Without the new stamp, the next Save would take this write for a change by another program
    // and ask about it.
    stamp_ = written;
    edit_->document()->setModified(false);
    return true;
}

bool FileEditor::CanClear() {
    if (!edit_->document()->isModified()) return true;
    const std::string question = fileName_.isEmpty() ? std::string(file_text::kUntitledChanged)
                                                     : FillName(file_text::kChanged, fileName_);
    switch (AskYesNoCancel(edit_->window(), question, file_text::kChangedCaption)) {
        case BoxAnswer::Yes:
            // A save that fails or is cancelled gives false, so the caller keeps the text instead
            // of discarding it.
            return Save();
        case BoxAnswer::No:
            return true;
        case BoxAnswer::Cancel:
            break;
    }
    return false;
}

void FileEditor::New() {
    if (!CanClear()) return;
    // Clearing the edit also drops its undo history, so Undo cannot bring the previous file's text
    // into the untitled one.
    edit_->clear();
    edit_->document()->setModified(false);
    stamp_.reset();
    SetFileName(QString());
}

bool FileEditor::Open() {
    if (!CanClear()) return false;
    const OpenFileResult chosen =
        GetOpenFileName(edit_->window(), FileRequest(QStringLiteral("Open")));
    // The name follows only a successful read; otherwise the old text, name and stamp stay
    // together.
    if (chosen.path.isEmpty() || !Read(chosen.path)) return false;
    SetFileName(chosen.path);
    return true;
}

bool FileEditor::Save() {
    if (fileName_.isEmpty()) return SaveAs();
    // A file that is gone is made anew; one that another program changed is asked about.
    const std::optional<FileStamp> now = StampOf(LocalPath(fileName_));
    // The question needs both stamps. A missing file, or a text without a stamp, goes straight to
    // Write.
    if (stamp_ && now && *now != *stamp_ &&
        !AskQuestion(edit_->window(), FillName(file_text::kChangedOnDisk, fileName_),
                     file_text::kChangedCaption)) {
        return false;
    }
    return Write(fileName_);
}

bool FileEditor::SaveAs() {
    const OpenFileResult chosen =
        GetSaveFileName(edit_->window(), FileRequest(QStringLiteral("Save As")), fileName_);
    // Writing comes before renaming, so a failed write leaves the text under its old name, and a
    // later Save goes there.
    if (chosen.path.isEmpty() || !Write(chosen.path)) return false;
    SetFileName(chosen.path);
    return true;
}

// The edit is created first because file_ and search_ are both built on it. The lambda given to it
// reads file_, which does not exist yet at that point; it must not run before construction is
// done, and runs only when text is entered.
TFileWindow::TFileWindow(QWidget* parent, const QString& title, const QString& fileName,
                         FileCodec codec, std::string boxCaption)
    : QMainWindow(parent),
      title_(title),
      edit_(new FileEdit(this, [this](const QString& text) { return AcceptText(text); })),
      file_(edit_, std::move(codec), std::move(boxCaption)),
      search_(new TextSearch(edit_)) {
    search_->SetReplacementCheck([this](const QString& text) { return AcceptText(text); });
    edit_->setObjectName(QStringLiteral("FileEdit"));
    // Long lines wrap at the window's edge: an edit that does not wrap lays out every
    // line in full to find the widest, which takes seconds on a big file.
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->installEventFilter(this);
    setCentralWidget(edit_);
    // The name is set before nameChanged is connected, which is why the caption needs its own
    // first update below.
    file_.SetFileName(fileName);
    file_.nameChanged = [this] { UpdateCaption(); };
    UpdateCaption();
    connect(edit_->document(), &QTextDocument::modificationChanged, this,
            [this](bool changed) { setWindowModified(changed); });
}

TFileWindow::~TFileWindow() = default;

void TFileWindow::SetMenu(const MenuResource& menu) {
    // Clearing first lets a later call replace the menu rather than add to it.
    menuBar()->clear();
    BuildMenuBar(menuBar(), menu, [this](int id) { Command(id); });
}

void TFileWindow::SetAccelerators(std::vector<Accelerator> accelerators) {
    accelerators_ = std::move(accelerators);
}

bool TFileWindow::AcceptText(const QString& text) {
    // Looked up at each call, so a codec given later through SetCodec counts at once.
    const FileCodec& codec = file_.Codec();
    if (!codec.canHold || codec.canHold(text)) return true;
    if (beep_) {
        beep_();
    } else {
        QApplication::beep();
    }
    return false;
}

void TFileWindow::SetBeep(std::function<void()> beep) {
    beep_ = std::move(beep);
}

// The constructor only records the name; the file is not read until this is called.
void TFileWindow::SetupWindow() {
    // A file that cannot be read leaves an untitled text, so that Save cannot empty it.
    if (!file_.FileName().isEmpty() && !file_.Read(file_.FileName())) file_.SetFileName(QString());
    edit_->setFocus();
}

// The result tells whether the id is known, not whether the command succeeded: an Open that the
// user cancels still gives true.
bool TFileWindow::Command(int id) {
    switch (id) {
        case CM_FILENEW:
            file_.New();
            return true;
        case CM_FILEOPEN:
            file_.Open();
            return true;
        case CM_FILESAVE:
            file_.Save();
            return true;
        case CM_FILESAVEAS:
            file_.SaveAs();
            return true;
        case CM_FILEEXIT:
            // Goes through closeEvent, so unsaved text is asked about here as well.
            close();
            return true;
        case CM_EDITUNDO:
            edit_->undo();
            return true;
        case CM_EDITCUT:
            edit_->cut();
            return true;
        case CM_EDITCOPY:
            edit_->copy();
            return true;
        case CM_EDITPASTE:
            edit_->paste();
            return true;
        case CM_EDITDELETE: {
            QTextCursor cursor = edit_->textCursor();
            // Removes the selection without touching the clipboard; with nothing selected it does
            // nothing.
            cursor.removeSelectedText();
            edit_->setTextCursor(cursor);
            return true;
        }
        case CM_EDITCLEAR: {
            // Deleting through a cursor keeps the undo history, so Undo brings the text back; the
            // edit's own clear() would drop it.
            QTextCursor cursor(edit_->document());
            cursor.select(QTextCursor::Document);
            cursor.removeSelectedText();
            edit_->setTextCursor(cursor);
            return true;
        }
        case CM_EDITFIND:
            search_->Find();
            return true;
        case CM_EDITREPLACE:
            search_->Replace();
            return true;
        case CM_EDITFINDNEXT:
            search_->FindNext();
            return true;
        default:
            return false;
    }
}

bool TFileWindow::CanClose() {
    return file_.CanClear();
}

void TFileWindow::closeEvent(QCloseEvent* event) {
    if (CanClose()) {
        event->accept();
    } else {
        // An ignored close event keeps the window open.
        event->ignore();
    }
}

bool TFileWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        // This sequence holds a single key combination, so an accelerator made of several in a row
        // does not match. When two accelerators share a key, the earlier one in the table wins.
        const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const Accelerator& accelerator : accelerators_) {
            if (accelerator.keys != keys) continue;
            // The override keeps the edit's own meaning of the key from winning; the
            // command runs on the key press that follows.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
            } else {
                Command(accelerator.command);
            }
            // The edit does not see a matched key, even when Command does not know the id.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFileWindow::UpdateCaption() {
    const QString name =
        file_.FileName().isEmpty() ? QStringLiteral("(Untitled)") : file_.FileName();
    // Qt shows "[*]" as the platform's modified mark while setWindowModified is on, and removes it
    // otherwise.
    setWindowTitle(title_ + QStringLiteral(" - ") + name + QStringLiteral("[*]"));
}

}  // namespace platform
