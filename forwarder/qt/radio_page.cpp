// RADIODIAL: the BBS's radio port, the calls, the packet length, how the BBS is reached
// and the country prefixes.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "forwarder/fwd_texts.h"
#include "forwarder/fwdwin.h"
#include "forwarder/qt/find_port.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "forwarder/qt/settings_pages.h"
#include "resources/forwarder/ui_3.h"

namespace qim {

namespace {

QString Text(const Settings& settings, Key key) {
    return QString::fromStdString(settings.Text(key, Place::SettingsPage));
}

}  // namespace

// The port names are copied, but the state is kept as a pointer, so that Apply sees the link as it
// is at that moment and not as it was when the sheet opened. The pointer must stay valid as long
// as the page.
RADIODIAL::RADIODIAL(TPropertySheet& sheet, Settings settings,
                     const std::array<std::string, kMaxPorts>& portNames, int portCount, int port,
                     const int* state, MessageBoxes& boxes)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog3().setupUi(w); }),
      settings_(std::move(settings)),
      portNames_(portNames),
      portCount_(portCount),
      port_(port),
      state_(state),
      boxes_(boxes) {}

void RADIODIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    auto* ports = Control<QComboBox>(109);
    ports->addItems(PortListLines(portNames_, portCount_));
    // A port outside the list selects nothing: port 3 in a list of two lines gives index -1.
    ports->setCurrentIndex(port_ >= 0 && port_ < ports->count() ? port_ : -1);
    Control<QLineEdit>(104)->setText(Text(settings_, Key::PacketMyCall));
    Control<QLineEdit>(105)->setText(Text(settings_, Key::BbsBbsCall));
    Control<QLineEdit>(118)->setText(Text(settings_, Key::PacketPacLen));
    const int mode = settings_.Number(Key::PacketUnprotoViaTrue);
    // Modes 1 and 2 select buttons 110 and 121 and fill the two path fields. Mode 0 selects 120
    // and leaves those fields empty, even if the settings hold values for them.
    if (mode == 1 || mode == 2) {
        Control<QLineEdit>(111)->setText(Text(settings_, Key::PacketUnprotoVia));
        Control<QLineEdit>(113)->setText(Text(settings_, Key::PacketDigi));
        Control<QRadioButton>(mode == 1 ? 110 : 121)->setChecked(true);
    } else if (mode == 0) {
        Control<QRadioButton>(120)->setChecked(true);
    }
    for (int id : {120, 110, 121}) {
        QObject::connect(Control<QRadioButton>(id), &QRadioButton::clicked, Window(),
                         [this] { CmConnectMode(); });
    }
    // setChecked does not emit clicked, so the first enabling of the path fields has to be done by
    // hand.
    CmConnectMode();
    Control<QLineEdit>(114)->setText(Text(settings_, Key::BbsPrefix));
}

void RADIODIAL::CmConnectMode() {
    // Both path modes use the same two fields and labels; with 120 chosen, or no button at all,
    // they are disabled.
    const bool path =
        Control<QRadioButton>(110)->isChecked() || Control<QRadioButton>(121)->isChecked();
    Control<QLineEdit>(111)->setEnabled(path);
    Control<QLineEdit>(113)->setEnabled(path);
    Control<QLabel>(112)->setEnabled(path);
    Control<QLabel>(103)->setEnabled(path);
}

int RADIODIAL::Apply() {
    // The message does not stop the writing: the new values still go to the settings. The running
    // link keeps its old ones, because FwdMdiClient::PropertiesApplied returns before it takes
    // them over when the state is not idle.
    if (*state_ != FWD_STATE_IDLE) {
        boxes_.ShowMessage(text::kCallsWhileConnected, text::kMailrunCaption, BoxIcon::None);
    }
    // Without ports the stored number is 0, whatever the list box has as its current index.
    const int index = portCount_ <= 0 ? 0 : Control<QComboBox>(109)->currentIndex();
    settings_.Write(Key::PacketPort, std::to_string(index));
    const auto text = [this](int id) { return Control<QLineEdit>(id)->text().toStdString(); };
    settings_.Write(Key::PacketMyCall, text(104), Place::SettingsPage);
    settings_.Write(Key::BbsBbsCall, text(105), Place::SettingsPage);
    settings_.Write(Key::PacketPacLen, text(118), Place::SettingsPage);
    settings_.Write(Key::BbsPrefix, text(114), Place::SettingsPage);
    // The same numbers SetupWindow reads back: 110 is "1", 121 is "2", anything else "0".
    const char* mode = Control<QRadioButton>(110)->isChecked()   ? "1"
                       : Control<QRadioButton>(121)->isChecked() ? "2"
                                                                 : "0";
    settings_.Write(Key::PacketUnprotoViaTrue, mode);
    // With mode "0" the path fields are not written, so the path stored earlier stays in the
    // settings.
    if (mode[0] != '0') {
        settings_.Write(Key::PacketUnprotoVia, text(111), Place::SettingsPage);
        settings_.Write(Key::PacketDigi, text(113), Place::SettingsPage);
    }
    settings_.Write(Key::BbsPrefix, text(114), Place::SettingsPage);
    return PSNRET_NOERROR;
}

}  // namespace qim
