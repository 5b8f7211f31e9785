/*
 * Converts a window's state to and from a WindowPlacement and its text form. GetPlacement combines
 * the show command with NormalGeometry, and SetPlacement applies them in reverse. Child windows
 * rely on the "qimNormalRect" property, which TrackNormalGeometry seeds and an event filter keeps
 * current.
 */
#include "platform/qt/widgets/window_placement.h"

#include <QEvent>
#include <QWidget>
#include <array>
#include <charconv>
#include <cstdio>

namespace platform {

namespace {

class NormalGeometryKeeper final : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(object);
            // Geometry seen while minimised or maximised is skipped, so the property keeps the
            // last normal rectangle.
            if (!(widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
                widget->setProperty("qimNormalRect", widget->geometry());
            }
        }
        // False lets the widget handle the event as usual.
        return false;
    }
};

}  // namespace

void WindowPlacement::SetNormalRect(const QRect& rect) {
    left = rect.left();
    top = rect.top();
    // right and bottom lie one past the last pixel: left 10 and width 100 give 110, where
    // QRect::right() says 109. NormalRect takes the 1 off again.
    right = rect.left() + rect.width();
    bottom = rect.top() + rect.height();
}

std::string FormatPlacement(const WindowPlacement& p) {
    // Ten ints of at most 11 characters, nine commas and the end byte need 120.
    char text[160];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.minX,
                  p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom);
    return text;
}

std::optional<WindowPlacement> ParsePlacement(std::string_view text) {
    std::array<int, 10> values{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        while (at < text.size() && text[at] == ' ') ++at;
        const char* begin = text.data() + at;
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), values[i]);
        // Also reached for a number too large for int, an empty field or a leading plus sign.
        if (error != std::errc()) return std::nullopt;
        at = static_cast<std::size_t>(end - text.data());
        if (i + 1 < values.size()) {
            // Spaces may precede a number but not a comma: "1, 2" goes on, "1 ,2" fails. Text
            // after the tenth number is not looked at.
            if (at >= text.size() || text[at] != ',') return std::nullopt;
            ++at;
        }
    }
    WindowPlacement p;
    p.flags = values[0];
    p.showCmd = values[1];
    p.minX = values[2];
    p.minY = values[3];
    p.maxX = values[4];
    p.maxY = values[5];
    p.left = values[6];
    p.top = values[7];
    p.right = values[8];
    p.bottom = values[9];
    return p;
}

void ShowWithCommand(QWidget* window, int showCmd) {
    switch (showCmd) {
        case SW_HIDE:
            window->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            window->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            window->showMaximized();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            window->showNormal();
            break;
        // SW_SHOW, SW_SHOWNOACTIVATE, SW_SHOWNA and unknown numbers keep the window's present
        // state.
        default:
            window->show();
            break;
    }
}

QRect NormalGeometry(const QWidget* window) {
    const QVariant kept = window->property("qimNormalRect");
    // The tracked rectangle wins over Qt's own, which serves only top-level windows.
    if (kept.isValid()) return kept.toRect();
    if (window->isWindow() && !window->normalGeometry().isEmpty()) return window->normalGeometry();
    return window->geometry();
}

WindowPlacement GetPlacement(const QWidget* window) {
    // The flags and the minimised and maximised positions keep their defaults of 0 and -1.
    WindowPlacement p;
    if (window->isMinimized()) {
        p.showCmd = SW_SHOWMINIMIZED;
    } else if (window->isMaximized()) {
        p.showCmd = SW_SHOWMAXIMIZED;
    } else {
        p.showCmd = SW_SHOWNORMAL;
    }
    p.SetNormalRect(NormalGeometry(window));
    return p;
}

void SetPlacement(QWidget* window, const WindowPlacement& placement) {
    // The rectangle must be set in the normal state, so that it is the one the window returns to
    // after being minimised or maximised below.
    if (window->isMaximized() || window->isMinimized()) window->showNormal();
    window->setGeometry(placement.NormalRect());
    ShowWithCommand(window, placement.showCmd);
}

void TrackNormalGeometry(QWidget* child) {
    // The child owns the filter, so both go together.
    child->installEventFilter(new NormalGeometryKeeper(child));
    // Gives NormalGeometry a value before the first event. Call this while the child is in its
    // normal state, as the state isn't checked here.
    child->setProperty("qimNormalRect", child->geometry());
}

}  // namespace platform
