// The common dialogs the programs use: colour with a table of custom colours, font,
// open file and print. Each can be replaced by a hook, so tests answer in the user's
// place.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QPrinter;
class QPushButton;
class QWidget;

namespace platform {

using CustomColors = std::array<QRgb, 16>;

// The custom colours a colour button starts with: 0x010101, then the greys 0x101010 to
// 0xF0F0F0.
CustomColors GreyCustomColors();

// Opens on `initial`; the user's custom colours stay in `custom`. nullopt on Cancel.
std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial, CustomColors& custom);

// A colour button shows the colour it keeps as a small swatch.
void ShowColourSwatch(QPushButton* button, const QColor& colour);

// The face's own name of the style `font` is drawn in, when the face lists it; else empty.
QString DrawnFontStyle(const QFont& font);

// Opens on `initial`, in its style name, else in the style it is drawn in. nullopt on
// Cancel.
std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial);

// A font dialog without the effects part (no underline, strike-out or colour to choose),
// opening on `initial`, or on no font of the caller's when that is null. nullopt on Cancel.
std::optional<QFont> ChooseScreenFont(QWidget* owner, const QFont* initial);

struct OpenFileRequest {
    QString title;
    // Each "Name (patterns)"; patterns match in either case.
    QStringList filters;
    // The filter shown first (from 0); one out of range selects the first.
    int selectedFilter = 0;
    QString defaultSuffix;
};

struct OpenFileResult {
    QString path;   // empty when cancelled or failed
    int error = 0;  // the dialog's failure code; 0 when the user cancelled
};

// Only existing files in existing folders. Starts in the current directory, which stays
// as it is; the filters choose what is listed, a file typed by name opens whatever its
// type.
OpenFileResult GetOpenFileName(QWidget* owner, const OpenFileRequest& request);

// The save dialog on the same request, starting from `initial`; it asks before an existing
// file is replaced.
OpenFileResult GetSaveFileName(QWidget* owner, const OpenFileRequest& request,
                               const QString& initial);

// The print dialog on `printer`; true when the user chose to print.
bool RunPrintDialog(QPrinter& printer, QWidget* owner);

struct CommonDialogHooks {
    std::function<std::optional<QColor>(const QColor& initial, CustomColors& custom)> color;
    std::function<std::optional<QFont>(const QFont& initial)> font;
    std::function<OpenFileResult(const OpenFileRequest& request)> openFile;
    std::function<bool(QPrinter& printer)> print;
    std::function<std::optional<QFont>(const QFont* initial)> screenFont;
    std::function<OpenFileResult(const OpenFileRequest& request, const QString& initial)> saveFile;
};
// Hooks left empty use the real dialogs.
void SetCommonDialogHooks(CommonDialogHooks hooks);

}  // namespace platform
