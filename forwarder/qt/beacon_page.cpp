// BEACONDIAL: the beacon text file and the interval, shown in minutes.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "common/qt/browse_file.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "forwarder/qt/settings_pages.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "resources/forwarder/ui_2.h"

namespace qim {

// The up-down's arrows stop here; the edit takes any number of minutes whose seconds the
// forwarder can hold.
inline constexpr int kBeaconArrowMax = 10000;
inline constexpr int kBeaconMinutesMax = std::numeric_limits<std::int32_t>::max() / 60;

BEACONDIAL::BEACONDIAL(TPropertySheet& sheet, Settings settings)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog2().setupUi(w); }),
      settings_(std::move(settings)) {}

void BEACONDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    const long seconds = std::strtol(settings_.Text(Key::PacketBeaconEvery).c_str(), nullptr, 10);
    auto* minutes = Control<platform::UpDownEdit>(107);
    minutes->setRange(0, kBeaconMinutesMax);
    minutes->SetArrowRange(0, kBeaconArrowMax);
    minutes->setValue(static_cast<int>(seconds / 60));
    Control<QLineEdit>(103)->setText(QString::fromStdString(settings_.Text(Key::PacketBTextFile)));
    QObject::connect(Control<QPushButton>(104), &QPushButton::clicked, Window(),
                     [this] { CmBrowse(); });
}

void BEACONDIAL::CmBrowse() {
    // A cancelled dialog leaves the field as it was, so OK cannot erase the stored file.
    const std::string chosen = BrowseFileName(text::kBrowseBeacon, Window(), text::kBrowseFilters);
    if (!chosen.empty()) Control<QLineEdit>(103)->setText(QString::fromStdString(chosen));
}

int BEACONDIAL::Apply() {
    const long minutes =
        std::strtol(Control<QSpinBox>(106)->text().left(29).toStdString().c_str(), nullptr, 10);
    settings_.Write(Key::PacketBeaconEvery, std::to_string(minutes * 60));
    settings_.Write(Key::PacketBTextFile, Control<QLineEdit>(103)->text().toStdString());
    return PSNRET_NOERROR;
}

}  // namespace qim
