// BrowseFileName: the open-file dialog behind the Browse buttons of the settings pages.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace qim {

// The full path chosen, or empty when the user cancelled or the dialog failed (a
// failure is reported in a box owned by `owner`).
std::string BrowseFileName(std::string_view title, QWidget* owner);

}  // namespace qim
