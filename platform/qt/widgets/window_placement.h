// A window's placement as the settings keep it: flags, show command, minimised and
// maximised positions and the normal rectangle (left, top, right, bottom), written as ten
// decimal numbers separated by commas. Show commands keep their old numbers (1 normal,
// 2 minimised, 3 maximised, 9 restore, ...).
#pragma once

#include <QRect>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

struct WindowPlacement {
    int flags = 0;
    int showCmd = SW_SHOWNORMAL;
    int minX = -1, minY = -1;
    int maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;

    QRect NormalRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    void SetNormalRect(const QRect& rect);
    bool operator==(const WindowPlacement&) const = default;
};

std::string FormatPlacement(const WindowPlacement& placement);
// nullopt unless the text holds ten numbers.
std::optional<WindowPlacement> ParsePlacement(std::string_view text);

// Shows a window as a show command says.
void ShowWithCommand(QWidget* window, int showCmd);

// The placement of a top-level window or of an MDI child; an MDI child's normal
// rectangle is the one TrackNormalGeometry kept while it was neither minimised nor
// maximised.
WindowPlacement GetPlacement(const QWidget* window);
// Moves the window to the normal rectangle, then shows it with the show command.
void SetPlacement(QWidget* window, const WindowPlacement& placement);

// Keeps the last normal rectangle of a child window, which Qt does not keep for it.
void TrackNormalGeometry(QWidget* child);
QRect NormalGeometry(const QWidget* window);

}  // namespace platform
