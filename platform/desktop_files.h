// The desktop's file associations, read from the freedesktop MIME data: the type of a file
// by its name (mime/globs2) and by its content (mime/magic), how types derive from each
// other (mime/subclasses, mime/aliases), the default application of a type (mimeapps.list,
// then the applications' mimeinfo.cache) and its program (the Exec line of its desktop
// entry), and opening a file with its default application.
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

// The MIME type the desktop's magic rules give these leading bytes of a file: the type of
// the highest priority whose rules match; empty when none matches.
std::string MimeTypeForContent(std::string_view head);

// The type an alias names (mime/aliases), in lower case; the type itself when it is none.
std::string CanonicalMimeType(std::string_view mimeType);

// True when the type is `ancestor` or derives from it (mime/subclasses, aliases resolved;
// every text/* type derives from text/plain).
bool IsMimeSubclassOf(std::string_view mimeType, std::string_view ancestor);

// True for the families a viewer shows without running anything: plain text (text/plain
// and a few text documents; no script, no markup that a browser runs), images, audio and
// video (none that is text underneath, as SVG and playlists are), PDF, office documents
// and archives. Nothing that derives from application/x-executable.
bool IsViewableMimeType(std::string_view mimeType);

// The type under which the file may be handed to the desktop: a plain file without exec
// bits whose type by name and type by content agree (one is the other or derives from it)
// and are both viewable. Content without a magic match is text/plain when it holds no
// control bytes, else binary of no type, which agrees with any name type but a text one.
// Nothing for anything else.
std::optional<std::string> ViewableFileType(const std::string& path);

enum class OpenResult {
    Opened,
    NoOpener,    // xdg-open is not installed
    NotStarted,  // the opener is there and did not start
};

// Opens the file with the desktop's default application for its type (xdg-open, through
// StartProgram).
OpenResult OpenWithDefault(const std::string& path);

// The desktop's opener, for the texts that name it.
inline constexpr std::string_view DESKTOP_OPENER = "xdg-open";

}  // namespace platform
