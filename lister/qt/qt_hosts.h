// The core's host interfaces on the desktop: message boxes and the private question,
// sounds, the status bar's 20-character text field and the local clock.
#pragma once

#include "lister/lister_host.h"
#include "platform/qt/widgets/message_box.h"
#include "platform/qt/widgets/status_gadgets.h"

namespace qim {

// The message box icon that shows a core `BoxIcon`.
platform::MessageIcon ShownIcon(BoxIcon icon);

class QtListerDialogs final : public ListerDialogs {
  public:
    void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon) override;
    bool AskYesNo(std::string_view text, std::string_view caption, BoxIcon icon) override;
    // The desktop's player does not tell when a sound ends: the sound starts, and the box
    // that follows it appears at once.
    void PlaySoundAndWait(std::string_view soundFile) override;
};

// `StatusText`: the recessed, left-aligned text field of the status bar.
class StatusField final : public platform::TextGadget, public StatusText {
    Q_OBJECT

  public:
    inline static constexpr int kWidthChars = 20;

    explicit StatusField(QWidget* parent = nullptr);
    void SetStatusText(std::string_view text) override;
};

class SystemClock final : public ListerClock {
  public:
    std::tm LocalNow() const override;
};

}  // namespace qim
