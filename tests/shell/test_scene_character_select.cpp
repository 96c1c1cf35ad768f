/*
 * Exercises the character-select scene headlessly: each test builds a GameState through make or
 * make_arcade, sets keyboard keys or pad bits, runs run_character_select_scene, then checks the
 * players' fields, the scene number or the logged draw calls. press runs a single frame and
 * afterwards zeroes both repeat timers, so successive presses act on successive frames. The
 * key-repeat tests call the scene directly so that the timers carry over between frames. During
 * selection a player's character field holds a grid position. Once the match is set up it holds a
 * character id taken from the unlock order, whose first five entries the comments give as 0, 3, 5,
 * 8, 4.
 */
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <vector>

#include "battle/assets.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "cpu/cpu_controller.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"
#include "test_loader_support.h"
#include "test_scene_menus_support.h"

namespace {

using namespace menus_test;

// Keys of player 0 (versus layout) and player 1 for each action.
struct SideKeys {
  // Each field is an index into GameState::keys, which is the array press fills.
  int up, down, left, right, decide, cancel, spell;
};
// These are player 0's keys under binding layout 2, the layout make installs. make_arcade replaces
// it with layout 0, where Z decides and X cancels.
constexpr SideKeys kSide0{kKeyG, kKeyB, kKeyV, kKeyN, kKeyZ, kKeyX, kKeyLShift};
constexpr SideKeys kSide1{kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyBackslash, kKeyRShift, kKeySlash};

class CharacterSelectTest : public HeadlessGameTest {
 protected:
  // Both sides start at grid position 0, step 0, with the timer at 0. Only player 0 gets bindings
  // here; player 1 keeps whatever make_game left it. In these tests mode 3 is versus, 1 is arcade
  // and 2 is extra.
  GameState& make(int32_t mode, int32_t unlocked, const Edition& edition = kFullEdition) {
    GameState& g = make_game(edition);
    // The scene reads this number; the tests compare it against raw values (2 while choosing, 3
    // once the match is set up, 1 or 10 after a cancel).
    g.scene = g.scene_id(Scene::CharacterSelect);
    g.mode = mode;
    g.unlocked_count = unlocked;
    set_default_bindings(g.players[0], 2);
    for (int k = 0; k < 2; ++k) {
      g.players[k].character = 0;
      g.players[k].select_step = 0;
      g.players[k].repeat_timer = 0;
    }
    return g;
  }
  // The arcade mode with four characters, player 0 on its keyboard keys at
  // grid position `position`, player 1 the CPU.
  GameState& make_arcade(int32_t position) {
    GameState& g = make(1, 4);
    // This rebinding overrides make's layout 2, which is why the arcade tests press kKeyZ and
    // kKeyX.
    set_default_bindings(g.players[0], 0);
    g.players[1].input_source = kSourceCpu;
    g.players[0].character = position;
    return g;
  }
  // One frame with these keys down; the timers then let the next press act.
  void press(std::initializer_list<int> keys) {
    // Clearing the keys first drops any key a test wrote into g.keys directly.
    std::fill(std::begin(game->keys), std::end(game->keys), 0);
    for (const int k : keys) game->keys[k] = 1;
    game->run_character_select_scene();
    std::fill(std::begin(game->keys), std::end(game->keys), 0);
    // Each action sets the timer to 10. Without this reset, the next press would be held off for
    // eleven frames instead of acting at once.
    for (int k = 0; k < 2; ++k) game->players[k].repeat_timer = 0;
  }
};

TEST_F(CharacterSelectTest, MovesWrapOverTheGridAndTheRandomSquare) {
  struct Case {
    int32_t unlocked, from;
    int key;
    int32_t to;
  };
  for (const Case c : {
           // With u characters unlocked the grid has u + 1 squares, the last being the random
           // square. Left and right step by 1 and up and down by 3, all wrapping modulo u + 1:
           // with 13 unlocked, up from 0 gives -3 + 14 = 11, and down from 12 gives 15 - 14 = 1.
           Case{4, 0, kKeyG, 2},   // -3 + 5
           Case{4, 4, kKeyN, 0},   // from the random square
           Case{4, 0, kKeyV, 4},   // to the random square
           Case{4, 2, kKeyB, 0},   // 5 - 5
           Case{4, 3, kKeyB, 1},
           Case{13, 0, kKeyG, 11},
           Case{13, 13, kKeyN, 0},
           Case{13, 12, kKeyB, 1},
           Case{13, 10, kKeyB, 13},
       }) {
    GameState& g = make(3, c.unlocked);
    g.players[0].character = c.from;
    press({c.key});
    EXPECT_EQ(g.players[0].character, c.to) << c.unlocked << " " << c.from << " " << c.key;
    EXPECT_EQ(g.players[0].repeat_timer, 0);
  }
}

TEST_F(CharacterSelectTest, BaseEditionIsOneColumnWithoutTheRandomSquare) {
  // The base edition has four squares in one column, so up from 0 wraps to 3, down from 3 wraps to
  // 0, and right does nothing.
  GameState& g = make(3, 4, kBaseEdition);
  g.players[0].character = 0;
  press({kKeyG});
  EXPECT_EQ(g.players[0].character, 3);
  press({kKeyB});
  EXPECT_EQ(g.players[0].character, 0);
  press({kKeyN});
  EXPECT_EQ(g.players[0].character, 0);
}

TEST_F(CharacterSelectTest, BaseEditionDrawsOneColumnAndScrollsItsControlsStrip) {
  GameState& g = make(3, 4, kBaseEdition);
  // These handles fall in 700..730, so the filter below keeps only this test's images.
  for (int32_t id = 0; id < 14; ++id) g.images[image_slot(kBaseEdition, 115)][id] = 700 + id;
  for (int32_t k = 0; k < 2; ++k) g.images[image_slot(kBaseEdition, 116)][k] = 720 + k;
  g.images[image_slot(kBaseEdition, 119)][0] = 730;
  g.players[0].character = 0;
  g.players[1].character = 3;
  // Frame 2047 after the scene's count: the strip stands 1023 pixels left.
  g.frame = 2046;
  headless::ClearLog();
  press({});
  std::vector<std::array<int, 3>> drawn;
  // Comparing whole vectors checks the draw order as well as the places: the four faces go down
  // one column 50 pixels apart, then the cursors (image 721 for player 1, 720 for player 0), then
  // the strip twice, with the two copies 1024 pixels apart.
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImage" && e.handle >= 700 && e.handle <= 730) drawn.push_back({e.handle, e.x, e.y});
  // Positions 0..3 hold ids 0, 3, 5, 8; player 1's cursor is drawn first.
  const std::vector<std::array<int, 3>> expected = {
      {700, 295, 45}, {703, 295, 95}, {705, 295, 145}, {708, 295, 195},
      {721, 470, 195}, {720, 280, 45}, {730, -1023, 570}, {730, 1, 570}};
  EXPECT_EQ(drawn, expected);
}

TEST_F(CharacterSelectTest, GridShowsTheUnlockOrderAtItsPlaces) {
  GameState& g = make(3, 5);
  // Each id gets its own handle, so a draw identifies which id was drawn at which place.
  for (int32_t id = 0; id < 14; ++id) g.images[115][id] = 700 + id;
  headless::ClearLog();
  press({});
  // Positions 0..4 hold ids 0, 3, 5, 8, 4.
  struct Place {
    int32_t id, x, y;
  };
  // Grid columns sit at x 304, 368 and 432, and position p falls in column p mod 3.
  for (const Place p : {Place{0, 304, 10}, Place{3, 368, 60}, Place{5, 432, 10}, Place{8, 304, 120},
                        Place{4, 368, 170}, Place{13, 432, 450}}) {
    // Each id must be drawn exactly once, so a second draw of the same face also fails the test.
    int found = 0;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImage" && e.handle == 700 + p.id) {
        EXPECT_EQ(e.x, p.x) << p.id;
        EXPECT_EQ(e.y, p.y) << p.id;
        EXPECT_EQ(e.a, 0) << p.id;  // opaque
        ++found;
      }
    EXPECT_EQ(found, 1) << p.id;
  }
}

TEST_F(CharacterSelectTest, VersusBothSidesConfirmThenTheMatchIsSetUp) {
  GameState& g = make(3, 4);
  g.players[1].input_source = kSourcePad2;
  g.players[0].character = 3;
  g.players[1].character = 1;
  // Steps run 0 (grid), 1 (handicap), 2 (charge type), then 3 (waiting for the other side), and
  // each side advances independently.
  press({kSide0.decide, kSide1.decide});
  EXPECT_EQ(g.players[0].select_step, 1);
  EXPECT_EQ(g.players[1].select_step, 1);
  press({kSide0.right, kSide1.left});  // handicaps 3 and 1
  press({kSide0.decide, kSide1.decide});
  // Each side's press only moves its own value; the other side's keys are up.
  press({kSide0.up});  // charge type 1
  press({kSide1.down});  // charge type 2 (wraps from 0)
  press({kSide0.decide});
  EXPECT_EQ(g.players[0].select_step, 3);
  // The scene stays at 2 while either side is short of step 3.
  EXPECT_EQ(g.scene, 2);
  press({kSide1.decide});
  // The frame the second side finishes also turns positions into ids (3 becomes 8, 1 becomes 3)
  // and sets both steps back to 0.
  EXPECT_EQ(g.scene, 3);
  EXPECT_EQ(g.frame, 59);
  EXPECT_EQ(g.players[0].character, 8);  // position 3
  EXPECT_EQ(g.players[1].character, 3);  // position 1
  EXPECT_EQ(g.players[0].handicap, 3);
  EXPECT_EQ(g.players[1].handicap, 1);
  EXPECT_EQ(g.players[0].charge_type, 1);
  EXPECT_EQ(g.players[1].charge_type, 2);
  EXPECT_EQ(g.players[0].select_step, 0);
  EXPECT_EQ(g.players[0].lives, 0);
}

TEST_F(CharacterSelectTest, EachVersusSideChoosesWithItsOwnPadAndPlaysOnIt) {
  GameState& g = make(3, 4);
  Player& p0 = g.players[0];
  Player& p1 = g.players[1];
  // As the title leaves them for a versus match.
  p0.input_source = kSourcePad1;
  p1.input_source = kSourcePad2;
  p0.character = p1.character = 1;
  p0.handicap = p1.handicap = 2;
  p0.charge_type = p1.charge_type = 0;
  struct Frame {
    uint32_t pad1, pad2;
    int32_t position0, position1, step0, step1;
  };
  // Positions on the grid of four characters and the random square (4).
  const Frame frames[] = {
      {kPadRight, kPadLeft, 2, 0, 0, 0},
      {0, kPadDown, 2, 3, 0, 0},
      {kPadDecide, 0, 2, 3, 1, 0},
      {0, kPadDecide, 2, 3, 1, 1},
      {kPadUp, kPadDown, 2, 3, 1, 1},  // handicaps 3 and 1
      {kPadDecide, kPadDecide, 2, 3, 2, 2},
      {kPadRight, kPadLeft, 2, 3, 2, 2},  // charge types 1 and 2
      {kPadDecide, 0, 2, 3, 3, 2},
  };
  for (size_t n = 0; n < std::size(frames); ++n) {
    const Frame& f = frames[n];
    // Both pads are set every frame, so a bit from the previous row never stays held.
    headless::SetPadBits(1, f.pad1);
    headless::SetPadBits(2, f.pad2);
    press({});
    EXPECT_EQ(p0.character, f.position0) << "frame " << n;
    EXPECT_EQ(p1.character, f.position1) << "frame " << n;
    EXPECT_EQ(p0.select_step, f.step0) << "frame " << n;
    EXPECT_EQ(p1.select_step, f.step1) << "frame " << n;
  }
  headless::SetPadBits(1, 0);
  // Pad 1 is cleared so that only player 1's Decide acts on this last frame.
  headless::SetPadBits(2, kPadDecide);
  press({});
  ASSERT_EQ(g.scene, 3);
  EXPECT_EQ(p0.character, 5);  // unlock_order[2]
  EXPECT_EQ(p1.character, 8);  // unlock_order[3]
  EXPECT_EQ(p0.handicap, 3);
  EXPECT_EQ(p1.handicap, 1);
  EXPECT_EQ(p0.charge_type, 1);
  EXPECT_EQ(p1.charge_type, 2);
  // The match is played from the pads the sides chose with.
  EXPECT_EQ(p0.input_source, kSourcePad1);
  EXPECT_EQ(p1.input_source, kSourcePad2);
}

TEST_F(CharacterSelectTest, LifeGaugeVersusStartsBothWithThreeLives) {
  GameState& g = make(3, 4);
  for (int k = 0; k < 2; ++k) {
    // Starting both sides at step 2 means a single Decide each ends the selection.
    g.players[k].select_step = 2;
    g.players[k].life_gauge_rule = true;
  }
  press({kSide0.decide, kSide1.decide});
  EXPECT_EQ(g.scene, 3);
  // Plain versus above left lives at 0; the life-gauge rule gives 3 instead.
  EXPECT_EQ(g.players[0].lives, 3);
  EXPECT_EQ(g.players[1].lives, 3);
}

TEST_F(CharacterSelectTest, RandomSquareMovesTheCursorToADrawnCharacter) {
  GameState& g = make(3, 4);
  g.players[0].character = 4;
  // A seed whose draw after the two polls is the top of the range: the last
  // character, never the random square again.
  SeedRandom(8);
  // These two draws mirror the two the scene makes before it picks. Re-seeding with the same value
  // before press makes the scene draw the same numbers, and the assertion shows RandomUpTo(3) can
  // return 3 itself.
  RandomUpTo(10000);
  RandomUpTo(10000);
  const int32_t expected = RandomUpTo(3);
  ASSERT_EQ(expected, 3);
  SeedRandom(8);
  press({kSide0.decide});
  EXPECT_EQ(g.players[0].character, expected);
  // Deciding on the random square only moves the cursor to the drawn position; a second Decide is
  // needed to confirm it.
  EXPECT_EQ(g.players[0].select_step, 0);
  press({kSide0.decide});
  EXPECT_EQ(g.players[0].select_step, 1);
}

TEST_F(CharacterSelectTest, SpellSwitchesTheListOnlyOnTheGrid) {
  GameState& g = make(3, 4);
  // On the grid the spell key toggles between step 0 and step 4; at step 1 it is ignored.
  press({kSide0.spell});
  EXPECT_EQ(g.players[0].select_step, 4);
  press({kSide0.spell});
  EXPECT_EQ(g.players[0].select_step, 0);
  g.players[0].select_step = 1;
  press({kSide0.spell});
  EXPECT_EQ(g.players[0].select_step, 1);
}

TEST_F(CharacterSelectTest, ArcadeSkipsTheHandicapBothWaysAndSetsUpTheCpuSide) {
  GameState& g = make_arcade(3);
  // In the arcade, Decide jumps from step 0 to step 2 and Cancel from step 2 returns to step 0, so
  // the handicap step is never entered.
  press({kKeyZ});
  EXPECT_EQ(g.players[0].select_step, 2);
  press({kKeyX});
  EXPECT_EQ(g.players[0].select_step, 0);
  press({kKeyZ});
  press({kKeyZ});
  EXPECT_EQ(g.scene, 3);
  EXPECT_EQ(g.players[0].character, 8);
  // The CPU side takes the next entry in the unlock order after the player's position, wrapping
  // modulo the number unlocked.
  EXPECT_EQ(g.players[1].character, 0);  // unlock_order[(3 + 1) mod 4]
  EXPECT_EQ(g.players[0].lives, 2);
  EXPECT_EQ(g.players[1].input_source, kSourceCpu);
}

// Decide on a character asks for its pictures ahead, and in the arcade mode
// for those of the first opponent too; the match start then takes them all.
// Only Hollin's files exist here: he is the first opponent of position 3
// (unlock_order[(3 + 1) mod 4]).
TEST_F(CharacterSelectTest, DecideAsksForThePicturesAheadAndTheMatchStartTakesThem) {
  // Only these files are written, so only that character's pictures can load.
  loader_test::write_hollin_files();
  GameState& g = make_arcade(3);
  press({kKeyZ});
  EXPECT_EQ(g.players[0].select_step, 2);
  EXPECT_EQ(headless::PicturesAskedAhead(), loader_test::hollin_files());
  press({kKeyZ});
  ASSERT_EQ(g.scene, 3);
  // Once the match starts the queue is empty, and the picture slot checked next holds an image
  // whose size can be read.
  EXPECT_TRUE(headless::PicturesAskedAhead().empty());
  int w = 0, h = 0;
  EXPECT_TRUE(GetImageSize(g.images[78][7], &w, &h));
}

TEST_F(CharacterSelectTest, ArcadeFirstStageConfiguresTheCpuFromStageOneAndKeepsItsWeights) {
  GameState& g = make(1, 4);
  g.difficulty = 2;  // Hard
  set_default_bindings(g.players[0], 0);
  CpuController& cpu = *g.players[1].cpu;
  // These values are set so the test can show which CPU fields the match start resets and which it
  // leaves alone.
  cpu.frame_counter = 777;
  for (int k = 0; k < 4; ++k) cpu.weight[k] = k + 1;
  press({kKeyZ});
  press({kKeyZ});
  ASSERT_EQ(g.scene, 3);
  // These settings come from stage one at the chosen difficulty. The frame counter restarts at 0
  // while the weights keep the values set above.
  EXPECT_EQ(cpu.placement_slot, 21);
  EXPECT_EQ(cpu.charge_slot, 12);
  EXPECT_EQ(cpu.think_interval, 5);
  EXPECT_EQ(cpu.fallback_level, -2000);
  EXPECT_EQ(cpu.frame_counter, 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cpu.weight[k], k + 1);
}

TEST_F(CharacterSelectTest, ExtraStartsOnTheFrameTheCharacterIsChosen) {
  GameState& g = make(2, 13);
  set_default_bindings(g.players[0], 0);
  g.players[0].character = 9;
  g.players[0].handicap = 5;
  // In extra mode a single Decide on the grid starts the match directly, with no handicap or
  // charge step. The handicap already set is kept.
  press({kKeyZ});
  EXPECT_EQ(g.scene, 3);
  EXPECT_EQ(g.players[0].character, 7);   // unlock_order[9]
  EXPECT_EQ(g.players[1].character, 0);   // unlock_order[(9 + 1) mod 10]
  EXPECT_TRUE(g.players[0].boss_rule);
  EXPECT_TRUE(g.players[1].boss_rule);
  EXPECT_EQ(g.players[1].lives, 1);
  // The opponent becomes the boss, with one life, and both sides get the boss rule.
  EXPECT_EQ(g.players[1].input_source, kSourceBoss);
  EXPECT_EQ(g.players[0].handicap, 5);
}

TEST_F(CharacterSelectTest, CancelOnTheGridLeavesByMode) {
  struct Case {
    int32_t mode;
    int key;
    int32_t scene;
  };
  for (const Case c : {Case{3, kSide0.cancel, 1}, Case{3, kSide1.cancel, 1}, Case{1, kKeyX, 10}}) {
    GameState& g = make(c.mode, 4);
    // The arcade case needs layout 0 because kKeyX decides nothing in layout 2.
    if (c.mode == 1) set_default_bindings(g.players[0], 0);
    press({c.key});
    EXPECT_EQ(g.scene, c.scene) << c.mode;
    // Every cancel that leaves the grid also sets a 30-frame input cooldown.
    EXPECT_EQ(g.input_cooldown, 30);
  }
}

TEST_F(CharacterSelectTest, SecondSideCancelFromChargeTypeGoesBackToHandicap) {
  GameState& g = make(3, 4);
  g.players[0].select_step = 2;
  g.players[1].select_step = 2;
  // Each side steps back from charge type to handicap on its own cancel.
  press({kSide0.cancel, kSide1.cancel});
  EXPECT_EQ(g.players[0].select_step, 1);
  EXPECT_EQ(g.players[1].select_step, 1);
}

TEST_F(CharacterSelectTest, HandicapStopsAtItsEnds) {
  GameState& g = make(3, 4);
  g.players[0].select_step = 1;
  g.players[0].handicap = 6;
  // The handicap is clamped to 0..6 rather than wrapping.
  press({kSide0.up});
  EXPECT_EQ(g.players[0].handicap, 6);
  g.players[0].handicap = 0;
  press({kSide0.down});
  EXPECT_EQ(g.players[0].handicap, 0);
}

TEST_F(CharacterSelectTest, EntryPutsTheCursorBackOnTheGrid) {
  GameState& g = make(3, 4);
  g.players[0].character = 8;   // an id after a match: Frell sits at position 3
  g.players[1].character = 40;  // nothing sensible
  g.players[1].select_step = 9;
  // On entry an id is turned back into its grid position (8 becomes 3), a value matching no entry
  // becomes 0, and any step is reset to 0.
  press({});
  EXPECT_EQ(g.players[0].character, 3);
  EXPECT_EQ(g.players[1].character, 0);
  EXPECT_EQ(g.players[1].select_step, 0);
  // Id 5, one past the grid's positions 0..4, is an id too: it sits at position 2.
  g.players[0].character = 5;
  press({});
  EXPECT_EQ(g.players[0].character, 2);
  // Position 4, the random square, is the grid's own.
  g.players[0].character = 4;
  press({});
  // With four unlocked, 4 is the random square and stays there.
  EXPECT_EQ(g.players[0].character, 4);
}

TEST_F(CharacterSelectTest, TheTitlesTimerHoldsTheFirstPressFor21Frames) {
  GameState& g = make(3, 4);
  // The timer falls by one each frame and a held key acts once it drops below 0: 20 - 21 = -1, so
  // the first move comes on frame 21.
  g.players[0].repeat_timer = 20;
  std::fill(std::begin(g.keys), std::end(g.keys), 0);
  g.keys[kKeyN] = 1;
  int moved_at = -1;
  for (int n = 1; n <= 25 && moved_at < 0; ++n) {
    g.run_character_select_scene();
    if (g.players[0].character != 0) moved_at = n;
  }
  EXPECT_EQ(moved_at, 21);
}

TEST_F(CharacterSelectTest, AHeldKeyActsEveryElevenFrames) {
  struct Case {
    const char* what;
    int side;
    int key;
  };
  // Every action sets the side's timer to 10; held on, the key acts again
  // when the timer is below 0. Decide takes the grid, the handicap and the
  // charge type in turn.
  const Case cases[] = {{"player 0's Right", 0, kKeyN}, {"player 1's Right", 1, kSide1.right},
                        {"player 0's Decide", 0, kSide0.decide}};
  for (const Case& c : cases) {
    // Thirteen characters leave room for three Right moves without reaching the grid's end.
    GameState& g = make(3, 13);
    Player& p = g.players[c.side];
    std::fill(std::begin(g.keys), std::end(g.keys), 0);
    g.keys[c.key] = 1;
    std::vector<int> acted_at;
    for (int n = 1; n <= 23; ++n) {
      const int32_t position = p.character;
      const int32_t step = p.select_step;
      g.run_character_select_scene();
      if (p.character != position || p.select_step != step) acted_at.push_back(n);
    }
    // Acting first on frame 1 sets the timer to 10, and eleven frames later it is below 0 again: 1
    // + 11 = 12, then 12 + 11 = 23.
    EXPECT_EQ(acted_at, (std::vector<int>{1, 12, 23})) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(CharacterSelectTest, TheCardsShownAreThoseOfTheCharacterUnderTheCursor) {
  GameState& g = make(3, 4);
  ASSERT_NE(g.players[0].spell_slots, nullptr);
  g.players[0].character = 1;  // Pesk
  press({});
  // Showing the cards does not turn the cursor's position into an id.
  EXPECT_EQ(g.players[0].character, 1);  // still a grid position
  const int32_t kinds[5] = {16, 15, 17, 18, 19};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(g.players[0].spell_slots[j].kind, kinds[j]) << j;
  // The five slots are filled from the character under the cursor, and the fourth slot's cost is
  // checked along with the kinds.
  EXPECT_EQ(g.players[0].spell_slots[3].cost, 4);
}

TEST_F(CharacterSelectTest, TheFullListShowsFiveCardsAndIconsOfTheFirstFour) {
  GameState& g = make(3, 4);
  // Giving each card its own handle makes the card order visible in the log. The icon, badge and
  // explanation handles are the same for every index, so any index the scene picks still matches.
  for (int32_t i = 0; i < 5; ++i) g.images[76][i] = 800 + i;
  for (int32_t i = 0; i < 40; ++i) {
    g.images[74][i] = 900;  // any spell icon
    g.images[73][i] = 950;  // any cost badge
    g.images[77][i] = 1000;  // any explanation
  }
  g.players[0].select_step = 4;
  headless::ClearLog();
  press({});
  std::vector<std::array<int, 3>> drawn;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImage" && e.handle >= 800 && e.handle <= 1000 && e.x < 400)  // player 0's panel
      drawn.push_back({e.handle, e.x, e.y});
  std::vector<std::array<int, 3>> expected;
  for (int j = 0; j < 5; ++j) {
    // Cards go down in rows 100 pixels apart. Icon and badge sit 50 below each of the first four
    // cards, and the explanation sits 50 to the right of each card.
    const int y = 70 + 100 * j;
    expected.push_back({800 + j, 0, y});
    if (j < 4) {
      expected.push_back({900, 0, y + 50});
      expected.push_back({950, 0, y + 50});
    }
    expected.push_back({1000, 50, y});
  }
  EXPECT_EQ(drawn, expected);
}

}  // namespace
