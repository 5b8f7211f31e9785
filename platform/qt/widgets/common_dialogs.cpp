/*
 * Shows the colour, font, file and print dialogs and returns the user's choice, or an empty result
 * when the dialog is cancelled. Each dialog function first asks the shared hooks: a hook that is
 * set answers in place of the dialog, and no window opens. Otherwise the function builds a Qt
 * dialog, adjusts it, runs it modally and reads the choice from it. The open and save dialogs
 * share their filter handling.
 */
#include "platform/qt/widgets/common_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace platform {

namespace {

// Created on first use and shared by the whole program; a hook left empty means the real dialog is
// shown.
CommonDialogHooks& Hooks() {
    static CommonDialogHooks hooks;
    return hooks;
}

// "Text Files (*.txt)" -> "Text Files (*.txt *.TXT)": DOS names come in any case. DOS
// lists patterns with ";" too, and its "*.*" matches names without a dot as well.
QString EitherCase(const QString& filter) {
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    static const QRegularExpression separators(QStringLiteral("[ ;]"));
    const QRegularExpressionMatch match = patterns.match(filter);
    if (!match.hasMatch()) return filter;
    QStringList all;
    for (const QString& pattern : match.captured(1).split(separators, Qt::SkipEmptyParts)) {
        const QString any = pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
        // The forms of one pattern often coincide, so repeats are dropped: "*.txt;*.Doc" becomes
        // "*.txt *.TXT *.Doc *.doc *.DOC", and "*.*" becomes "*.* *".
        for (const QString& form : {pattern, pattern.toLower(), pattern.toUpper(), any}) {
            if (!all.contains(form)) all << form;
        }
    }
    QString result = filter;
    // The match positions were taken in `filter`; they fit `result` because it is still an
    // unchanged copy. Only the first pair of parentheses is rewritten.
    result.replace(match.capturedStart(1), match.capturedLength(1), all.join(QLatin1Char(' ')));
    return result;
}

void SetFilters(QFileDialog& dialog, const OpenFileRequest& request) {
    QStringList filters;
    for (const QString& filter : request.filters) filters << EitherCase(filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        const bool inRange = request.selectedFilter >= 0 && request.selectedFilter < filters.size();
        // Selection goes by text, so it needs the rewritten filter, not the one in the request. An
        // index outside the list, such as -1, selects the first.
        dialog.selectNameFilter(filters[inRange ? request.selectedFilter : 0]);
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
}

// The dialog's Open button stays disabled for a typed name its filter does not list; a
// file typed by name opens whatever its type, the filter only chooses what is listed.
class TypedFileOpens final : public QObject {
  public:
    // Being a child of the dialog, this object is deleted with it. It watches both the text and
    // the button: whichever order the dialog handles a keystroke in, a later disabling of the
    // button arrives as an EnabledChange event.
    TypedFileOpens(QFileDialog& dialog, QLineEdit& name, QAbstractButton& open)
        : QObject(&dialog), dialog_(dialog), name_(name), open_(open) {
        open.installEventFilter(this);
        connect(&name, &QLineEdit::textChanged, this, [this] { Enable(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &open_ && event->type() == QEvent::EnabledChange) Enable();
        // False lets the button handle the event as usual.
        return false;
    }

  private:
    void Enable() {
        // Enabling the button sends another EnabledChange event, which leads back here; the
        // isEnabled test ends that round.
        if (open_.isEnabled() || !TypedFile()) return;
        open_.setEnabled(true);
    }
    bool TypedFile() const {
        const QString typed = name_.text();
        if (typed.isEmpty()) return false;
        // A relative name is looked up in the folder the dialog shows, not in the program's
        // current one. Folders and missing files do not count, so for them the dialog's own
        // decision stands.
        const QFileInfo file(QDir::isAbsolutePath(typed) ? typed
                                                         : dialog_.directory().filePath(typed));
        return file.isFile();
    }

    QFileDialog& dialog_;
    QLineEdit& name_;
    QAbstractButton& open_;
};

}  // namespace

// Entry 0 is nearly black, and entry n after it has n * 16 in each channel: entry 2 is 0x202020.
// The last loop sets the alpha byte, giving 0xFF202020, the opaque form ChooseColor also stores.
CustomColors GreyCustomColors() {
    CustomColors greys{};
    greys[0] = 0x010101;
    for (std::size_t n = 1; n < greys.size(); ++n) greys[n] = static_cast<QRgb>(n * 0x101010);
    for (QRgb& grey : greys) grey |= 0xFF000000u;
    return greys;
}

void ShowColourSwatch(QPushButton* button, const QColor& colour) {
    if (button == nullptr) return;
    QPixmap swatch(14, 14);
    swatch.fill(colour);
    // With a one-pixel pen the outline reaches one pixel past the given width and height, so 13
    // frames all 14 pixels. The temporary painter ends with this statement, before the pixmap is
    // used for the icon.
    QPainter(&swatch).drawRect(0, 0, 13, 13);
    button->setIcon(QIcon(swatch));
}

std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial, CustomColors& custom) {
    if (Hooks().color) return Hooks().color(initial, custom);
    // The dialog keeps one table for the whole program; each caller brings its own.
    for (int i = 0; i < static_cast<int>(custom.size()); ++i) {
        QColorDialog::setCustomColor(i, QColor::fromRgb(custom[static_cast<std::size_t>(i)]));
    }
    QColorDialog dialog(initial, owner);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Read back before the result is checked: custom colours defined in the dialog are kept even
    // when it is cancelled.
    for (int i = 0; i < static_cast<int>(custom.size()); ++i) {
        custom[static_cast<std::size_t>(i)] = QColorDialog::customColor(i).rgb();
    }
    if (!ok) return std::nullopt;
    return dialog.selectedColor();
}

// Asks which font is really drawn for the request and returns its style name, but only if the font
// database lists that style for the family; otherwise the result is empty.
QString DrawnFontStyle(const QFont& font) {
    const QFontInfo drawn(font);
    const QString style = drawn.styleName();
    return QFontDatabase::styles(drawn.family()).contains(style) ? style : QString();
}

std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial) {
    if (Hooks().font) return Hooks().font(initial);
    // The dialog looks the style up by name and, not finding it, opens on the face's
    // first style: a plain font would turn oblique or bold on an unchanged OK.
    QFont start = initial;
    // A style name the caller has set is left alone.
    if (start.styleName().isEmpty()) {
        start.setStyleName(DrawnFontStyle(start));
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, owner);
    if (!ok) return std::nullopt;
    return chosen;
}

std::optional<QFont> ChooseScreenFont(QWidget* owner, const QFont* initial) {
    if (Hooks().screenFont) return Hooks().screenFont(initial);
    QFontDialog dialog(owner);
    // The steps below search the dialog's child widgets, which a native dialog would not offer.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (initial != nullptr) dialog.setCurrentFont(*initial);
    // The effects are the group that holds the dialog's check boxes; the sample beside
    // them keeps the height of the two.
    int effectsHeight = 0;
    // A group with two check boxes is met twice, which changes nothing: the larger height is kept
    // and hiding again has no effect.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        if (auto* group = qobject_cast<QGroupBox*>(box->parentWidget())) {
            effectsHeight = std::max(effectsHeight, group->sizeHint().height());
            group->hide();
        }
    }
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        // isHidden is true only for what was hidden explicitly. isVisible would not do here, as
        // nothing is visible before exec.
        if (!group->isHidden()) group->setMinimumHeight(effectsHeight);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFont();
}

OpenFileResult GetOpenFileName(QWidget* owner, const OpenFileRequest& request) {
    if (Hooks().openFile) return Hooks().openFile(request);
    QFileDialog dialog(owner, request.title);
    // Not where some program last browsed.
    dialog.setDirectory(QDir::currentPath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    SetFilters(dialog, request);
    dialog.setOption(QFileDialog::ReadOnly, false);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
    // Without these widgets the dialog still works, but its filter then decides which typed names
    // can be opened.
    if (name != nullptr && open != nullptr) new TypedFileOpens(dialog, *name, *open);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return OpenFileResult{dialog.selectedFiles().front(), 0};
}

OpenFileResult GetSaveFileName(QWidget* owner, const OpenFileRequest& request,
                               const QString& initial) {
    if (Hooks().saveFile) return Hooks().saveFile(request, initial);
    QFileDialog dialog(owner, request.title);
    // AnyFile accepts a name that does not exist yet, as saving needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetFilters(dialog, request);
    if (!initial.isEmpty()) dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return OpenFileResult{dialog.selectedFiles().front(), 0};
}

// The dialog puts the chosen settings into the caller's printer; true means the user accepted, and
// printing is left to the caller.
bool RunPrintDialog(QPrinter& printer, QWidget* owner) {
    if (Hooks().print) return Hooks().print(printer);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

// Replaces the whole set, so a hook missing from the new one is gone; a default-constructed set
// brings back the state at program start.
void SetCommonDialogHooks(CommonDialogHooks hooks) {
    Hooks() = std::move(hooks);
}

}  // namespace platform
