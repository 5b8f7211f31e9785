/*
 * Edits one outgoing message, with draft_ keeping the file behind the text. The two work in both
 * directions: menu commands and OK call draft_, while the editor, name and message box functions
 * at the end give it access to the widgets. Text is held with \n in the editor and handed out with
 * \r\n, and the editor document's modified flag is the only record here of unsaved changes. OK
 * passes the entered fields to draft_ with header_, and the dialog closes only if that succeeds.
 */
#include "lister/qt/compose_dialog.h"

#include <QEvent>
#include <QFontDatabase>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <functional>

#include "common/record_bytes.h"
#include "lister/qt/dos_text.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/qt_hosts.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "platform/qt/widgets/menu_resource.h"
#include "platform/qt/widgets/message_box.h"
#include "ui_WRITEMSG.h"

namespace qim {
namespace {

constexpr int kComposeMenu = 110;

// A header field the dialog starts from: neither empty nor starting with a blank.
template <std::size_t N>
bool Preset(const std::array<char, N>& field) {
    // Only the first character counts, so a field holding " ABC" is treated as unset and the
    // form's own text stays.
    return field[0] != '\0' && field[0] != ' ';
}

// Calls back whenever the watched widget is resized. The base class returns false, so the event
// still reaches the widget. The parent owns the filter, which therefore lives as long as the
// dialog that the callback refers to.
class ClientResize final : public QObject {
  public:
    ClientResize(QObject* parent, std::function<void()> onResize)
        : QObject(parent), onResize_(std::move(onResize)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) onResize_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onResize_;
};

}  // namespace

QStringList DraftFileFilters() {
    return {QStringLiteral("Text files (*.TXT)"), QStringLiteral("All Files (*.*)")};
}

// The functions draft_ uses on this dialog reach into ui_, so ReadDraft has to wait until setupUi
// has run. The name label is set for new messages as well as replies, and adjustSize comes last,
// when the menu bar and texts are in place.
WRITEMESSAGEDIALOG::WRITEMESSAGEDIALOG(QWidget* parent, std::string& draftName, OUTHEADER& header,
                                       bool isReply)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::WRITEMSG>()),
      header_(header),
      draft_(draftName, *this) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("WRITEMESSAGEDIALOG"));
    platform::ApplyEditStyles(this);
    ui_->edit145->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    menuBar_ = new QMenuBar(this);
    // If the script has no such menu, the bar stays empty and the dialog works with its buttons
    // alone.
    if (const platform::MenuResource* menu = ListerScript().Menu(kComposeMenu))
        platform::BuildMenuBar(menuBar_, *menu, [this](int id) { Command(id); });
    layout()->setMenuBar(menuBar_);
    // The frame and the editor inside the client area are sized by hand in EvSize, so each resize
    // has to be passed on.
    ui_->client->installEventFilter(new ClientResize(this, [this] { EvSize(); }));
    connect(ui_->button1, &QPushButton::clicked, this, &WRITEMESSAGEDIALOG::CmOk);
    connect(ui_->button2, &QPushButton::clicked, this, &QDialog::reject);

    if (Preset(header.AtBbs)) ui_->edit104->setText(AnsiText(FieldText(header.AtBbs)));
    if (Preset(header.Title)) ui_->edit105->setText(AnsiText(FieldText(header.Title)));
    if (Preset(header.To)) ui_->edit103->setText(AnsiText(FieldText(header.To)));
    // A draft that cannot be read has shown its box; the editor starts empty.
    if (isReply) (void)draft_.ReadDraft();
    ui_->static1000->setText(QString::fromStdString(draft_.Name()));
    adjustSize();
}

WRITEMESSAGEDIALOG::~WRITEMESSAGEDIALOG() = default;

QPlainTextEdit* WRITEMESSAGEDIALOG::Body() const {
    return ui_->edit145;
}

// Read afresh for each draft operation, so a change of the box counts from the next one on.
bool WRITEMESSAGEDIALOG::ToDos() const {
    return ui_->check146->isChecked();
}

void WRITEMESSAGEDIALOG::CmOk() {
    ComposeFields fields;
    fields.to = AnsiBytes(ui_->edit103->text());
    fields.atBbs = AnsiBytes(ui_->edit104->text());
    fields.title = AnsiBytes(ui_->edit105->text());
    fields.isPrivate = ui_->radio114->isChecked();
    // With neither button checked, the header's type decides: 'B' gives false, while any other
    // value, such as 'P', gives true. A checked button always wins over the header.
    if (!fields.isPrivate && !ui_->radio115->isChecked()) fields.isPrivate = header_.Type != 'B';
    // On false the dialog stays open with everything the user typed.
    if (draft_.Ok(fields, header_, ToDos())) accept();
}

void WRITEMESSAGEDIALOG::Command(int id) {
    QPlainTextEdit* body = ui_->edit145;
    switch (id) {
        case CM_FILENEW:
            draft_.NewDraft(ToDos());
            break;
        case CM_FILEOPEN:
            CmFileOpen();
            break;
        case CM_FILESAVE:
            // A failed save shows its own box and leaves the text as it is.
            (void)draft_.SaveDraft(ToDos());
            break;
        case CM_FILESAVEAS:
            CmFileSaveAs();
            break;
        case CM_EDITUNDO:
            body->undo();
            break;
        case CM_EDITCUT:
            body->cut();
            break;
        case CM_EDITCOPY:
            body->copy();
            break;
        case CM_EDITPASTE:
            body->paste();
            break;
        case CM_EDITDELETE: {
            // The whole text, not only the selection.
            QTextCursor all = body->textCursor();
            // textCursor returns a copy, so selecting here does not move the visible cursor.
            // Removing through a cursor is an ordinary edit that Undo can bring back, whereas
            // setPlainText would reset the undo history.
            all.select(QTextCursor::Document);
            all.removeSelectedText();
            break;
        }
        case CM_EDITCLEAR:
            // The selection only.
            body->textCursor().removeSelectedText();
            break;
        default:
            break;
    }
}

void WRITEMESSAGEDIALOG::CmFileOpen() {
    if (!draft_.CanClear(ToDos())) return;
    platform::OpenFileRequest request;
    request.filters = DraftFileFilters();
    const platform::OpenFileResult chosen = platform::GetOpenFileName(this, request);
    // A failed open has shown its box and kept the draft as it was.
    if (!chosen.path.isEmpty()) (void)draft_.OpenDraft(chosen.path.toStdString());
}

void WRITEMESSAGEDIALOG::CmFileSaveAs() {
    platform::OpenFileRequest request;
    request.filters = DraftFileFilters();
    // The current draft name is offered as the starting point. A cancelled dialog does not return
    // early; it reaches draft_ as nullopt, so the draft code decides what a missing name means.
    const platform::OpenFileResult chosen =
        platform::GetSaveFileName(this, request, QString::fromStdString(draft_.Name()));
    // A failed save has shown its box and kept the old name.
    (void)draft_.SaveDraftAs(
        chosen.path.isEmpty() ? std::nullopt : std::optional(chosen.path.toStdString()), ToDos());
}

// Only sizes change; positions stay as the form set them. For a client area of 600 by 400 and a
// frame at y 10 with height 80, the frame becomes 580 wide and the editor 574 by 400 - 90 - 26 =
// 284. At a client height of 100 the sum is -16, which the lower bound turns into 0.
void WRITEMESSAGEDIALOG::EvSize() {
    QFrame* frame = ui_->static1001;
    const int width = ui_->client->width();
    frame->resize(width - 20, frame->height());
    const int frameBottom = frame->y() + frame->height();
    ui_->edit145->resize(width - 26, std::max(0, ui_->client->height() - frameBottom - 26));
}

// Qt separates lines with a single \n, so "A\nB" leaves here as "A\r\nB". The conversion to bytes
// comes last, on the finished text.
std::string WRITEMESSAGEDIALOG::EditorText() const {
    QString text = ui_->edit145->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return AnsiBytes(text);
}

// The reverse of EditorText, except that a bare \n in the input is kept and so comes back as \r\n.
// setPlainText also resets the undo history, so Undo cannot return to the text shown before.
void WRITEMESSAGEDIALOG::SetEditorText(std::string_view text) {
    QString shown = AnsiText(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui_->edit145->setPlainText(shown);
}

// Qt ties this flag to the undo history: undoing back to the point where it was last cleared makes
// the text count as unmodified again.
bool WRITEMESSAGEDIALOG::EditorModified() const {
    return ui_->edit145->document()->isModified();
}

void WRITEMESSAGEDIALOG::SetEditorModified(bool modified) {
    ui_->edit145->document()->setModified(modified);
}

void WRITEMESSAGEDIALOG::ShowDraftName(std::string_view text) {
    // The name is decoded as UTF-8, matching the toStdString calls that pass chosen paths to
    // draft_, and not with AnsiText like the message text. The length is given because a
    // string_view need not end in a null.
    ui_->static1000->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void WRITEMESSAGEDIALOG::ShowMessage(std::string_view text, std::string_view caption,
                                     BoxIcon icon) {
    platform::ShowMessageBox(this, text, caption, ShownIcon(icon));
}

SaveAnswer WRITEMESSAGEDIALOG::AskSave(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question,
                    QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return SaveAnswer::Yes;
        case QMessageBox::No:
            return SaveAnswer::No;
        // Esc and closing the box end here too, because QMessageBox treats them as its Cancel
        // button.
        default:
            return SaveAnswer::Cancel;
    }
}

}  // namespace qim
