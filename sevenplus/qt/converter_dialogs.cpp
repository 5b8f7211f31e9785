/*
 * Puts code behind five generated forms and carries what the user enters into the caller's
 * records. A constructor runs setupUi first, since the controls it then looks up by id exist from
 * that call on. The option dialogs write their fields into the shared CONVOPTIONS when OK is
 * pressed and then end through done() with an id as the result, so after Cancel or Defaults Encode
 * and Decode leave the record as it was. The dialogs hold plain pointers to the record or flag
 * they are given, which must outlive them. The process dialog takes no input and just shows texts
 * set from outside.
 */
#include "sevenplus/qt/converter_dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "common/dialog_texts.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "platform/qt/widgets/message_box.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/qt/converter_art.h"
#include "sevenplus/qt/window_texts.h"
#include "ui_ABOUT.h"
#include "ui_DECODE.h"
#include "ui_ENCODE.h"
#include "ui_PROCESS.h"
#include "ui_SELECTFILE.h"

namespace qim {

namespace {

// The result can be null when the form has no such control, and ConnectButtons relies on that for
// Defaults. Other callers use the pointer unchecked, so the ids they ask for must be on their
// form.
template <typename T>
T* Control(const QWidget* dialog, int id) {
    return platform::FindControl<T>(dialog, id);
}

bool Checked(const QWidget* dialog, int id) {
    return Control<QAbstractButton>(dialog, id)->isChecked();
}

// OK, Cancel and (where the form has it) Defaults end the dialog with their ids; Help
// does nothing.
void ConnectButtons(QDialog* dialog, const std::function<void()>& ok) {
    // The dialog is the context object of these connections, so they end with it and the captured
    // pointer cannot be called after its destruction.
    QObject::connect(Control<QPushButton>(dialog, IDOK), &QPushButton::clicked, dialog, ok);
    QObject::connect(Control<QPushButton>(dialog, IDCANCEL), &QPushButton::clicked, dialog,
                     [dialog] { dialog->done(IDCANCEL); });
    // One helper serves forms with and without a Defaults button, so this lookup is tested before
    // use.
    if (auto* defaults = Control<QPushButton>(dialog, IDC_OPT_DEFAULTS)) {
        QObject::connect(defaults, &QPushButton::clicked, dialog,
                         [dialog] { dialog->done(IDC_OPT_DEFAULTS); });
    }
}

// The chosen file as the command line will name it: below the current folder relative to
// it, elsewhere in full; never a word the command line would take for an option.
std::string CommandLineName(const QString& path) {
    // With /work as the current folder, /work/in/a.zip becomes in/a.zip, while /other/a.zip comes
    // out as ../other/a.zip and is therefore passed in full.
    const QString relative = QDir::current().relativeFilePath(path);
    QString name = relative.startsWith(QStringLiteral("..")) ? path : relative;
    // A file named -x.zip in the current folder becomes ./-x.zip, which names the same file but no
    // longer begins with a dash.
    if (name.startsWith(QLatin1Char('-'))) name.prepend(QStringLiteral("./"));
    return name.toLocal8Bit().toStdString();
}

}  // namespace

CONVABOUTDIAL::CONVABOUTDIAL(int* shownFlag, QWidget* parent)
    : QDialog(parent), ShownFlag(shownFlag), ui_(std::make_unique<Ui::ABOUT>()) {
    ui_->setupUi(this);
    setModal(false);
    Control<QLabel>(this, kAboutBitmap)->setPixmap(ConverterBitmap(kAboutBitmap));
    // The flag belongs to the caller and is cleared before the box closes, so whoever reads it
    // after the close finds 0.
    connect(Control<QPushButton>(this, IDOK), &QPushButton::clicked, this, [this] {
        *ShownFlag = 0;
        close();
    });
}

// Defaulted here and not in the header, because unique_ptr needs the complete Ui type to delete it
// and the header just declares that type. The other destructors in this file follow the same rule.
CONVABOUTDIAL::~CONVABOUTDIAL() = default;

SELECTFILEDIAL::SELECTFILEDIAL(CONVOPTIONS* options, QWidget* parent)
    : QDialog(parent), Options(options), ui_(std::make_unique<Ui::SELECTFILE>()) {
    ui_->setupUi(this);
    Control<QLabel>(this, IDC_SELECT_TEXT)
        ->setText(QString::fromLatin1(window_texts::kPressBrowse));
    auto* browse = Control<QPushButton>(this, IDC_SELECT_BROWSE);
    browse->setIcon(ConverterBitmap(kBrowseBitmap));
    browse->setIconSize(QSize(24, 24));
    connect(browse, &QPushButton::clicked, this, &SELECTFILEDIAL::Browse);
    ConnectButtons(this, [this] { Ok(); });
}

SELECTFILEDIAL::~SELECTFILEDIAL() = default;

// Works on the shared record at once, not at OK, so a name picked here stays in it even if the
// dialog is then cancelled.
void SELECTFILEDIAL::Browse() {
    // Cleared before the file dialog opens, so leaving that dialog without a choice also drops the
    // name chosen earlier.
    Options->FileName.clear();
    platform::OpenFileRequest request;
    for (const char* filter : window_texts::kOpenFileFilters)
        request.filters << QString::fromLatin1(filter);
    const platform::OpenFileResult chosen = platform::GetOpenFileName(this, request);
    if (!chosen.path.isEmpty()) Options->FileName = CommandLineName(chosen.path);
    // An error is reported apart from an empty path, since a plain cancel also gives no path and
    // needs no message.
    if (chosen.error != 0) {
        platform::ShowMessageBox(
            this, std::string(dialog_text::kOpenFileError) + std::to_string(chosen.error),
            window_texts::kWarningCaption, platform::MessageIcon::Stop);
    }
    update();
    // A long path loses its middle, so the file's own name stays in sight; the whole
    // path is the tip.
    auto* shown = Control<QLabel>(this, IDC_SELECT_TEXT);
    const QString name = QString::fromLocal8Bit(Options->FileName.c_str());
    // The room for text is the contents rectangle less the label's margin on both sides: 300
    // pixels wide with a margin of 4 leaves 292.
    shown->setText(shown->fontMetrics().elidedText(
        name, Qt::ElideMiddle, shown->contentsRect().width() - 2 * shown->margin()));
    shown->setToolTip(name);
    // Runs after a cancel as well, then with an empty name, so ActionForFile must give the id of a
    // radio button on this form for that case too.
    Control<QRadioButton>(this, ActionForFile(Options->FileName))->setChecked(true);
}

void SELECTFILEDIAL::Ok() {
    // Takes the first checked action in this order. If it needs a file and none is chosen, the
    // warning is shown and the dialog stays open, so the user can still browse.
    for (int action : {IDC_SELECT_ENCODE, IDC_SELECT_DECODE, IDC_SELECT_CORRECT}) {
        if (Checked(this, action)) {
            if (NeedsChosenFile(*Options, action)) {
                platform::ShowMessageBox(this, window_texts::kPressBrowse,
                                         window_texts::kWarningCaption,
                                         platform::MessageIcon::Stop);
                return;
            }
            done(action);
            return;
        }
    }
    done(IDOK);
}

ENCODEDIAL::ENCODEDIAL(CONVOPTIONS* options, QWidget* parent)
    : QDialog(parent), Options(options), ui_(std::make_unique<Ui::ENCODE>()) {
    ui_->setupUi(this);
    platform::ApplyEditStyles(this);
    auto* count = Control<QLineEdit>(this, IDC_SPLIT_COUNT);
    // Starting counts for the three split modes. They hang on clicked, which setChecked does not
    // emit, so a mode set from code leaves the count alone.
    const std::pair<int, const char*> presets[] = {
        {IDC_SPLIT_LINES, "30"}, {IDC_SPLIT_PARTS, "10"}, {IDC_SPLIT_BYTES, "5000"}};
    for (const auto& [id, preset] : presets) {
        connect(Control<QRadioButton>(this, id), &QRadioButton::clicked, this,
                [count, text = QString::fromLatin1(preset)] { count->setText(text); });
    }
    ConnectButtons(this, [this] { Ok(); });
}

ENCODEDIAL::~ENCODEDIAL() = default;

// Copies the whole form into the record before done(), because the caller may read the options as
// soon as the result arrives.
void ENCODEDIAL::Ok() {
    Options->ClearFlags();
    Options->SplitLines = Checked(this, IDC_SPLIT_LINES);
    Options->SplitParts = Checked(this, IDC_SPLIT_PARTS);
    Options->SplitBytes = Checked(this, IDC_SPLIT_BYTES);
    // toUInt gives 0 for an empty field or text that is no number, so "abc" is stored as a
    // SplitCount of 0.
    Options->SplitCount =
        static_cast<int>(Control<QLineEdit>(this, IDC_SPLIT_COUNT)->text().toUInt());
    Options->Kill = Checked(this, IDC_OPT_KILL);
    Options->UseCR = Checked(this, IDC_OPT_USE_CR);
    Options->EndWithEx = Checked(this, IDC_OPT_END_EX);
    Options->AssumeYes = Checked(this, IDC_OPT_ASSUME_YES);
    Options->FileList = Checked(this, IDC_OPT_FILE_LIST);
    done(IDOK);
}

DECODEDIAL::DECODEDIAL(CONVOPTIONS* options, QWidget* parent)
    : QDialog(parent), Options(options), ui_(std::make_unique<Ui::DECODE>()) {
    ui_->setupUi(this);
    Control<QLineEdit>(this, IDC_OPT_FILTER)->setMaxLength(static_cast<int>(kMaxFilter));
    ConnectButtons(this, [this] { Ok(); });
}

DECODEDIAL::~DECODEDIAL() = default;

void DECODEDIAL::Ok() {
    Options->ClearFlags();
    Options->Kill = Checked(this, IDC_OPT_KILL);
    Options->AssumeYes = Checked(this, IDC_OPT_ASSUME_YES);
    Options->Extract = Checked(this, IDC_OPT_EXTRACT);
    // The filter is taken over just when Extract is checked; text left in the field otherwise has
    // no effect.
    if (Options->Extract) {
        Options->Filter = DecodeFilter(
            Control<QLineEdit>(this, IDC_OPT_FILTER)->text().toLocal8Bit().toStdString());
    }
    done(IDOK);
}

ConvProcessDialog::ConvProcessDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::PROCESS>()) {
    ui_->setupUi(this);
    setModal(false);
}

ConvProcessDialog::~ConvProcessDialog() = default;

QLabel* ConvProcessDialog::Line(int id) const {
    return Control<QLabel>(this, id);
}

// Passes the length along with the bytes, so the converted text does not depend on a closing NUL.
// The bytes are read in the local 8-bit encoding, as file names are in this file.
void ConvProcessDialog::SetLine(int id, std::string_view text) {
    const std::string shown = ShownText(text);
    Line(id)->setText(QString::fromLocal8Bit(shown.data(), static_cast<qsizetype>(shown.size())));
}

QString ConvProcessDialog::LineText(int id) const {
    return Line(id)->text();
}

}  // namespace qim
