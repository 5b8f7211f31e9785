/*
 * Runs modal Qt boxes and turns the button that closed a question into a bool or a BoxAnswer. Each
 * of the three box functions first looks at its own replaceable hook; a hook that is set answers
 * in place of the box, and no QMessageBox is built. The setters overwrite a process-wide value
 * without locking.
 */
#include "platform/qt/widgets/message_box.h"

#include <QMessageBox>
#include <QString>

namespace platform {

namespace {

// Built on the first call, so a setter may run before main. It starts empty, and an empty function
// tests false, which selects the real box.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

QuestionBoxHook& QuestionHook() {
    static QuestionBoxHook hook;
    return hook;
}

YesNoCancelHook& YesNoCancel() {
    static YesNoCancelHook hook;
    return hook;
}

QString FromUtf8(std::string_view text) {
    // The size goes along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                    MessageIcon icon, MessageButtons buttons) {
    if (Hook()) {
        // The hook receives neither the owner nor the buttons.
        Hook()(text, caption, icon);
        return;
    }
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    if (icon == MessageIcon::Stop) shown = QMessageBox::Critical;
    if (icon == MessageIcon::Information) shown = QMessageBox::Information;
    if (icon == MessageIcon::Warning) shown = QMessageBox::Warning;
    QMessageBox box(shown, FromUtf8(caption), FromUtf8(text),
                    buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                        : QMessageBox::Ok,
                    owner);
    box.exec();
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

bool AskQuestion(QWidget* owner, std::string_view text, std::string_view caption) {
    if (QuestionHook()) return QuestionHook()(text, caption);
    QMessageBox box(QMessageBox::Question, FromUtf8(caption), FromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    // Qt takes the single No button as the escape button, so Escape also ends in false.
    return box.exec() == QMessageBox::Yes;
}

void SetQuestionBoxHook(QuestionBoxHook hook) {
    QuestionHook() = std::move(hook);
}

BoxAnswer AskYesNoCancel(QWidget* owner, std::string_view text, std::string_view caption) {
    if (YesNoCancel()) return YesNoCancel()(text, caption);
    QMessageBox box(QMessageBox::Question, FromUtf8(caption), FromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        // Escape and closing the window land here too, through the escape button set above.
        default:
            return BoxAnswer::Cancel;
    }
}

void SetYesNoCancelHook(YesNoCancelHook hook) {
    YesNoCancel() = std::move(hook);
}

}  // namespace platform
