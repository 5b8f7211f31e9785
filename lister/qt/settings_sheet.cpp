// File > Properties: the settings sheet "QIMBBS" with its eight pages, and what its OK
// changes in the running lister.
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "lister/qt/bbs_desktop.h"
#include "lister/qt/dos_text.h"
#include "lister/qt/reader_font.h"
#include "lister/qt/settings_pages.h"
#include "lister/qt/settings_texts.h"
#include "platform/qt/widgets/dialog_controls.h"

namespace qim {
namespace {

// Wide enough that the help texts wrap into a few readable lines.
constexpr int kPageWidth = 500;

// The sheet opens at the size of its largest page, every tab in view at once.
void SizeForLargestPage(TPropertySheet& sheet) {
    auto* tabs = sheet.findChild<QTabWidget*>();
    if (tabs == nullptr) return;
    tabs->setUsesScrollButtons(false);
    sheet.SizeForLargestPage(std::max(kPageWidth, tabs->tabBar()->sizeHint().width()));
}

}  // namespace

void ShowIniText(QLineEdit* edit, std::string_view bytes) {
    platform::ShowStoredText(edit, AnsiText(bytes));
}

std::string IniTextOf(const QLineEdit* edit) {
    return AnsiBytes(edit->text());
}

std::unique_ptr<TPropertySheet> MakeListerSheet(QWidget* parent, const Settings& settings,
                                                ListerDialogs& dialogs) {
    auto sheet = std::make_unique<TPropertySheet>(AnsiText(settings_text::kSheetCaption), parent);
    new RWEDITORDIAL(*sheet, settings);
    new HEADERFOOTERDIAL(*sheet, settings);
    new READDIAL(*sheet, settings);
    new NOTREADDIAL(*sheet, settings);
    new MIDDIAL(*sheet, settings);
    new CALLSDIAL(*sheet, settings, dialogs);
    new LISTDIAL(*sheet, settings);
    new LISTSETDIAL(*sheet, settings, dialogs);
    // "Read&Write Msg" is a name, not a mnemonic.
    if (auto* tabs = sheet->findChild<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            QString caption = sheet->Pages()[static_cast<std::size_t>(i)]->Caption();
            tabs->setTabText(i, caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        }
    }
    SizeForLargestPage(*sheet);
    return sheet;
}

void BBSDSKTP::CmProperties() {
    std::unique_ptr<TPropertySheet> sheet = MakeListerSheet(this, hosts_.settings, hosts_.dialogs);
    if (sheet->Execute() == 1) PropertiesApplied();
}

void BBSDSKTP::PropertiesApplied() {
    if (bbsView_) bbsView_->RefreshColours();
}

void BBSDSKTP::CmFontSelection() {
    if (ChooseReaderFont(this, hosts_.settings) && bbsView_) bbsView_->RefreshColours();
}

}  // namespace qim
