// The desktop's file associations, read from the freedesktop MIME data: the type of a file
// by its name (mime/globs2), the default application of a type (mimeapps.list, then the
// applications' mimeinfo.cache) and its program (the Exec line of its desktop entry), and
// opening a file with its default application.
//
// The folders searched are those of XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME and
// XDG_CONFIG_DIRS, with the standard defaults when they are not set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The MIME type the desktop gives a file of that name; empty when no pattern matches.
std::string MimeTypeForName(std::string_view fileName);

// The desktop entry ("org.example.Viewer.desktop") of the default application for the
// type; nothing when the desktop names none that is installed.
std::optional<std::string> DefaultDesktopEntry(std::string_view mimeType);

// The program name (no folder) that the default application for the file's type runs;
// nothing when there is none.
std::optional<std::string> DefaultApplicationFor(std::string_view fileName);

// True for types whose content runs as a program: executables, libraries, scripts,
// desktop entries, installers and images that run themselves.
bool IsRunnableMimeType(std::string_view mimeType);

// Opens the file with the desktop's default application for its type (xdg-open, through
// StartProgram); true when the opener started.
bool OpenWithDefault(const std::string& path);

}  // namespace platform
