// READDIAL and NOTREADDIAL: the word lists that select a listed header for download and
// those that cancel the selection again.
#include <QLineEdit>

#include "lister/qt/settings_pages.h"
#include "ui_203.h"
#include "ui_204.h"

namespace qim {
namespace {

// The page keeps only a span over this table, not a copy, so the table needs static storage. Each
// row ties an edit's control id to the setting that the edit shows and saves.
constexpr CriteriaField kReadFields[] = {
    {104, Key::BbsReadFrom},
    {105, Key::BbsReadTo},
    {106, Key::BbsReadBbs},
    {107, Key::BbsReadTitle},
};

// Ids 104 to 106 recur with other keys because this table goes with a different form. It has no
// title row, so this page neither loads nor writes a title setting.
constexpr CriteriaField kNotReadFields[] = {
    {104, Key::BbsNotReadFrom},
    {105, Key::BbsNotReadTo},
    {106, Key::BbsNotReadBbs},
};

}  // namespace

CriteriaPage::CriteriaPage(TPropertySheet& sheet, DialogResource resource, Settings settings,
                           std::span<const CriteriaField> fields)
    : TPropertyPageDlg(sheet, std::move(resource)),
      settings_(std::move(settings)),
      fields_(fields) {}

void CriteriaPage::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    for (const CriteriaField& field : fields_) {
        ShowIniText(Control<QLineEdit>(field.id), settings_.Text(field.key));
    }
}

// Writes every field in table order, changed or not, and always reports success, so this page
// never refuses an Apply.
int CriteriaPage::Apply() {
    for (const CriteriaField& field : fields_) {
        settings_.Write(field.key, IniTextOf(Control<QLineEdit>(field.id)));
    }
    return PSNRET_NOERROR;
}

READDIAL::READDIAL(TPropertySheet& sheet, Settings settings)
    : CriteriaPage(
          sheet, [](QWidget* w) { Ui::Dialog203().setupUi(w); }, std::move(settings), kReadFields) {
}

NOTREADDIAL::NOTREADDIAL(TPropertySheet& sheet, Settings settings)
    : CriteriaPage(
          sheet, [](QWidget* w) { Ui::Dialog204().setupUi(w); }, std::move(settings),
          kNotReadFields) {}

}  // namespace qim
