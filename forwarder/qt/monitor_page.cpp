// MONITORDIAL: the kinds of monitored frames, one pane per port, the scroll-back lines and
// the pane colours.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "forwarder/qt/settings_pages.h"
#include "platform/qt/widgets/colorref.h"
#include "resources/forwarder/ui_1.h"

namespace qim {

namespace {

// Parses the setting as decimal and keeps the low 32 bits, so "-1" becomes 0xFFFFFFFF. Text that
// does not begin with a number gives 0, which is black.
std::uint32_t ColourSetting(const Settings& settings, Key key) {
    return static_cast<std::uint32_t>(std::strtol(settings.Text(key).c_str(), nullptr, 10));
}

void ShowColour(QPushButton* button, std::uint32_t colour) {
    platform::ShowColourSwatch(button, platform::FromColorRef(colour));
}

}  // namespace

platform::CustomColors& HeaderCustomColors() {
    static platform::CustomColors colours = platform::GreyCustomColors();
    return colours;
}

// A separate set from the header's, so that custom colours kept for one button do not show up
// under the other.
platform::CustomColors& MineCustomColors() {
    static platform::CustomColors colours = platform::GreyCustomColors();
    return colours;
}

// The colours are read from settings_, not from the moved-from parameter. This relies on settings_
// being declared before both colour members.
MONITORDIAL::MONITORDIAL(TPropertySheet& sheet, Settings settings)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog1().setupUi(w); }),
      settings_(std::move(settings)),
      headerColour_(ColourSetting(settings_, Key::PacketHeaderColor)),
      mineColour_(ColourSetting(settings_, Key::PacketMyCallColor)) {}

void MONITORDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    // A stored 38 (0x26) ticks boxes 102, 103 and 105, whose bits are 0x02, 0x04 and 0x20.
    const auto bits = static_cast<unsigned>(settings_.Number(Key::PacketMonitor));
    for (const MonitorBox& box : kMonitorBoxes) {
        Control<QCheckBox>(box.id)->setChecked((bits & box.bit) != 0);
    }
    Control<QCheckBox>(110)->setChecked(settings_.Number(Key::PacketMultiMonitor) != 0);
    Control<QLineEdit>(107)->setText(
        QString::fromStdString(settings_.Text(Key::PacketScrollBuffer, Place::SettingsPage)));
    QObject::connect(Control<QPushButton>(112), &QPushButton::clicked, Window(),
                     [this] { CmHeaderColor(); });
    QObject::connect(Control<QPushButton>(113), &QPushButton::clicked, Window(),
                     [this] { CmMineColor(); });
    ShowColour(Control<QPushButton>(112), headerColour_);
    ShowColour(Control<QPushButton>(113), mineColour_);
}

// A dialog closed without a choice leaves the colour as it was. A choice changes only the page's
// member; the setting waits for Apply.
void MONITORDIAL::ChooseColour(std::uint32_t& colour, platform::CustomColors& custom) {
    const auto chosen = platform::ChooseColor(Window(), platform::FromColorRef(colour), custom);
    if (chosen) colour = platform::ToColorRef(*chosen);
}

void MONITORDIAL::CmHeaderColor() {
    ChooseColour(headerColour_, HeaderCustomColors());
    ShowColour(Control<QPushButton>(112), headerColour_);
}

void MONITORDIAL::CmMineColor() {
    ChooseColour(mineColour_, MineCustomColors());
    ShowColour(Control<QPushButton>(113), mineColour_);
}

int MONITORDIAL::Apply() {
    // The word is built from zero, so it holds only bits listed in kMonitorBoxes. Boxes 102 and
    // 105 alone give 0x22, written as 34.
    unsigned bits = 0;
    for (const MonitorBox& box : kMonitorBoxes) {
        if (Control<QCheckBox>(box.id)->isChecked()) bits |= box.bit;
    }
    settings_.WriteNumber(Key::PacketMonitor, static_cast<int>(bits));
    // PropertiesApplied compares this number with the running forwarder's multiMonitor_ to decide
    // whether to ask for a restart.
    settings_.Write(Key::PacketMultiMonitor, Control<QCheckBox>(110)->isChecked() ? "1" : "0");
    // Uses the same Place as the read in SetupWindow, so the page shows again what it stored.
    settings_.Write(Key::PacketScrollBuffer, Control<QLineEdit>(107)->text().toStdString(),
                    Place::SettingsPage);
    // Written as a signed number, which ColourSetting turns back into the same 32 bits: 0xFFFFFFFF
    // is stored as "-1".
    settings_.Write(Key::PacketMyCallColor, std::to_string(static_cast<std::int32_t>(mineColour_)));
    settings_.Write(Key::PacketHeaderColor,
                    std::to_string(static_cast<std::int32_t>(headerColour_)));
    return PSNRET_NOERROR;
}

}  // namespace qim
