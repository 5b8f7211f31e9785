/*
 * Works out the path of a per-user settings file and makes the folders leading to it; the file
 * itself is neither created nor checked.
 */
#include "platform/config_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return ".";
}

}  // namespace

std::string UserConfigFile(std::string_view name) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        base = HomeFolder() + "/.config";
    }
    ::mkdir(base.c_str(), 0700);
    // The mkdir results are ignored because an existing folder also makes the call fail.
    const std::string folder = base + "/qim";
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + std::string(name);
}

}  // namespace platform
