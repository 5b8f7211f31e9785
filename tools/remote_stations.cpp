/*
 * Turns a called station's name into a kind and the kind into a station, built anew for each call
 * of the factory.
 */
#include "tools/remote_stations.h"

namespace qim::sim {

std::unique_ptr<RemoteStation> MakeStation(std::string_view kind, std::string_view) {
    if (kind == "echo") return std::make_unique<EchoStation>();
    if (kind == "silent") return std::make_unique<SilentStation>();
    return nullptr;
}

StationFactory MakeStationFactory(std::map<std::string, std::string> kinds, std::string otherKind) {
    return [kinds = std::move(kinds), otherKind = std::move(otherKind)](std::string_view call) {
        auto it = kinds.find(std::string(call));
        // An empty kind in the map silences that call even when otherKind is set.
        const std::string& kind = it == kinds.end() ? otherKind : it->second;
        return kind.empty() ? nullptr : MakeStation(kind, call);
    };
}

}  // namespace qim::sim
