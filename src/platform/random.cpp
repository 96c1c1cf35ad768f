// MT19937 seeded the way the 1998 reference code seeded it (two LCG steps
// per state word), which differs from std::mt19937's seeding; replays depend
// on reproducing this sequence bit for bit.
#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace {

constexpr int kStateWords = 624;
constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;

struct Twister {
  std::array<uint32_t, kStateWords> state{};
  int index = kStateWords;
  uint64_t draws = 0;
};

Twister g_twister;
bool g_seeded = false;

void SeedState(Twister& t, uint32_t seed) {
  uint32_t x = seed;
  for (auto& word : t.state) {
    const uint32_t high = x & 0xffff0000u;
    x = 69069u * x + 1u;
    word = high | ((x & 0xffff0000u) >> 16);
    x = 69069u * x + 1u;
  }
  t.index = kStateWords;
  t.draws = 0;
}

Twister& Generator() {
  if (!g_seeded) {
    SeedState(g_twister, 4357u);  // the reference code's default when nobody seeded it
    g_seeded = true;
  }
  return g_twister;
}

void Regenerate(Twister& t) {
  for (int k = 0; k < kStateWords; ++k) {
    const uint32_t y = (t.state[k] & kUpperMask) | (t.state[(k + 1) % kStateWords] & kLowerMask);
    t.state[k] = t.state[(k + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  }
  t.index = 0;
}

}  // namespace

void SeedRandom(uint32_t seed) {
  SeedState(g_twister, seed);
  g_seeded = true;
}

int32_t RandomUpTo(int32_t n) {
  Twister& t = Generator();
  if (t.index >= kStateWords) Regenerate(t);
  uint32_t y = t.state[t.index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  ++t.draws;
  if (n < 0) n = 0;
  return static_cast<int32_t>((static_cast<uint64_t>(y) * (static_cast<uint64_t>(n) + 1u)) >> 32);
}

uint64_t RandomDrawCount() { return Generator().draws; }
