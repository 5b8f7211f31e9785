// What the lister's core asks of its windows: message boxes and questions, the kill
// confirmation, sounds, the status-bar text, the progress boxes of a message being
// prepared and of a file being split or rebuilt, and the clock.
#pragma once

#include <ctime>
#include <string_view>

#include "common/box_icon.h"

namespace qim {

class ListerDialogs {
  public:
    virtual ~ListerDialogs() = default;
    // A box with an OK button and no owner window.
    virtual void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool AskYesNo(std::string_view text, std::string_view caption, BoxIcon icon) = 0;
    // Plays a wave file and returns when it has played.
    virtual void PlaySoundAndWait(std::string_view soundFile) = 0;
};

// The text field of the lister's status bar.
class StatusText {
  public:
    virtual ~StatusText() = default;
    virtual void SetStatusText(std::string_view text) = 0;
};

// The modeless "Prepare Message" dialog: three detail lines, the current step and a
// progress bar from 0 to 100. Open and Close pair up on every way through a preparation.
class PrepareProgress {
  public:
    virtual ~PrepareProgress() = default;
    virtual void Open() = 0;
    virtual void SetDetails(std::string_view lines) = 0;
    virtual void SetStep(std::string_view step) = 0;
    virtual void SetPosition(int percent) = 0;
    virtual void Close() = 0;
};

// The modeless "Preparing Message" box PREPARE4SEND of a file being split or rebuilt: one
// text, first 13 blanks, then the progress.
class PartProgress {
  public:
    virtual ~PartProgress() = default;
    virtual void Open() = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual void Close() = 0;
};

// The kill confirmation KILLDIAL: OK, Cancel (or closed) and "Kill All", offered only
// while more than one row is selected.
inline constexpr int KILL_OK = 1;
inline constexpr int KILL_CANCEL = 2;
inline constexpr int KILL_ALL = 99;

class KillQuestion {
  public:
    virtual ~KillQuestion() = default;
    // Asks `question` modally; KILL_OK, KILL_CANCEL or KILL_ALL.
    virtual int AskKill(std::string_view question, int selectedCount) = 0;
};

// Local time. Only the date and time fields (tm_year, tm_mon, tm_mday, tm_hour, tm_min,
// tm_sec) are read; the weekday is worked out from the date.
class ListerClock {
  public:
    virtual ~ListerClock() = default;
    virtual std::tm LocalNow() const = 0;
};

}  // namespace qim
