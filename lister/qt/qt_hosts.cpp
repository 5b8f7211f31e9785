/*
 * Carries the core's requests for boxes, questions, sounds, status text and the time over to Qt
 * and the platform widgets. Text bound for a box or the status field goes through AnsiText first,
 * while a sound's file name is passed on as it stands. The classes here keep no state of their own
 * between calls.
 */
#include "lister/qt/qt_hosts.h"

#include <QMessageBox>
#include <ctime>

#include "lister/lister_texts.h"
#include "lister/qt/dos_text.h"
#include "platform/qt/widgets/message_box.h"
#include "platform/qt/widgets/sound.h"

namespace qim {
namespace {

constexpr int kStatusFieldId = 1;

}  // namespace

platform::MessageIcon ShownIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return platform::MessageIcon::Information;
        case BoxIcon::Stop:
            return platform::MessageIcon::Stop;
        case BoxIcon::Exclamation:
            return platform::MessageIcon::Warning;
        case BoxIcon::None:
            break;
    }
    // BoxIcon::None arrives here by its break, as would a value outside the enumeration, so there
    // is always an icon to return.
    return platform::MessageIcon::None;
}

void QtListerDialogs::ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon) {
    platform::ShowMessageBox(nullptr, AnsiText(text).toStdString(), AnsiText(caption).toStdString(),
                             ShownIcon(icon));
}

bool QtListerDialogs::AskYesNo(std::string_view text, std::string_view caption, BoxIcon icon) {
    QMessageBox box(icon == BoxIcon::Stop          ? QMessageBox::Critical
                    : icon == BoxIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon,
                    AnsiText(caption), AnsiText(text), QMessageBox::Yes | QMessageBox::No);
    // Escape and the title bar's close button count as No in a Yes/No box, so true means that Yes
    // was really pressed.
    return box.exec() == QMessageBox::Yes;
}

void QtListerDialogs::PlaySoundAndWait(std::string_view soundFile) {
    platform::PlaySound(soundFile);
}

StatusField::StatusField(QWidget* parent)
    : platform::TextGadget(kWidthChars, kStatusFieldId, parent) {
    setObjectName(QStringLiteral("StatusText"));
    SetStatusText(lister_text::kStatusIdle);
}

void StatusField::SetStatusText(std::string_view text) {
    setText(AnsiText(text));
}

std::tm SystemClock::LocalNow() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own structure, so another thread asking for the time cannot
    // overwrite this result.
    localtime_r(&now, &local);
    return local;
}

}  // namespace qim
