// Ready-made bulletins for a simulated BBS, so that a demonstration or a test starts with a
// mailbox worth listing: varied destinations, senders, sizes and one private message.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/bbs/bbs_mailbox.h"

namespace qim::sim {

// `count` messages without numbers, BIDs or dates (the BBS gives them), the same every
// time for the same count.
std::vector<simbbs::BbsMessage> SeedMessages(int count);

// A body of exactly `size` bytes of DOS text, lines ending in CR LF, that names `number`.
std::vector<std::uint8_t> SeedBody(int number, std::size_t size);

}  // namespace qim::sim
