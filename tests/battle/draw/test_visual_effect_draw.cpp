/*
 * Checks how draw_visual_effect renders a single effect record on the headless backend, depending
 * on its kind and age: which image handle goes to which draw call at which position, and how
 * bright the added pixels come out. The fixture starts the headless platform and tags every image
 * slot with handle_of(s, i), so a logged handle shows which table slot was read. Its draw() builds
 * one active record, clears the log and draws it. Position tests read that log through drew and
 * stretched. Brightness tests paint a picture into a temporary directory, then must call
 * ClearDrawTarget, draw and PresentFrame, in that order, before reading PixelAt.
 */
#include <gtest/gtest.h>

#include <utility>

#include "battle/draw/battle_draw.h"
#include "battle/hand.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "draw_log.h"
#include "painted_picture.h"
#include "support/temp_dir.h"
#include "support/test_battle.h"

namespace {

using draw_log::drew;
using draw_log::handle_of;
using draw_log::stretched;

class VisualEffectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    // ASSERT stops SetUp here if the platform fails to start, so no test runs against a dead
    // backend.
    ASSERT_EQ(StartPlatform(), 0);
    game.draw_frame = true;
    // Tags all 200 by 100 slots, so each logged handle points back to the one slot it came from; a
    // test that swaps in a real picture overwrites a single slot.
    for (int s = 0; s < 200; ++s)
      for (int i = 0; i < 100; ++i) game.images[s][i] = handle_of(s, i);
  }
  // Pairs with StartPlatform, so each test gets a freshly started backend and an empty log.
  void TearDown() override { StopPlatform(); }

  // Draws one live record of the kind on its own layer.
  void draw(int32_t kind, int32_t age, int32_t x, int32_t y, int32_t variant = 0, int32_t side = 0) {
    // Value-initialised, so every field not set below starts from zero.
    VisualEffect e{};
    e.game = &game;
    e.active = true;
    e.kind = kind;
    e.age = age;
    e.x = x;
    e.y = y;
    e.variant = variant;
    e.side = side;
    // The log is cleared just before drawing, so each call of draw() sees only its own record's
    // calls, even when one test draws several times.
    headless::ClearLog();
    // Passes the record's own layer field, which this helper never sets.
    draw_visual_effect(e, e.layer);
  }
  TestBattle game{kFullEdition};
};

// A chain of 2 or more adds the label at (x, y+20) and right-aligned digits in three 16-pixel
// slots on row y+35.
TEST_F(VisualEffectDrawTest, AHandBannerStretchesFromAgeThirtyAndShowsAChainFromTwo) {
  struct Case {
    int32_t age;
    int32_t chain;          // the banner's variant
    bool stretched;         // the name picture, from age 30 (t = age - 30)
    int digits[3];          // at x + 104, x + 120, x + 136; -1 none
  };
  const int name = handle_of(71, kStraight);
  // Digits are right-aligned: chain 2 fills only the last slot, chain 10 fills slots 1 and 2 with
  // 1 and 0, and chain 100 fills all three; for chain 1000 only the last slot is expected, holding
  // 0.
  for (const Case k : {Case{29, 1, false, {-1, -1, -1}}, Case{30, 2, true, {-1, -1, 2}},
                       Case{10, 10, false, {-1, 1, 0}}, Case{10, 100, false, {1, 0, 0}},
                       Case{10, 1000, false, {-1, -1, 0}}}) {
    draw(kStraight, k.age, 42, 300, k.chain);
    if (k.stretched) {
      // The name is stretched to a 210 by 42 box whose top-left corner stays at (42, 300).
      EXPECT_TRUE(stretched(name, 42, 300, 42 + 210, 300 + 42)) << k.age;
      EXPECT_FALSE(drew("DrawImage", name, 42, 300)) << k.age;
    } else {
      EXPECT_TRUE(drew("DrawImage", name, 42, 300)) << k.age;
    }
    EXPECT_EQ(drew("DrawImage", handle_of(71, 17), 42, 320), k.chain >= 2) << k.chain;
    for (int i = 0; i < 3; ++i) {
      bool any = false;
      // Any of the ten digit images at the slot counts, so a stray digit is caught whatever its
      // value.
      for (int d = 0; d < 10; ++d) any = any || drew("DrawImage", handle_of(72, d), 42 + 104 + 16 * i, 335);
      if (k.digits[i] < 0 || k.chain < 2) {
        EXPECT_FALSE(any) << "chain " << k.chain << " digit " << i;
      } else {
        EXPECT_TRUE(drew("DrawImage", handle_of(72, k.digits[i]), 42 + 104 + 16 * i, 335))
            << "chain " << k.chain << " digit " << i;
      }
    }
  }
}

TEST_F(VisualEffectDrawTest, ACutInOpensUnderAlphaUntilAgeTwentyFive) {
  constexpr int32_t kCharacter = 3;
  const int field = handle_of(149, kCharacter);
  draw(kEffectCutInLeft, 24, kCharacter, 12);
  // At age 24 the band runs 4 × 24 = 96 rows each side of 300, from row 204 to row 396, across the
  // full 800 width.
  EXPECT_TRUE(stretched(field, 0, 300 - 4 * 24, 800, 300 + 4 * 24));
  EXPECT_FALSE(drew("DrawImage", field, 0, 200));
  draw(kEffectCutInLeft, 25, kCharacter, 12);
  // From age 25 the picture is drawn plainly at (0, 200), the top of the band that 4 × 25 would
  // give.
  EXPECT_TRUE(drew("DrawImage", field, 0, 200));
  EXPECT_TRUE(drew("DrawImage", handle_of(153, 12), 50, 320));
}

TEST_F(VisualEffectDrawTest, TheFaceAnimationHoldsThenClimbsThenHoldsThenLeaves) {
  struct Case {
    int32_t age;
    int x0, y0;  // side 0, mirrored
    int x1, y1;  // side 1
  };
  // Up to age 10 the face stays at (150, 220). From 11 to 40 it moves 4 × age outward and 3 × age
  // up; at age 40 side 0 is at (-10, 100). From 41 to 70 it stays at (30, 130). At age 71 side 0
  // is at 13 × 71 - 750 = 173, with y = 4 × 71 - 110 = 174.
  for (const Case k : {Case{10, 150, 220, 560, 220}, Case{11, 150 - 44, 220 - 33, 560 + 44, 220 - 33},
                       Case{40, 150 - 160, 220 - 120, 560 + 160, 220 - 120}, Case{41, 30, 130, 680, 130},
                       Case{70, 30, 130, 680, 130}, Case{71, 13 * 71 - 750, 4 * 71 - 110, 1460 - 13 * 71, 4 * 71 - 110}}) {
    // The frame is age / 10, so age 71 uses image 7 of table 160.
    const int face = handle_of(160, k.age / 10);
    draw(kEffectFaceAnimation, k.age, 0, 0, 0, 0);
    // Side 0 is mirrored and side 1 is not; every case places the two sides symmetrically about x
    // = 355, e.g. 150 + 560 = 710.
    EXPECT_TRUE(drew("DrawImageMirrored", face, k.x0, k.y0)) << k.age;
    draw(kEffectFaceAnimation, k.age, 0, 0, 0, 1);
    EXPECT_TRUE(drew("DrawImage", face, k.x1, k.y1)) << k.age;
  }
}

TEST_F(VisualEffectDrawTest, TheMessageSequenceSlidesInWaitsAndLeavesWithItsTailFromAgeThirty) {
  struct Case {
    int32_t age;
    int frame;
    int x;      // side 0, mirrored, y 322
    bool tail;  // unmirrored at (11 age - 265, 372)
  };
  constexpr int kEcho = 777;
  // A distinct handle for the echo, so its StartSound entries can be counted in the log.
  game.se_handles[kSoundBommEcho] = kEcho;
  // The frame slides in at 38 × age - 170 (20 at age 5) and stops at x = 10 from age 6; it leaves
  // at 550 - 12 × age from age 46, which gives -2.
  for (const Case k : {Case{5, 0, 38 * 5 - 170, false}, Case{6, 0, 10, false}, Case{29, 2, 10, false},
                       Case{30, 3, 10, true}, Case{31, 3, 10, true}, Case{45, 4, 10, true},
                       Case{46, 4, 550 - 12 * 46, true}}) {
    draw(kEffectMessageSequence, k.age, 0, 0, 0, 0);
    EXPECT_TRUE(drew("DrawImageMirrored", handle_of(162, k.frame), k.x, 322)) << k.age;
    EXPECT_EQ(drew("DrawImage", handle_of(162, 11), 11 * k.age - 265, 372), k.tail) << k.age;
    // The echo sounds once, as the tail first shows.
    int echoes = 0;
    // Only this draw's entries are counted, since draw() cleared the log.
    for (const headless::LogEntry& e : headless::Log()) echoes += e.op == "StartSound" && e.handle == kEcho ? 1 : 0;
    // The tail also shows at ages 31 and 45, yet the echo sounds only at age 30, so the sound
    // depends on the age, not on whether the tail is visible.
    EXPECT_EQ(echoes, k.age == 30 ? 1 : 0) << k.age;
  }
}

TEST_F(VisualEffectDrawTest, TheBonusBannerStandsUntilAgeNinety) {
  const int banner = handle_of(164, 4);
  // With x = 1234 the banner is placed at x = 228, and the test expects digit images 4 and 0 at
  // (640, 347) and (656, 347), 80 rows below the banner.
  draw(kEffectBonusBanner, 89, 1234, 267);
  EXPECT_TRUE(drew("DrawImage", banner, 228, 267));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 4), 640, 347));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 0), 656, 347));
  draw(kEffectBonusBanner, 90, 1234, 267);
  EXPECT_FALSE(drew("DrawImage", banner, 228, 267));
  // From age 90 the banner is stretched to 210 by 42 instead of being drawn plainly.
  EXPECT_TRUE(stretched(banner, 228, 267, 228 + 210, 267 + 42));
}

TEST_F(VisualEffectDrawTest, ARecordIsDrawnFromAgeZero) {
  draw(kEffectCardBurst, -1, 40, 50);
  // A negative age draws nothing at all, so the log stays empty.
  EXPECT_TRUE(headless::Log().empty());
  draw(kEffectCardBurst, 0, 40, 50);
  // At age 0 the burst is stretched from (40, 50) to (168, 178), a 128-pixel square.
  EXPECT_TRUE(stretched(handle_of(61, 0), 40, 50, 168, 178));
}

TEST_F(VisualEffectDrawTest, AFadingHandBannerIsAddedAtItsLevelFrom255DownByEightAnUpdate) {
  const TempWorkDir dir;
  // An all-white 210 by 42 picture, so the read pixel's grey level is exactly the blend level.
  const int white = load_painted_picture("banner.png", 210, 42, [](int, int) { return 0xFFFFFFu; });
  ASSERT_GT(white, 0);
  // Puts the white picture into the slot the straight's banner reads from.
  game.images[71][kStraight] = white;
  // Added onto black, a white name shows its level: 495 - 8 age from age 30.
  for (const auto& [age, level] : {std::pair{30, 255}, std::pair{31, 247}, std::pair{61, 7}}) {
    ClearDrawTarget();
    draw(kStraight, age, 200, 300);
    PresentFrame();
    // The picture's centre pixel (105, 21) must be grey, with all three channels equal to the
    // level.
    EXPECT_EQ(headless::PixelAt(200 + 105, 300 + 21), static_cast<uint32_t>(level * 0x010101)) << "age " << age;
  }
}

// A 64-column beam whose red channel names its column.
uint32_t BeamColumnColour(int column) { return (static_cast<uint32_t>(4 * column + 2) << 16) | 0x006400u; }

TEST_F(VisualEffectDrawTest, TheRowFlashShowsOneBeamColumnPerAgeHeadFirstThenTailLast) {
  const TempWorkDir dir;
  // The red channel is 4 × column + 2, so column 0 reads 2 and column 63 reads 254; each column
  // has a distinct red value.
  const int beam = load_painted_picture("beam.png", 64, 42, [](int x, int) { return BeamColumnColour(x); });
  ASSERT_GT(beam, 0);
  game.images[120][0] = beam;
  struct Case {
    int32_t age;
    int from, to;           // the strip's columns on screen, from the field's left edge (to exclusive)
    int first_source;       // the beam column under the strip's first pixel
    int last_source;        // and under its last
  };
  constexpr int x = 42;
  constexpr int y = 378;
  // Up to age 32 the right `age` columns grow over 210 age / 32 pixels; after
  // it the left 64 - age columns shrink toward the right end.
  for (const Case k : {Case{2, 0, 13, 62, 63}, Case{16, 0, 105, 48, 63}, Case{32, 0, 210, 32, 63},
                       Case{34, 13, 210, 0, 29}, Case{48, 105, 210, 0, 15}, Case{63, 203, 210, 0, 0}}) {
    ClearDrawTarget();
    draw(kEffectRowFlash, k.age, x, y);
    PresentFrame();
    // Added onto black at level 196.
    const auto red_at = [&](int sx) { return static_cast<int>((headless::PixelAt(x + sx, y + 20) >> 16) & 0xffu); };
    // Column 63 gives 254 × 196 / 255 = 195; the tolerance of 1 allows for rounding in the blend.
    const auto added = [](int column) { return static_cast<int>((BeamColumnColour(column) >> 16) & 0xffu) * 196 / 255; };
    EXPECT_NEAR(red_at(k.from), added(k.first_source), 1) << "age " << k.age;
    EXPECT_NEAR(red_at(k.to - 1), added(k.last_source), 1) << "age " << k.age;
    // The pixels just outside both ends stay black, which pins the strip's edges.
    EXPECT_EQ(headless::PixelAt(x + k.from - 1, y + 20), 0u) << "age " << k.age;
    EXPECT_EQ(headless::PixelAt(x + k.to, y + 20), 0u) << "age " << k.age;
  }
  // At age 64 no column is left.
  ClearDrawTarget();
  draw(kEffectRowFlash, 64, x, y);
  PresentFrame();
  // Every one of the 210 pixels on the row must stay black at age 64.
  for (int sx = 0; sx < 210; ++sx) EXPECT_EQ(headless::PixelAt(x + sx, y + 20), 0u) << "x " << sx;
}

TEST_F(VisualEffectDrawTest, SweepsAndTheRisingBeamMoveByTheirAge) {
  // Even x sweeps right from 15 (age - 20), odd x left from 800 - 15 age.
  draw(kEffectSweepImage, 4, 2, 100);
  // At age 4 an even x starts at 15 × (4 - 20) = -240; an odd x starts at 800 - 60 = 740.
  EXPECT_TRUE(drew("DrawImage", handle_of(160, 13), 15 * (4 - 20), 100));
  draw(kEffectSweepImage, 4, 3, 100);
  EXPECT_TRUE(drew("DrawImage", handle_of(160, 13), 800 - 15 * 4, 100));
  // The rising beam climbs 12 pixels an update over the whole field width.
  draw(kEffectSideBeamB, 10, 0, 0, 0, 1);
  // At age 10 the rising beam's bottom is 546 - 12 × 10 = 426, spanning 42 rows above it, from x =
  // 548 to x = 758 on side 1.
  EXPECT_TRUE(stretched(handle_of(120, 3), 548, 546 - 120 - 42, 548 + 210, 546 - 120));
}

}  // namespace
