// CALLSDIAL: the own call, the BBS's call, the connect via a node and the country
// prefixes. Both programs read these at start, hence the restart box.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "lister/qt/settings_pages.h"
#include "lister/qt/settings_texts.h"
#include "ui_206.h"

namespace qim {
namespace {

// The forwarder's own page also sets 2, a connect through the digipeaters of UNPROTOVIA,
// which this page cannot show.
constexpr int kModeNode = 1;
constexpr int kModeDigipeaters = 2;

}  // namespace

CALLSDIAL::CALLSDIAL(TPropertySheet& sheet, Settings settings, ListerDialogs& dialogs)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog206().setupUi(w); }),
      settings_(std::move(settings)),
      dialogs_(dialogs) {}

void CALLSDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    const auto show = [this](int id, Key key, Place place = Place::Default) {
        ShowIniText(Control<QLineEdit>(id), settings_.Text(key, place));
    };
    show(104, Key::PacketMyCall, Place::SettingsPage);
    show(105, Key::BbsBbsCall, Place::SettingsPage);
    show(114, Key::BbsPrefix);
    storedMode_ = settings_.Number(Key::PacketUnprotoViaTrue);
    if (storedMode_ == kModeNode) {
        show(111, Key::PacketUnprotoVia);
        show(113, Key::PacketDigi);
        Control<QCheckBox>(110)->setChecked(true);
    }
    QObject::connect(Control<QCheckBox>(110), &QCheckBox::clicked, Window(), [this] {
        viaClicked_ = true;
        CmViaNode();
    });
    CmViaNode();
}

void CALLSDIAL::CmViaNode() {
    const bool via = Control<QCheckBox>(110)->isChecked();
    for (int id : {111, 113}) Control<QLineEdit>(id)->setEnabled(via);
    for (int id : {112, 103}) Control<QLabel>(id)->setEnabled(via);
}

int CALLSDIAL::Apply() {
    const auto text = [this](int id) { return IniTextOf(Control<QLineEdit>(id)); };
    settings_.Write(Key::PacketMyCall, text(104), Place::SettingsPage);
    settings_.Write(Key::BbsBbsCall, text(105), Place::SettingsPage);
    settings_.Write(Key::BbsPrefix, text(114));
    dialogs_.ShowMessage(settings_text::kRestartForCalls, settings_text::kBoxCaption,
                         BoxIcon::None);
    if (Control<QCheckBox>(110)->isChecked()) {
        settings_.Write(Key::PacketUnprotoViaTrue, "1");
        settings_.Write(Key::PacketUnprotoVia, text(111));
        settings_.Write(Key::PacketDigi, text(113));
    } else if (storedMode_ != kModeDigipeaters || viaClicked_) {
        // A connect via digipeaters stays unless the user chose here.
        settings_.Write(Key::PacketUnprotoViaTrue, "0");
    }
    return PSNRET_NOERROR;
}

}  // namespace qim
