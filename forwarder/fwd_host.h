// What the forwarder's core asks of its host: the clock, message boxes, the status bar,
// the monitor panes and the port choice. The window program implements them with Qt;
// tests record them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/box_icon.h"

namespace platform {
class DdeClient;
}

namespace qim {

inline constexpr int kMaxPorts = 20;  // names the engine may report
inline constexpr int kMaxPanes = 100;

// Seconds since 1970-01-01.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t Now() const = 0;
};

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Modal: returns when the user has closed the box; what the user answered is not used.
    virtual void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon,
                             BoxButtons buttons = BoxButtons::Ok) = 0;
    // Asks the program to end once its message loop runs.
    virtual void RequestQuit() = 0;
};

class StatusBar {
  public:
    virtual ~StatusBar() = default;
    virtual void SetStatusText(std::string_view text) = 0;
    // Image 0: connected to the BBS, 1: not connected.
    virtual void SetConnectionIndicator(int image) = 0;
};

// A monitor pane: text in the DOS character set, at most `text.size()` bytes and not
// beyond a NUL.
class MonitorPane {
  public:
    virtual ~MonitorPane() = default;
    virtual void AddText(std::string_view text) = 0;
    // True when the pane's font draws the Windows character set: only then is received
    // text converted for it.
    virtual bool DrawsAnsiSet() const = 0;
};

inline constexpr int FINDPORT_NONE = 1000;

class PaneChooser {
  public:
    virtual ~PaneChooser() = default;
    // The pane of the active monitor window, nullptr when another window is active.
    virtual MonitorPane* ActivePane() = 0;
    // The port dialog: an index below `count`, or FINDPORT_NONE when cancelled.
    virtual int FindPort(const std::array<std::string, kMaxPorts>& names, int count,
                         int current) = 0;
};

struct FwdHost {
    platform::DdeClient& dde;
    const Clock& clock;
    MessageBoxes& boxes;
    StatusBar& status;
    PaneChooser& panes;
};

}  // namespace qim
