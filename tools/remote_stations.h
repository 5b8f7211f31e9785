// The stations a simulated engine can reach, by kind, and the factory that picks one for
// each called station.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "tools/engine_sim.h"

namespace qim::sim {

// Sends back every byte it gets.
class EchoStation : public RemoteStation {
  public:
    void OnConnected(StationLink&) override {}
    void OnData(StationLink& link, std::string_view bytes) override { link.Send(bytes); }
};

// Takes the link and says nothing.
class SilentStation : public RemoteStation {
  public:
    void OnConnected(StationLink&) override {}
    void OnData(StationLink&, std::string_view) override {}
};

// A station of the named kind ("echo", "silent"); nullptr for an unknown kind.
std::unique_ptr<RemoteStation> MakeStation(std::string_view kind, std::string_view call);

// Stations by call (call -> kind). A call not in the map gets `otherKind`, or nobody
// answers when it is empty.
StationFactory MakeStationFactory(std::map<std::string, std::string> kinds, std::string otherKind);

}  // namespace qim::sim
