#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "battle/assets.h"
#include "platform/platform.h"
#include "shell/asset_list.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/test_loader_support.h"
#include "support/headless_game.h"

namespace {

constexpr int32_t kMusicBase = 6000;

class MatchIntroTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    GameState& g = make_game(kFullEdition);
    for (int32_t k = 0; k < kMusicTrackCount; ++k) g.music_handles[k] = kMusicBase + k;
    start_versus_match_for_test(g, 0, 3);
  }
  // One intro frame, drawn and shown.
  void step() {
    ClearDrawTarget();
    headless::ClearLog();
    game->run_match_intro_scene();
    PresentFrame();
  }
};

// Only the epilogue track (6) may go on playing into a match: it can still be
// fading out of a story scene.
TEST_F(MatchIntroTest, EveryFrameHaltsEveryTrackButTheEpilogue) {
  step();
  std::vector<int32_t> halted;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == std::string_view("HaltSound")) halted.push_back(e.handle - kMusicBase);
  std::sort(halted.begin(), halted.end());
  EXPECT_EQ(halted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7}));
}

// The banner is pure white over black, so its red shows its alpha: c x 8
// while c is below 30, opaque up to 89, (120 - c) x 8 up to 119.
TEST_F(MatchIntroTest, ArcadeBannerFadesInStandsAndFadesOut) {
  ASSERT_TRUE(loader_test::write_png("banner.png", 4, 1, 0xffffff));
  game->mode = kMatchModeArcade;
  game->stage = 2;
  game->input_cooldown = 0;
  game->images[image_slot(game->edition, kPicStageBanners)][1] = LoadImageFile("banner.png");
  struct Case {
    int32_t c;
    int32_t alpha;
  };
  constexpr Case kCases[] = {{1, 8}, {29, 232}, {30, 255}, {89, 255}, {90, 240}, {119, 8}};
  int32_t c = 0;
  for (const Case& want : kCases) {
    while (c < want.c) {
      step();
      ++c;
    }
    ASSERT_EQ(game->input_cooldown, want.c);
    EXPECT_EQ(static_cast<int32_t>(headless::PixelAt(0, 200) >> 16), want.alpha) << "c " << want.c;
  }
}

// Where the falling-cards banner (Rakka), Ready and Go are drawn at the ends
// of each part of the timeline (f is the frame after its +1).
TEST_F(MatchIntroTest, RakkaReadyAndGoAtTheEdgesOfTheirParts) {
  constexpr int32_t kReady = 9600;
  constexpr int32_t kRakka = 9604;
  constexpr int32_t kGo = 9700;
  const int32_t sheet = image_slot(game->edition, kPicIntroSheet);
  game->images[sheet][0] = kReady;
  game->images[sheet][4] = kRakka;
  game->images[image_slot(game->edition, kPicGo)][0] = kGo;
  struct Draw {
    int32_t handle, x, y, a, b;  // a, b: the far corner of a stretched draw
    bool operator==(const Draw&) const = default;
  };
  struct Case {
    int32_t f;
    std::vector<Draw> draws;
  };
  const Case cases[] = {
      {61, {{kRakka, -1160, -90, 1960, 690}}},
      {89, {{kRakka, -40, 190, 840, 410}}},
      {90, {{kRakka, 0, 200, 0, 0}}},
      {129, {{kRakka, 0, 200, 0, 0}}},
      {131, {{kRakka, 0, 200, 0, 0}, {kReady, -760, 200, 0, 0}, {kReady, 760, 200, 0, 0}}},
      {149, {{kRakka, 0, 200, 0, 0}, {kReady, -40, 200, 0, 0}, {kReady, 40, 200, 0, 0}}},
      {150, {{kReady, 0, 200, 0, 0}}},
      {189, {{kReady, 0, 200, 0, 0}}},
      {190, {{kGo, 0, 200, 800, 400}}},
      {219, {{kGo, -1160, -90, 1960, 690}}},
  };
  for (const Case& c : cases) {
    while (game->frame + 1 < c.f) step();
    step();
    ASSERT_EQ(game->frame, c.f);
    std::vector<Draw> draws;
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.handle != kReady && e.handle != kRakka && e.handle != kGo) continue;
      const bool stretched = e.op == std::string_view("DrawImageStretched");
      draws.push_back({e.handle, e.x, e.y, stretched ? e.a : 0, stretched ? e.b : 0});
    }
    EXPECT_EQ(draws.size(), c.draws.size()) << "f " << c.f;
    EXPECT_TRUE(draws == c.draws) << "f " << c.f;
  }
  step();
  EXPECT_TRUE(game->in_scene(Scene::Match));
}

}  // namespace
