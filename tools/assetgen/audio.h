// The stand-in sound effects and music pieces, by file name.
#pragma once

#include <string>

#include "assetgen/synth.h"

namespace assetgen {

// Effect for a file name such as "Data/pos01.wav"; a soft blip for unknown names.
Sound effect_sound(const std::string& path);
// Music by file name such as "Data/sentou.ogg".
Sound music_piece(const std::string& path);

}  // namespace assetgen
