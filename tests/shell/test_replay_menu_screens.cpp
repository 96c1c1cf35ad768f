// The replay menu's list and the name entry as the player sees them: every
// glyph cell where the menus' rules put it, plain or at half opacity, read
// from the drawn pixels (see support/screenshot_session.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "support/expected_screen.h"
#include "support/screenshot_session.h"

namespace {

// Names are spelt 20 apart from x 50, dates from x 250 as yy/mm/dd, a list
// line every 32 pixels from y 75.
constexpr int kNameX = 50;
constexpr int kDateX = 250;
constexpr int kStep = 20;
constexpr int line_y(int row) { return 75 + 32 * row; }

void name_slot(ReplaySlot& slot, const std::string& name, int32_t year, int32_t month, int32_t day) {
  const std::vector<int32_t> codes = glyph_codes(name);
  std::copy(codes.begin(), codes.end(), slot.name);
  slot.year = year;
  slot.month = month;
  slot.day = day;
}

std::string date_of(int32_t year, int32_t month, int32_t day) {
  return two_digits(year) + "/" + two_digits(month) + "/" + two_digits(day);
}

TEST(ReplayMenuScreens, TheListShowsEachSlotsNameAndDateWithTheChosenOnePlain) {
  ScreenshotSession session;
  ASSERT_TRUE(session.started());
  GameState& game = session.game();
  ReplaySlot& named = game.replays->slots[2];
  game.players[0].character = 1;
  game.players[1].character = 4;
  capture_stage_into_replay(named);
  name_slot(named, "Fhkooke ", 2031, 7, 9);
  named.stage_count = 1;
  named.stage_cursor = 0;
  game.replays->selected = 2;
  game.scene = game.scene_id(Scene::ReplayMenu);
  session.present_menu_background();
  ExpectedScreen expected = ExpectedScreen::presented();
  session.frame();
  session.keep("replay_menu.png");

  // The header, then every slot: one never written shows dashes and a date of
  // zeros; only the chosen slot is plain.
  spell(expected, 290, 0, kStep, "Replay");
  spell(expected, 430, 0, kStep, "List");
  for (int row = 0; row < kReplaySlotCount; ++row) {
    const int opacity = row == 2 ? kPlain : kDimmed;
    spell(expected, kNameX, line_y(row), kStep, row == 2 ? "Fhkooke " : "--------", opacity);
    spell(expected, kDateX, line_y(row), kStep, row == 2 ? date_of(2031, 7, 9) : "00/00/00", opacity);
  }
  EXPECT_TRUE(expected.shown());
}

TEST(ReplayMenuScreens, TheNameEntryShowsTheNameTheDateAndTheGridWithTheCursorsPlain) {
  ScreenshotSession session;
  ASSERT_TRUE(session.started());
  GameState& game = session.game();
  ReplaySlot& editing = game.replays->slots[5];
  capture_stage_into_replay(editing);
  name_slot(editing, "Ab      ", 1999, 12, 31);
  editing.name_cursor = 2;
  editing.glyph_cursor = 33;  // x
  ClearDrawTarget();
  edit_replay_name(game, editing);
  PresentFrame();
  session.keep("name_entry.png");

  // Over nothing: the name with its cursor's place plain, the date plain, and
  // the grid of 80 glyphs, 30 apart in rows 42 apart from y 200 with the
  // digits last at y 494, the cursor's glyph plain.
  ExpectedScreen expected;
  spell(expected, kNameX, line_y(0), kStep, glyph_codes("Ab      "),
        [](int i) { return i == 2 ? kPlain : kDimmed; });
  spell(expected, kDateX, line_y(0), kStep, date_of(1999, 12, 31));
  for (int32_t glyph = 0; glyph < 80; ++glyph) {
    const int row = glyph / 10;
    draw_glyph(expected, 250 + 30 * (glyph % 10), row == 0 ? 494 : 158 + 42 * row, glyph,
               glyph == 33 ? kPlain : kDimmed);
  }
  EXPECT_TRUE(expected.shown());
}

}  // namespace
