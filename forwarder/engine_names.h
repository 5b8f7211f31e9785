// The packet engine's DDE names: its service, the two topics a client opens, and the
// items of their advise loops, pokes and requests. The forwarder asks for them and the
// engine simulator answers to them; with the records of engine_records.h they are the
// whole wire format of the engine link.
#pragma once

#include <string_view>

namespace qim::engine {

inline constexpr std::string_view kService = "QQ9ZZZ Packet Engine Server";
inline constexpr std::string_view kTopicHuman = "QQ9ZZZ HUMAN";
inline constexpr std::string_view kTopicData = "QIMFWD DATA";
inline constexpr std::string_view kItemMonData = "MONDATA";
inline constexpr std::string_view kItemInfoData = "INFODATA";
inline constexpr std::string_view kItemPorts = "PORTS";
inline constexpr std::string_view kItemHeard = "HEARD";
inline constexpr std::string_view kItemUsers = "USERS";
inline constexpr std::string_view kItemStatusData = "STATUSDATA";

}  // namespace qim::engine
