// Private-profile functions: settings files read and written key by key, with the
// semantics the station's programs have always relied on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Reads `key` of `section` as text. A missing file, section or key gives `defaultText`.
// The result holds at most bufferLength - 1 characters, like the fixed buffers it stands
// in for. Sections and keys match without regard to case; the value is kept verbatim.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, std::size_t bufferLength,
                                    const std::string& iniPath);

// Reads `key` as an integer: an optional sign and the decimal digits at the start of the
// value; a value that does not start with a number gives 0, a missing key `defaultValue`.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& iniPath);

// Replaces the value of `key`, creating the key, the section and the file when missing.
// Nothing else in the file changes. Safe against other processes writing the same file:
// the update is done under a lock and renamed into place. A file created here is
// readable by its owner only. Temporary files a killed writer left beside the file, older
// than a minute, are removed. Returns false when the file could not be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& iniPath);

}  // namespace platform
