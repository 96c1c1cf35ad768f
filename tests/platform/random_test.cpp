// The generator must reproduce the reference seeding bit for bit: replays
// store only the seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/platform.h"

namespace {

// A second, deliberately plain generator: the reference layout with the
// split regeneration loops and the mag01 table.
class ReferenceTwister {
 public:
  // Each of the 624 words takes two steps of the 32-bit linear congruential recurrence. The high
  // 16 bits of the first state form its top half, and the high 16 bits of the second its bottom
  // half. Setting mti_ to 624 makes the first Next() regenerate the whole table before any output.
  explicit ReferenceTwister(uint32_t seed) {
    for (int i = 0; i < 624; i++) {
      mt_[i] = seed & 0xffff0000u;
      seed = 69069u * seed + 1u;
      mt_[i] |= (seed & 0xffff0000u) >> 16;
      seed = 69069u * seed + 1u;
    }
    mti_ = 624;
  }
  // Regeneration is split so that index kk + 397 never leaves the table: the first loop reads
  // ahead, the second wraps by subtracting 624, and word 623 pairs with word 0. One stored word is
  // then tempered by shifts and masks.
  uint32_t Next() {
    // The lowest bit of y selects whether the constant is XORed in.
    static const uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
    uint32_t y;
    if (mti_ >= 624) {
      int kk;
      for (kk = 0; kk < 624 - 397; kk++) {
        y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
        mt_[kk] = mt_[kk + 397] ^ (y >> 1) ^ mag01[y & 0x1u];
      }
      for (; kk < 623; kk++) {
        y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
        mt_[kk] = mt_[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 0x1u];
      }
      y = (mt_[623] & 0x80000000u) | (mt_[0] & 0x7fffffffu);
      mt_[623] = mt_[396] ^ (y >> 1) ^ mag01[y & 0x1u];
      mti_ = 0;
    }
    y = mt_[mti_++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
  }

 private:
  uint32_t mt_[624];
  // Index of the next word to temper; reaching 624 triggers regeneration.
  int mti_;
};

// n = 2^31 - 1 maps an output g to g >> 1, which exposes all but its lowest bit.
constexpr int32_t kHalfRange = 0x7fffffff;

TEST(RandomTest, FirstOutputsMatchReferenceSeeding) {
  struct Case {
    uint32_t seed;
    uint32_t first[5];
  };
  const Case cases[] = {
      {4357u, {0xaae64ac3u, 0x5e7c47dau, 0xb98e8121u, 0xb010f327u, 0x92da86b4u}},
      {0u, {0x1c75c7c9u, 0xda9649c5u, 0x84e243e5u, 0xa75c2a2fu, 0xaa8796b4u}},
      {123456789u, {0x8ce1e5eeu, 0x956faed2u, 0x26845014u, 0x451018c4u, 0x75137841u}},
  };
  for (const Case& c : cases) {
    SeedRandom(c.seed);
    ReferenceTwister reference(c.seed);
    for (uint32_t expected : c.first) {
      EXPECT_EQ(reference.Next(), expected) << "seed " << c.seed;
      EXPECT_EQ(RandomUpTo(kHalfRange), static_cast<int32_t>(expected >> 1)) << "seed " << c.seed;
    }
  }
}

// Over 2000 draws the table is regenerated at draws 0, 624, 1248 and 1872, so later tables built
// by the wrap-around loops are compared too.
TEST(RandomTest, LongRunFollowsReferenceAcrossRegeneration) {
  SeedRandom(4357u);
  ReferenceTwister reference(4357u);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(RandomUpTo(kHalfRange), static_cast<int32_t>(reference.Next() >> 1)) << "draw " << i;
  }
}

TEST(RandomTest, SeedingDiffersFromStdMt19937) {
  SeedRandom(5489u);
  std::mt19937 standard(5489u);
  // The check fails if the platform's seeding produced the same first output as the library's.
  EXPECT_NE(static_cast<uint32_t>(RandomUpTo(kHalfRange)), standard() >> 1);
}

TEST(RandomTest, UpToMapsOutputToRange) {
  // Outputs of seed 20240101: e68b5c51, a6a355a7, a5cce0ca, 963c8372.
  SeedRandom(20240101u);
  EXPECT_EQ(RandomUpTo(0), 0);      // still takes one output
  EXPECT_EQ(RandomUpTo(519), 338);  // 0xa6a355a7 * 520 >> 32
  EXPECT_EQ(RandomUpTo(1), 1);      // 0xa5cce0ca * 2 >> 32
  EXPECT_EQ(RandomUpTo(6), 4);      // 0x963c8372 * 7 >> 32
  // Four calls count four draws, including the one for n = 0, whose 0xe68b5c51 * 1 >> 32 is 0.
  EXPECT_EQ(RandomDrawCount(), 4u);
}

TEST(RandomTest, MappingOverManyDrawsMatchesFormula) {
  const int32_t ns[] = {0, 1, 2, 51, 519, 1000000};
  for (int32_t n : ns) {
    SeedRandom(77u);
    ReferenceTwister reference(77u);
    for (int i = 0; i < 300; ++i) {
      const uint64_t g = reference.Next();
      // For example, with g = 0x80000000 and n = 519, (g * 520) >> 32 gives 260. The product fits
      // in 64 bits because g < 2^32 and n + 1 ≤ 2^31.
      const int32_t expected = static_cast<int32_t>((g * (static_cast<uint64_t>(n) + 1u)) >> 32);
      const int32_t got = RandomUpTo(n);
      ASSERT_EQ(got, expected) << "n " << n << " draw " << i;
      ASSERT_GE(got, 0);
      ASSERT_LE(got, n);
    }
    // Each SeedRandom restarts the count, so it reads 300 for every n rather than a running total.
    EXPECT_EQ(RandomDrawCount(), 300u);
  }
}

TEST(RandomTest, DrawCountRestartsAtSeed) {
  SeedRandom(1u);
  for (int i = 0; i < 10; ++i) RandomUpTo(3);
  EXPECT_EQ(RandomDrawCount(), 10u);
  SeedRandom(1u);
  EXPECT_EQ(RandomDrawCount(), 0u);
}

}  // namespace
