// The user's configuration folder, for settings files that belong to the user rather than
// to a station folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// $XDG_CONFIG_HOME/qim/NAME, or ~/.config/qim/NAME when XDG_CONFIG_HOME is unset or not
// an absolute path. The folder qim is created when missing, readable by its owner only.
std::string UserConfigFile(std::string_view name);

}  // namespace platform
