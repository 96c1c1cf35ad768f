// Pixel memory: small pictures from the heap, those below 2 MB in runs of
// 32 KB granules packed side by side on shared large pages, larger ones in
// mappings of their own rounded to a granule.
#include "platform/pixel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using platform_internal::PixelMemory;

constexpr size_t kGranule = size_t{32} << 10;
constexpr size_t kGranuleWords = kGranule / 4;
constexpr size_t kLargePageWords = (size_t{2} << 20) / 4;

struct SizeCase {
  size_t words;
  size_t bytes;  // what it holds
};

TEST(PixelMemoryTest, HoldsItsSizeRoundedByTier) {
  const SizeCase cases[] = {
      {1, 4},                                          // heap
      {kGranuleWords - 1, 4 * (kGranuleWords - 1)},    // heap, one word short of a granule
      {kGranuleWords, kGranule},                       // exactly a granule
      {kGranuleWords + 1, 2 * kGranule},               // a word more takes two
      {kLargePageWords - 1, size_t{2} << 20},          // all 64 granules of a large page
      {kLargePageWords, size_t{2} << 20},              // 2 MB: a mapping of its own
      {kLargePageWords + 1, (size_t{2} << 20) + kGranule},  // own mapping, rounded to a granule
  };
  for (const SizeCase& c : cases) {
    PixelMemory memory(c.words);
    ASSERT_NE(memory.get(), nullptr) << c.words;
    EXPECT_EQ(memory.Bytes(), c.bytes) << c.words;
    // Every word can be written and read back.
    for (size_t i = 0; i < c.words; i += 997) memory.get()[i] = static_cast<uint32_t>(i);
    memory.get()[c.words - 1] = 7;
    EXPECT_EQ(memory.get()[c.words - 1], 7u) << c.words;
  }
}

// Eleven granules each: runs start on a granule and never overlap; the
// second is packed right after the first; a run given back is the next one
// given out.
TEST(PixelMemoryTest, SharedRunsPackSideBySideAndFreedOnesAreUsedAgain) {
  const size_t words = 11 * kGranuleWords;
  const uintptr_t run = 11 * kGranule;
  std::vector<PixelMemory> held;
  for (int i = 0; i < 4; ++i) held.emplace_back(words);
  const auto address = [](const PixelMemory& m) { return reinterpret_cast<uintptr_t>(m.get()); };
  EXPECT_EQ(address(held[1]), address(held[0]) + run);
  for (size_t i = 0; i < held.size(); ++i) {
    const uintptr_t at = address(held[i]);
    EXPECT_EQ(at % kGranule, 0u) << i;
    for (size_t j = 0; j < i; ++j) {
      const uintptr_t other = address(held[j]);
      EXPECT_TRUE(at + run <= other || other + run <= at) << i << " overlaps " << j;
    }
    std::fill(held[i].get(), held[i].get() + words, static_cast<uint32_t>(i));
  }
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i].get()[words - 1], i) << "written over";
  const uintptr_t freed = address(held[2]);
  held[2] = PixelMemory();
  const PixelMemory again(words);
  EXPECT_EQ(address(again), freed);
  // Moving hands the memory over whole.
  PixelMemory moved = std::move(held[0]);
  EXPECT_EQ(held[0].get(), nullptr);
  EXPECT_EQ(moved.get()[words - 1], 0u);
}

}  // namespace
