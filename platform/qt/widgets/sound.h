// Wave sounds, played without waiting by the desktop's sound player. A station without a
// player or without audio stays silent. The file is looked for in the station folder
// first, then beside the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Starts playing the file once and returns at once; false when there was nothing to
// play it with or no such file.
bool PlaySound(std::string_view dosFileName);

// The path PlaySound would play for a name, empty when there is no such file.
std::string FindSoundFile(std::string_view dosFileName);

// Replaces the player (tests record what would be heard); an empty function restores
// the desktop's player. The player gets the file name as the program gave it.
using SoundPlayer = std::function<bool(std::string_view dosFileName)>;
void SetSoundPlayer(SoundPlayer player);

}  // namespace platform
