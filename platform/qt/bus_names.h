// Where the station's stand-ins meet on the session bus: the well-known name of a DDE
// service, the object paths and interface names. One fixed rule maps a DDE service name
// to a bus name, so any program can take a service's place (docs/dbus/README.md).
//
// QIM_BUS_SUFFIX, when set and not empty, is added to every name and path, so that
// several stations (or tests running side by side) share one session bus unseen by each
// other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kDdeServerPath = "/org/qim/Dde";
inline constexpr const char* kDdeServerInterface = "org.qim.Dde.Server";
inline constexpr const char* kDdeClientPathPrefix = "/org/qim/DdeClient/C";
inline constexpr const char* kDdeClientInterface = "org.qim.Dde.Client";
inline constexpr const char* kDdeErrorNotProcessed = "org.qim.Dde.Error.NotProcessed";
inline constexpr const char* kDdeErrorNoConversation = "org.qim.Dde.Error.NoConversation";
inline constexpr const char* kStationInterface = "org.qim.Station";
inline constexpr const char* kStationSignal = "Post";

// The value of QIM_BUS_SUFFIX, empty when unset.
std::string BusSuffix();

// "org.qim.Dde." + the service name as one name element (letters and digits kept, every
// other byte, and a leading digit, as "_" and two upper-case hex digits), then "." and
// the suffix encoded alike. nullopt for an empty service or a name past 255 characters.
std::optional<std::string> DdeBusName(std::string_view service, std::string_view suffix);
std::optional<std::string> DdeBusName(std::string_view service);

// "/org/qim/Station", then "/" and the suffix as a path element.
std::string StationPath(std::string_view suffix);
std::string StationPath();

}  // namespace platform
