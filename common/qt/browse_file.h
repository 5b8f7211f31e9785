// BrowseFileName: the open-file dialog behind the Browse buttons of the settings pages of
// both programs. Each program brings its own list of filters.
#pragma once

#include <span>
#include <string>
#include <string_view>

class QWidget;

namespace qim {

// Only existing files in existing folders; the current directory stays as it is.
// `filters` are "Name (patterns)" texts; `filterIndex` (from 1) picks the one shown
// first. The full path chosen, or empty when the user cancelled or the dialog failed (a
// failure is reported in a box owned by `owner`).
std::string BrowseFileName(std::string_view title, QWidget* owner,
                           std::span<const std::string_view> filters, int filterIndex = 1);

}  // namespace qim
