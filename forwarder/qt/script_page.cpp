// SCRIPTDIAL: the connect and disconnect script files.
#include <QLineEdit>
#include <QPushButton>

#include "common/qt/browse_file.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "forwarder/qt/settings_pages.h"
#include "resources/forwarder/ui_5.h"

namespace qim {

namespace {

// An empty value, or one that begins with a space, means no script and is shown as the
// placeholder. Passing data() without a length works because kNoScript views a whole string
// literal, which ends in a null character.
QString Shown(const std::string& value) {
    if (value.empty() || value.front() == ' ') return QString::fromUtf8(text::kNoScript.data());
    return QString::fromStdString(value);
}

// The inverse of Shown: the placeholder goes back to an empty value, so it never reaches the
// settings as a file name. A stored " A.SCR" is shown as "(NOTHING)" and is therefore written back
// empty.
std::string Stored(const QString& shown) {
    const std::string value = shown.toStdString();
    return value == text::kNoScript ? std::string() : value;
}

}  // namespace

SCRIPTDIAL::SCRIPTDIAL(TPropertySheet& sheet, Settings settings)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog5().setupUi(w); }),
      settings_(std::move(settings)) {}

void SCRIPTDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    Control<QLineEdit>(103)->setText(
        Shown(settings_.Text(Key::ScriptConnect, Place::SettingsPage)));
    Control<QLineEdit>(107)->setText(
        Shown(settings_.Text(Key::ScriptDConnect, Place::SettingsPage)));
    QObject::connect(Control<QPushButton>(104), &QPushButton::clicked, Window(),
                     [this] { CmBrowseConnect(); });
    QObject::connect(Control<QPushButton>(108), &QPushButton::clicked, Window(),
                     [this] { CmBrowseDisconnect(); });
}

void SCRIPTDIAL::CmBrowseConnect() {
    const std::string chosen =
        BrowseFileName(text::kBrowseScriptStart, Window(), text::kBrowseFilters);
    // An empty name leaves the field as it was. A chosen one changes only the field; the settings
    // follow in Apply.
    if (!chosen.empty()) Control<QLineEdit>(103)->setText(QString::fromStdString(chosen));
}

void SCRIPTDIAL::CmBrowseDisconnect() {
    const std::string chosen =
        BrowseFileName(text::kBrowseScriptEnd, Window(), text::kBrowseFilters);
    if (!chosen.empty()) Control<QLineEdit>(107)->setText(QString::fromStdString(chosen));
}

int SCRIPTDIAL::Apply() {
    // Both fields go through Stored, including text typed by hand; whether the file exists is not
    // checked here.
    settings_.Write(Key::ScriptConnect, Stored(Control<QLineEdit>(103)->text()),
                    Place::SettingsPage);
    settings_.Write(Key::ScriptDConnect, Stored(Control<QLineEdit>(107)->text()),
                    Place::SettingsPage);
    return PSNRET_NOERROR;
}

}  // namespace qim
