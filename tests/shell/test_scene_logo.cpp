/*
 * Checks the logo scene headlessly, frame by frame. The fixture gives the logo's three pictures
 * and two sounds known handles and enters the scene at frame -90. run_logo then steps the scene
 * until it leaves, keeping the headless log of each frame's draws and sounds under the frame
 * number that frame ended on. The first test compares the white backs, logo heights and title
 * rectangles with a table. The second test checks when the fall and bomm sounds start.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "battle/assets.h"
#include "platform/platform.h"
#include "shell/asset_list.h"
#include "shell/game_state.h"
#include "support/headless_game.h"

namespace {

constexpr int32_t kWhiteBack = 9056;
constexpr int32_t kBrandLogo = 9058;
constexpr int32_t kGameTitle = 9059;
constexpr int32_t kFallSound = 8017;
constexpr int32_t kBommSound = 8016;

// What one logo frame drew and played.
struct LogoFrame {
  int32_t white_backs = 0;
  std::vector<int32_t> logo_y;                // y of each logo draw (x is always 150)
  std::vector<std::array<int32_t, 4>> title;  // rectangle of each game-title draw
  std::vector<int32_t> sounds;
};

class LogoTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    GameState& g = make_game(kFullEdition);
    g.images[image_slot(g.edition, kPicWhiteBack)][0] = kWhiteBack;
    g.images[image_slot(g.edition, kPicBrandLogo)][0] = kBrandLogo;
    g.images[image_slot(g.edition, kPicGameTitle)][0] = kGameTitle;
    // Sound slots 17 and 16 get the two handles the second test filters for.
    g.se_handles[17] = kFallSound;
    g.se_handles[16] = kBommSound;
    g.scene = g.scene_id(Scene::Logo);
    g.frame = -90;  // where the loader leaves it
  }

  // Runs the logo to its end; what each frame did, by the frame number it ran as.
  std::map<int32_t, LogoFrame> run_logo() {
    std::map<int32_t, LogoFrame> frames;
    // The 400-frame cap stops the loop even if the scene never leaves; a normal run takes 346
    // frames.
    for (int32_t n = 0; n < 400 && game->in_scene(Scene::Logo); ++n) {
      // The log is cleared before each step so every entry belongs to this frame alone.
      headless::ClearLog();
      game->run_logo_scene();
      // The frame that leaves the logo is filed under 256 instead of under its frame counter.
      LogoFrame& f = frames[game->in_scene(Scene::Logo) ? game->frame : 256];
      for (const headless::LogEntry& e : headless::Log()) {
        const std::string_view op = e.op;
        if (op == "DrawImageStretched" && e.handle == kWhiteBack) ++f.white_backs;
        if (op == "DrawImage" && e.handle == kBrandLogo) {
          EXPECT_EQ(e.x, 150);
          f.logo_y.push_back(e.y);
        }
        // The four values are the stretched title's rectangle as the log records it.
        if (op == "DrawImageStretched" && e.handle == kGameTitle) f.title.push_back({e.x, e.y, e.a, e.b});
        if (op == "StartSound") f.sounds.push_back(e.handle);
      }
    }
    return frames;
  }
};

TEST_F(LogoTest, LogoBouncesThenTheTitleZoomsInAndOut) {
  const std::map<int32_t, LogoFrame> frames = run_logo();
  ASSERT_EQ(frames.size(), 346u);  // frames -89..256
  ASSERT_TRUE(game->in_scene(Scene::Title));
  struct Case {
    int32_t frame;
    int32_t white_backs;
    std::vector<int32_t> logo_y;
    std::vector<std::array<int32_t, 4>> title;
  };
  // For example, frame 48 gives 5 x 39 = 195 and frame 53 gives 5 x 36 = 180; frames 44 to 53 draw
  // no white back.
  const Case cases[] = {
      {-89, 1, {175}, {}},
      {31, 1, {175}, {}},
      {32, 1, {175}, {}},
      {43, 1, {175}, {}},
      {44, 0, {175}, {}},  // the bounce: 5 x (frame - 9), then 5 x (89 - frame)
      {45, 0, {180}, {}},
      {48, 0, {195}, {}},
      {49, 0, {200}, {}},
      {53, 0, {180}, {}},
      {54, 1, {175}, {}},
      {92, 1, {175}, {}},
      {191, 1, {175}, {}},
      {192, 0, {}, {{100, 0, 700, 350}}},
      {223, 0, {}, {{-520, 310, 1320, 660}}},
      {224, 0, {}, {{-540, 320, 1340, 670}}},
      {255, 0, {}, {{80, 10, 720, 360}}},
      {256, 0, {}, {{100, 0, 700, 350}}},
  };
  for (const Case& c : cases) {
    const LogoFrame& f = frames.at(c.frame);
    EXPECT_EQ(f.white_backs, c.white_backs) << "frame " << c.frame;
    EXPECT_EQ(f.logo_y, c.logo_y) << "frame " << c.frame;
    EXPECT_EQ(f.title, c.title) << "frame " << c.frame;
  }
}

// (The thrown sprites play their own sounds; only the logo's are looked at.)
TEST_F(LogoTest, FallPlaysAtFrameMinus80AndBommAt192) {
  std::vector<std::pair<int32_t, int32_t>> played;  // frame, handle
  for (const auto& [frame, f] : run_logo())
    for (const int32_t handle : f.sounds)
      if (handle == kFallSound || handle == kBommSound) played.emplace_back(frame, handle);
  // Fall plays once at -80, and bomm plays at 192, the first frame that draws the title.
  EXPECT_EQ(played, (std::vector<std::pair<int32_t, int32_t>>{{-80, kFallSound}, {192, kBommSound}}));
}

}  // namespace
