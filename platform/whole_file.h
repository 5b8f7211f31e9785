// Whole files read into memory and written back, for programs that edit a file as one
// piece of bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Every byte of the plain file a DOS path names; nullopt when it cannot be opened or
// read, or names a folder.
std::optional<std::string> ReadWholeFile(std::string_view dosPath);

// Replaces the file with `bytes`: written under a temporary name beside it and renamed
// into place, so a reader never sees half a file. An existing file keeps its permissions
// and a link keeps pointing at it. Where the folder takes no new file, an existing
// writable file is rewritten in place. False when the bytes did not all reach the file;
// the file is then as it was, except after a failed rewrite in place.
bool WriteWholeFile(std::string_view dosPath, std::string_view bytes);

}  // namespace platform
