// What SDL's WAV reader will make of a file, told from its header before any
// of it is decoded. Decoding takes the memory first and is refused after: a
// file of compressed samples (ADPCM widens each 4-bit sample to 16 bits,
// A-law and mu-law each 8-bit one) takes several times its size before its
// samples can be measured, so a sound is measured here instead.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform_internal {

// Samples as SDL's reader hands them back: their format, channels and rate,
// and the bytes they take.
struct WavSamples {
  SDL_AudioFormat format = 0;
  int channels = 0;
  int rate = 0;
  uint64_t bytes = 0;
};

// The most samples SDL's reader decodes `file` into: from its first fmt and
// first data chunk, found as the reader finds them, and only the data the file
// holds. Empty for a header that cannot tell (no fmt or data chunk, no
// channels, rate, bits or block alignment, a format the reader does not read),
// which is refused like a file that cannot be read.
std::optional<WavSamples> DecodedWavBound(const std::vector<uint8_t>& file);

}  // namespace platform_internal
