// RWEDITORDIAL and HEADERFOOTERDIAL: the programs that read and write messages, the
// reader font, and the files put before and after every message sent.
#include <QLineEdit>
#include <QPushButton>

#include "common/qt/browse_file.h"
#include "lister/qt/reader_font.h"
#include "lister/qt/settings_pages.h"
#include "lister/qt/settings_texts.h"
#include "ui_200.h"
#include "ui_201.h"

namespace qim {
namespace {

// A cancelled or failed dialog leaves the edit as it was, so OK cannot erase the setting.
// The path chosen is shown as the bytes of its name, so OK stores those bytes.
void Browse(QLineEdit* edit, std::string_view title, QWidget* owner) {
    // An empty result means that no file was chosen. Only the edit changes here; the setting is
    // written when the page's Apply runs.
    const std::string chosen = BrowseFileName(title, owner, settings_text::kBrowseFilters,
                                              settings_text::kBrowseFilterIndex);
    if (!chosen.empty()) ShowIniText(edit, chosen);
}

}  // namespace

RWEDITORDIAL::RWEDITORDIAL(TPropertySheet& sheet, Settings settings)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog201().setupUi(w); }),
      settings_(std::move(settings)) {}

// Fills the edits before the buttons are connected. The button ids run against the edit ids: 107
// browses for edit 104 (the reading program) and 108 for edit 106 (the writing program).
void RWEDITORDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    ShowIniText(Control<QLineEdit>(106), settings_.Text(Key::BbsWriteEditor, Place::SettingsPage));
    ShowIniText(Control<QLineEdit>(104), settings_.Text(Key::BbsReadEditor, Place::SettingsPage));
    // Window() is the context object, so Qt drops the connection when that widget is destroyed.
    // The lambda holds a bare pointer to the page, which must therefore live as long as the button
    // can be clicked.
    QObject::connect(Control<QPushButton>(107), &QPushButton::clicked, Window(),
                     [this] { CmBrowseRead(); });
    QObject::connect(Control<QPushButton>(108), &QPushButton::clicked, Window(),
                     [this] { CmBrowseWrite(); });
    QObject::connect(Control<QPushButton>(110), &QPushButton::clicked, Window(),
                     [this] { CmFonts(); });
}

void RWEDITORDIAL::CmBrowseRead() {
    Browse(Control<QLineEdit>(104), settings_text::kBrowseHeader, Window());
}

void RWEDITORDIAL::CmBrowseWrite() {
    Browse(Control<QLineEdit>(106), settings_text::kBrowseFooter, Window());
}

// The font dialog gets the page's settings directly. Apply has no font step, so the choice does
// not pass through it.
void RWEDITORDIAL::CmFonts() {
    ChooseReaderFont(Window(), settings_);
}

// Both programs are written on every Apply, edited or not. The keys and Place::SettingsPage match
// those in SetupWindow; change them together, or the page would show one entry and save another.
int RWEDITORDIAL::Apply() {
    settings_.Write(Key::BbsWriteEditor, IniTextOf(Control<QLineEdit>(106)), Place::SettingsPage);
    settings_.Write(Key::BbsReadEditor, IniTextOf(Control<QLineEdit>(104)), Place::SettingsPage);
    return PSNRET_NOERROR;
}

HEADERFOOTERDIAL::HEADERFOOTERDIAL(TPropertySheet& sheet, Settings settings)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog200().setupUi(w); }),
      settings_(std::move(settings)) {}

// Edit 105 holds the file put before a message and 106 the one put after it. Here the buttons
// follow the edits' order: 107 fills 105 and 108 fills 106.
void HEADERFOOTERDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    ShowIniText(Control<QLineEdit>(105),
                settings_.Text(Key::BbsHeaderFileStart, Place::SettingsPage));
    ShowIniText(Control<QLineEdit>(106),
                settings_.Text(Key::BbsHeaderFileEnd, Place::SettingsPage));
    QObject::connect(Control<QPushButton>(107), &QPushButton::clicked, Window(),
                     [this] { CmBrowseHeader(); });
    QObject::connect(Control<QPushButton>(108), &QPushButton::clicked, Window(),
                     [this] { CmBrowseFooter(); });
}

void HEADERFOOTERDIAL::CmBrowseHeader() {
    Browse(Control<QLineEdit>(105), settings_text::kBrowseHeader, Window());
}

void HEADERFOOTERDIAL::CmBrowseFooter() {
    Browse(Control<QLineEdit>(106), settings_text::kBrowseFooter, Window());
}

// Stores the texts as they stand in the edits, without checking that the files exist, and never
// holds the sheet open.
int HEADERFOOTERDIAL::Apply() {
    settings_.Write(Key::BbsHeaderFileStart, IniTextOf(Control<QLineEdit>(105)),
                    Place::SettingsPage);
    settings_.Write(Key::BbsHeaderFileEnd, IniTextOf(Control<QLineEdit>(106)), Place::SettingsPage);
    return PSNRET_NOERROR;
}

}  // namespace qim
