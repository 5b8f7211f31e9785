// MIDDIAL and LISTDIAL: the message counter, the size the BBS list is trimmed to and the
// size of each part of a binary file. Numbers are shown as stored and written back only
// when the user changed them: a plain OK must never lower the counter (the BBS would
// refuse the reused message ids) nor trim the list harder.
#include <QSpinBox>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/msg_counter.h"
#include "lister/qt/settings_pages.h"
#include "ui_205.h"
#include "ui_207.h"

namespace qim {
namespace {

constexpr int kNumberMax = std::numeric_limits<int>::max();
// A binary file is cut into parts of this size: it divides.
constexpr int kFileSizeFloor = 1;

int Shown(long long stored) {
    return static_cast<int>(
        std::clamp<long long>(stored, std::numeric_limits<int>::min(), kNumberMax));
}

}  // namespace

void NumberField::Attach(QSpinBox* box, long long stored, int floor) {
    box_ = box;
    floor_ = floor;
    const int shown = Shown(stored);
    box->setRange(std::min(floor, shown), kNumberMax);
    box->setValue(shown);
    edited_ = false;
    QObject::connect(box, &QSpinBox::valueChanged, box, [this] { edited_ = true; });
}

void NumberField::Clear(QSpinBox* box) {
    Attach(box, floor_);
    // The minimum shows as an empty edit.
    box->setSpecialValueText(QStringLiteral(" "));
}

std::optional<std::string> NumberField::Edited() const {
    if (!edited_ || !box_) return std::nullopt;
    return std::to_string(std::max(box_->value(), floor_));
}

MIDDIAL::MIDDIAL(TPropertySheet& sheet, Settings settings)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog205().setupUi(w); }),
      settings_(std::move(settings)) {}

void MIDDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    auto* box = Control<QSpinBox>(105);
    if (const std::optional<std::int32_t> counter = ReadMsgCounter()) {
        mid_.Attach(box, *counter);
    } else {
        mid_.Clear(box);
    }
}

int MIDDIAL::Apply() {
    const std::optional<std::string> edited = mid_.Edited();
    if (!edited) return PSNRET_NOERROR;
    settings_.Write(Key::BbsMid, *edited);
    // The next message gets this number + 1; a missing counter is not made here, and the
    // next message tells of it when it draws its number.
    (void)WriteMsgCounter(static_cast<std::int32_t>(std::strtol(edited->c_str(), nullptr, 10)));
    return PSNRET_NOERROR;
}

LISTDIAL::LISTDIAL(TPropertySheet& sheet, Settings settings)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog207().setupUi(w); }),
      settings_(std::move(settings)) {}

void LISTDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    active_.Attach(Control<QSpinBox>(105), settings_.Number(Key::BbsActive));
    const std::string size = settings_.Text(Key::BbsMaxFileSendSize, Place::SettingsPage);
    fileSize_.Attach(Control<QSpinBox>(108), std::strtoll(size.c_str(), nullptr, 10),
                     kFileSizeFloor);
}

int LISTDIAL::Apply() {
    if (const auto active = active_.Edited()) settings_.Write(Key::BbsActive, *active);
    if (const auto size = fileSize_.Edited())
        settings_.Write(Key::BbsMaxFileSendSize, *size, Place::SettingsPage);
    return PSNRET_NOERROR;
}

}  // namespace qim
