#include "platform/qt/widgets/message_box.h"

#include <QMessageBox>
#include <QString>

namespace platform {

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                    MessageIcon icon) {
    if (Hook()) {
        Hook()(text, caption, icon);
        return;
    }
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    if (icon == MessageIcon::Stop) shown = QMessageBox::Critical;
    if (icon == MessageIcon::Information) shown = QMessageBox::Information;
    if (icon == MessageIcon::Warning) shown = QMessageBox::Warning;
    QMessageBox box(shown, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok, owner);
    box.exec();
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

}  // namespace platform
