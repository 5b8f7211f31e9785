// Modal message boxes with a caption, a text, an icon and an OK (or OK and Cancel)
// button, and the question boxes with Yes and No, or Yes, No and Cancel. Tests put a
// recorder in place of the real boxes.
#pragma once

#include <functional>
#include <string_view>

class QWidget;

namespace platform {

enum class MessageIcon { None, Stop, Information, Warning };
enum class MessageButtons { Ok, OkCancel };

// Returns when the user has closed the box. `text` and `caption` are UTF-8.
void ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                    MessageIcon icon, MessageButtons buttons = MessageButtons::Ok);

using MessageBoxHook =
    std::function<void(std::string_view text, std::string_view caption, MessageIcon icon)>;
// An empty hook restores the real boxes.
void SetMessageBoxHook(MessageBoxHook hook);

// A question icon, the buttons Yes and No; true for Yes. Closing the box counts as No.
bool AskQuestion(QWidget* owner, std::string_view text, std::string_view caption);

using QuestionBoxHook = std::function<bool(std::string_view text, std::string_view caption)>;
// An empty hook restores the real box.
void SetQuestionBoxHook(QuestionBoxHook hook);

enum class BoxAnswer { Yes, No, Cancel };

// A question with Yes, No and Cancel and the question icon; closing the box is Cancel.
BoxAnswer AskYesNoCancel(QWidget* owner, std::string_view text, std::string_view caption);

using YesNoCancelHook = std::function<BoxAnswer(std::string_view text, std::string_view caption)>;
// An empty hook restores the real box.
void SetYesNoCancelHook(YesNoCancelHook hook);

}  // namespace platform
