// The match-result scene: who won, the loser's field falling away, the stage
// bonus, then by mode what follows: in a run a retry, the continue prompt,
// the next stage or the hand-over to the story; the versus menu; or the next
// replayed stage.
#include <algorithm>

#include "battle/card.h"
#include "battle/draw/battle_draw.h"
#include "battle/input.h"
#include "battle/player.h"
#include "battle/stage_bonus.h"
#include "battle/visual_effect.h"
#include "cpu/cpu_opponent_tables.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/config_file.h"
#include "shell/difficulty_select.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/music.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "shell/save_notice.h"
#include "shell/score_table.h"
#include "story/story_script.h"

namespace {

constexpr int32_t kResultHaltedTracks[] = {kTrackBattle, kTrackPinch, kTrackLastSpell, kTrackLastBattle};
constexpr int32_t kUnselected = 128;
constexpr int32_t kFallPerFrame = 10;
constexpr int32_t kBonusCooldown = 30;
constexpr int32_t kMoveCooldown = 10;
constexpr int32_t kSaveDialogCooldown = 30;
constexpr int32_t kTitleCooldown = 30;
constexpr int32_t kLogoCooldown = 30;
constexpr int32_t kReplayMenuCooldown = 20;
constexpr int32_t kLeaveRepeat = 20;
// The run goes on from the frame after the stage is recorded: a lost stage's
// save dialog holds the scene there, a won stage's wait for a key starts there.
constexpr int32_t kRunWaitFrame = kResultContinueFrame + 1;
constexpr int32_t kMaxContinues = 9;
constexpr int32_t kContinueLives = 2;
// From the ninth stage on a lost run ends without a continue offer.
constexpr int32_t kStoryBonusStage = 9;
constexpr int32_t kLastStageAfterContinue = 8;
constexpr int32_t kArcadeStageLimit = 10;
// The first Extra opponents come from the first ten of the unlock order.
constexpr int32_t kExtraBossCycle = 10;
// Clearing the Extra route unlocks its boss, clearing Phantasm both of its
// own; a count already past the route's start is left alone.
struct ExtraUnlock {
  int32_t at_most;
  int32_t becomes;
};
constexpr ExtraUnlock kExtraUnlock{10, 11};
constexpr ExtraUnlock kPhantasmUnlock{11, 13};
enum ExtraBoss : int32_t { kCharacterZenth = 10, kCharacterQuessa = 11, kCharacterCadrel = 12 };
enum StoryPhase : int32_t { kStoryPhasePostBattle = 2, kStoryPhaseEnding = 3 };

constexpr int32_t kOutcomeX[2] = {0, 540};
constexpr int32_t kOutcomeY = 200;
// System menu cells of the versus menu, top to bottom.
constexpr int32_t kVersusMenuCells[kVersusMenuItems] = {2, 3, 4, 5};
constexpr int32_t kVersusMenuX = 200;
constexpr int32_t kVersusMenuTop = 300;
constexpr int32_t kVersusMenuStep = 50;
// The continue prompt: its question, then yes and no.
constexpr int32_t kContinueTitleCell = 10;
constexpr int32_t kContinueItems = 2;
constexpr int32_t kContinueYes = 0;
constexpr int32_t kContinueItemCells[kContinueItems] = {6, 7};
constexpr int32_t kContinueX = 200;
constexpr int32_t kContinueTitleY = 200;
constexpr int32_t kContinueItemTop = 250;
constexpr int32_t kContinueItemStep = 50;

bool lost(const Player& player) { return player.result == kResultLost; }

void draw_outcomes(const GameState& game) {
  if (!game.draw_frame) return;
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t slot = lost(game.players[k]) ? kPicLose : kPicWin;
    DrawImage(kOutcomeX[k], kOutcomeY, picture(game, slot, 0), 1);
  }
}

// The loser's cards stop where they are and its score goes; the other side
// counts as the winner, also when the match never marked it.
void settle_outcome(GameState& game) {
  game.cursor = 0;
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    if (lost(p)) {
      p.falling_count = 0;
      p.falling2_count = 0;
      p.score = 0;
    } else {
      p.result = kResultWon;
    }
  }
}

void drop_losing_fields(GameState& game) {
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    if (!lost(p) || p.field == nullptr) continue;
    for (int32_t column = 0; column < kFieldColumns; ++column)
      for (int32_t row = 0; row < kFieldRows; ++row) p.field[column][row].fall_offset -= kFallPerFrame;
  }
}

// Both players' bonus, player 0 first, on every frame from the bonus frame on.
void draw_stage_bonuses(GameState& game) {
  draw_stage_bonus(game.players[0]);
  draw_stage_bonus(game.players[1]);
}
// Once, in the bonus frame after the drawing.
void compute_stage_bonuses(GameState& game) {
  compute_stage_bonus(game.players[0]);
  compute_stage_bonus(game.players[1]);
}

void unload_both(GameState& game) {
  for (int32_t k = 0; k < 2; ++k) unload_character_images(game, k, game.players[k].character);
}

void load_both(GameState& game) {
  for (int32_t k = 0; k < 2; ++k) load_character_images(game, k, game.players[k].character);
}

// The character select and the title both take grid positions, not ids.
void characters_to_grid(GameState& game) {
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.character = select_grid_position(game, p.character);
    p.select_step = 0;
  }
}

// Lives and score a versus side starts a match with, as the character select
// gives them.
void give_versus_start(Player& player) {
  player.lives = player.life_gauge_rule ? kLifeGaugeStartLives : 0;
  player.score = 0;
  player.extend_score = 0;
}

// The replay must start from what the match started from, not from what the
// match and this scene left behind (the loser's score is gone, lives spent).
void restore_stage_start(GameState& game) {
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  p0.lives = game.stage_snapshot[0];
  p0.score = game.stage_snapshot[1];
  p0.extend_score = game.stage_snapshot[2];
  ReplayStore* const store = game.replays;
  const bool noted = store != nullptr && store->stage_start.taken &&
                     (store->stage_start.extras.known & kExtrasMatch) != 0 &&
                     (store->stage_start.extras.known & kExtrasOpponent) != 0 &&
                     store->stage_start.extras.mode == game.mode;
  if (noted) {
    const StageExtras& x = store->stage_start.extras;
    p1.lives = x.opponent_lives;
    p1.score = x.opponent_score;
    p1.extend_score = x.opponent_extend_score;
    game.recorded_mode = x.mode;
  } else {
    give_versus_start(p1);
    // Whatever a replay watched earlier noted must not decide this one's rules.
    game.recorded_mode = kModeNotRecorded;
  }
}

void choose_versus_item(GameState& game) {
  switch (game.cursor) {
    case kVersusToSelect:
      unload_both(game);
      characters_to_grid(game);
      for (int32_t k = 0; k < 2; ++k) game.players[k].repeat_timer = kLeaveRepeat;
      game.scene = game.scene_id(Scene::CharacterSelect);
      game.frame = 0;
      break;
    case kVersusRematch:
      // The loser ended with no life and no score: both start afresh, as the
      // character select starts them, so a life-gauge rematch is not lost
      // before it begins.
      give_versus_start(game.players[0]);
      give_versus_start(game.players[1]);
      game.scene = game.scene_id(Scene::MatchIntro);
      game.frame = kIntroSkipSlideFrame;
      break;
    case kVersusToTitle:
      unload_both(game);
      characters_to_grid(game);
      game.scene = game.scene_id(Scene::Title);
      game.cursor = 0;
      game.frame = 0;
      game.input_cooldown = kTitleCooldown;
      break;
    case kVersusInstantReplay:
      restore_stage_start(game);
      for (int32_t k = 0; k < 2; ++k) {
        Player& p = game.players[k];
        p.run_index = 0;
        p.input_source = kSourceReplay;
      }
      game.replay_playback = true;
      game.scene = game.scene_id(Scene::MatchIntro);
      game.frame = kIntroSkipSlideFrame;
      break;
    default:
      break;
  }
}

void draw_versus_menu(const GameState& game) {
  if (!game.draw_frame) return;
  for (int32_t k = 0; k < kVersusMenuItems; ++k) {
    const bool selected = game.cursor == k;
    if (!selected) SetDrawBrightness(kUnselected, kUnselected, kUnselected);
    DrawImage(kVersusMenuX, kVersusMenuTop + kVersusMenuStep * k,
              picture(game, kPicSystemMenu, kVersusMenuCells[k]), 1);
    if (!selected) SetDrawBrightness(255, 255, 255);
  }
}

void continue_versus(GameState& game) {
  if (game.frame == kResultContinueFrame && !run_replay_save_menu(game)) {
    // The scene holds at this frame until the dialog is over.
    game.frame -= 1;
    game.input_cooldown = kSaveDialogCooldown;
    return;
  }
  draw_versus_menu(game);
  if (game.input_cooldown >= 0) return;
  const uint8_t bits = game.players[0].input_bits | game.players[1].input_bits;
  if (bits & (kInputUp | kInputDown)) {
    game.cursor += (bits & kInputUp) ? -1 : 1;
    if (game.cursor < 0) game.cursor = kVersusMenuItems - 1;
    if (game.cursor >= kVersusMenuItems) game.cursor = 0;
    play_sound(game, kSoundMove);
    game.input_cooldown = kMoveCooldown;
    return;
  }
  if ((bits & kInputDecide) == 0) return;
  play_sound(game, kSoundChoose);
  choose_versus_item(game);
}

void back_to_replay_menu(GameState& game) {
  unload_both(game);
  game.scene = game.scene_id(Scene::ReplayMenu);
  game.cursor = 0;
  game.frame = 0;
  game.input_cooldown = kReplayMenuCooldown;
}

ReplaySlot* selected_replay(GameState& game) {
  ReplayStore* const store = game.replays;
  if (store == nullptr || store->slots == nullptr) return nullptr;
  if (store->selected < 0 || store->selected >= kReplaySlotCount) return nullptr;
  return &store->slots[store->selected];
}

void continue_replay_chain(GameState& game) {
  ReplaySlot* const slot = selected_replay(game);
  // A slot that cannot be played would leave the players as this match left
  // them: the chain ends there as it ends after its last stage.
  if (slot != nullptr && slot->stage_cursor < slot->stage_count && replay_slot_playable(*slot, game.edition)) {
    unload_both(game);
    load_stage_from_replay(*slot);
    load_both(game);
    game.replay_playback = true;
    game.scene = game.scene_id(Scene::MatchIntro);
    game.frame = kIntroSkipSlideFrame;
    return;
  }
  if (slot != nullptr) slot->stage_cursor = 0;
  game.mode = kMatchModeReplayViewer;
  back_to_replay_menu(game);
}

// ---- The run of the story, arcade and Extra modes ----

// Player::continues of a run whose save dialog has been answered at its end.
constexpr int32_t kContinuesRunClosed = -1;

bool continue_used(const GameState& game) { return game.players[0].continues > 0; }

// Waiting for a key is player 0's alone, and, like every menu of the game,
// it acts only once input_cooldown is below 0: the bonus frames leave it at
// 30, so a key held from the bonus on first acts 30 frames into the wait
// (a retry, a next stage, the continue prompt alike), and a fresh press of
// the key that ended the match cannot skip past the result unseen.
bool player0_pressed(const GameState& game) { return game.input_cooldown < 0 && game.players[0].input_bits != 0; }

void start_ending_roll(GameState& game) {
  game.scene = game.scene_id(Scene::StoryDialogue);
  start_story_scene(*game.story, game.story->scene_count - 1);
  game.story_phase = kStoryPhaseEnding;
}

// The way out of a run: the ranking when the score entered it, else the title
// (which starts its own count afresh).
void end_lost_run(GameState& game) {
  const bool ranked = game.scores != nullptr && insert_high_score(*game.scores, game.players[0]);
  game.input_cooldown = kTitleCooldown;
  game.cursor = 0;
  game.scene = game.scene_id(ranked ? Scene::Ranking : Scene::Title);
}

void retry_stage(GameState& game) {
  Player& p1 = game.players[1];
  game.players[0].lives -= 1;
  game.scene = game.scene_id(Scene::MatchIntro);
  game.frame = kIntroSkipSlideFrame;
  if (game.mode != kMatchModeStory) game.input_cooldown = 0;
  p1.input_source = game.mode == kMatchModeExtra ? kSourceBoss : kSourceCpu;
  slow_cpu_for_retry(*p1.cpu);
}

void draw_continue_prompt(const GameState& game) {
  if (!game.draw_frame) return;
  DrawImage(kContinueX, kContinueTitleY, picture(game, kPicSystemMenu, kContinueTitleCell), 1);
  for (int32_t k = 0; k < kContinueItems; ++k) {
    const bool selected = game.cursor == k;
    if (!selected) SetBlendMode(1, kUnselected);
    DrawImage(kContinueX, kContinueItemTop + kContinueItemStep * k,
              picture(game, kPicSystemMenu, kContinueItemCells[k]), 1);
    if (!selected) SetBlendMode(0, 255);
  }
}

void run_continue_prompt(GameState& game) {
  draw_continue_prompt(game);
  if (game.input_cooldown >= 0) return;
  const uint8_t bits = game.players[0].input_bits | game.players[1].input_bits;
  if (bits & (kInputUp | kInputDown)) {
    game.cursor += (bits & kInputUp) ? -1 : 1;
    if (game.cursor < 0) game.cursor = kContinueItems - 1;
    if (game.cursor >= kContinueItems) game.cursor = 0;
    play_sound(game, kSoundMove);
    game.input_cooldown = kMoveCooldown;
    return;
  }
  if ((bits & kInputDecide) == 0) return;
  play_sound(game, kSoundChoose);
  if (game.cursor != kContinueYes) {
    unload_both(game);
    end_lost_run(game);
    return;
  }
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  p0.continues = std::min(p0.continues + 1, kMaxContinues);
  p0.score = 0;
  p0.lives = kContinueLives;
  game.scene = game.scene_id(Scene::MatchIntro);
  game.frame = kIntroSkipSlideFrame;
  if (game.mode == kMatchModeArcade) game.input_cooldown = 0;
  p1.input_source = kSourceCpu;
  slow_cpu_for_retry(*p1.cpu);
  // A continued run has no stage after the eighth.
  if (game.stage == kLastStageAfterContinue) game.last_stage = true;
}

void after_lost_stage(GameState& game) {
  const Player& p0 = game.players[0];
  if (game.frame == kRunWaitFrame && !continue_used(game)) {
    if (!run_replay_save_menu_from_copy(game)) {
      game.frame -= 1;
      game.input_cooldown = kSaveDialogCooldown;
    }
    return;
  }
  if (p0.lives > 0) {
    if (player0_pressed(game)) retry_stage(game);
    return;
  }
  if (game.mode == kMatchModeExtra) {
    unload_both(game);
    end_lost_run(game);
    return;
  }
  if (game.stage >= kStoryBonusStage) {
    if (game.mode == kMatchModeStory)
      end_lost_run(game);
    else
      start_ending_roll(game);
    return;
  }
  run_continue_prompt(game);
}

int32_t unlock_position(const GameState& game, int32_t character, int32_t among) {
  for (int32_t i = 0; i < among; ++i)
    if (game.unlock_order[i] == character) return i;
  return -1;
}

// Raises the unlocked count to `to` when it is at most `at_most`; false when
// the raised count could not be kept and the notice holds the scene.
bool raise_unlocked_count(GameState& game, int32_t at_most, int32_t to) {
  if (game.unlocked_count > at_most) return true;
  const int32_t before = game.unlocked_count;
  game.unlocked_count = std::max(game.unlocked_count, std::min(to, game.edition.max_unlocked_count));
  // Progress is kept at once, not only at the end of the game.
  if (game.unlocked_count == before) return true;
  return saved_or_noticed(game, SavedFile::Settings, write_config_file(game));
}

// Where a won story stage leads, and the last stage of an Extra route: the
// story's post-battle scene, or the ending roll.
void leave_for_story_dialogue(GameState& game) {
  if (game.mode == kMatchModeStory) {
    game.scene = game.scene_id(Scene::StoryDialogue);
    game.story_phase = kStoryPhasePostBattle;
  } else {
    start_ending_roll(game);
  }
}

// Whether the arcade run is over when `stage` would begin.
bool arcade_run_over(const GameState& game, int32_t stage) {
  const int32_t reachable = std::min(game.unlocked_count, kArcadeStageLimit);
  return stage >= reachable || (continue_used(game) && stage >= kStoryBonusStage);
}

// The unlock-order position of the arcade opponent after the one player 1 plays.
int32_t next_arcade_position(const GameState& game) {
  const int32_t beaten = unlock_position(game, game.players[1].character, game.unlocked_count);
  return (beaten + 1) % game.unlocked_count;
}

// The Extra boss of `stage` (2 and on) after the one player 1 plays.
int32_t extra_opponent(const GameState& game, int32_t stage) {
  if (stage == 2) return game.unlock_order[(unlock_position(game, game.players[1].character, kExtraBossCycle) + 1) %
                                           kExtraBossCycle];
  if (stage == 3) return game.difficulty == kDifficultyExtra ? kCharacterZenth : kCharacterQuessa;
  return kCharacterCadrel;
}

// While the result waits for a key after a won stage, the next opponent is
// already known: its pictures are decoded meanwhile, so the stage change only
// commits them. Asked once, when the wait starts: every asking looks at each
// of the character's files.
void prefetch_next_opponent(const GameState& game) {
  const int32_t stage = game.stage + 1;
  int32_t next = -1;
  switch (game.mode) {
    case kMatchModeStory:
      if (stage < kStoryBonusStage) next = game.unlock_order[stage];
      break;
    case kMatchModeArcade:
      if (!arcade_run_over(game, stage)) next = game.unlock_order[next_arcade_position(game)];
      break;
    default:
      if (stage < game.difficulty) next = extra_opponent(game, stage);
      break;
  }
  if (next >= 0) prefetch_character_images(game, 1, next);
}

void next_arcade_stage(GameState& game) {
  Player& p1 = game.players[1];
  const bool continued = continue_used(game);
  game.stage += 1;
  const int32_t reachable = std::min(game.unlocked_count, kArcadeStageLimit);
  if (arcade_run_over(game, game.stage)) {
    start_ending_roll(game);
    return;
  }
  const bool lunatic = game.difficulty == kDifficultyLunatic;
  if (lunatic && game.stage == kStoryBonusStage) p1.handicap = 0;
  game.last_stage = game.stage == reachable - 1 || (continued && game.stage == kLastStageAfterContinue);
  game.scene = game.scene_id(Scene::MatchIntro);
  game.frame = kIntroSkipSlideFrame;
  game.input_cooldown = 0;

  const int32_t beaten = unlock_position(game, p1.character, game.unlocked_count);
  const int32_t next = next_arcade_position(game);
  unload_both(game);
  p1.character = game.unlock_order[next];
  load_both(game);
  p1.input_source = kSourceCpu;

  // On Lunatic the spell weights and charge routine follow the opponent, not
  // the stage; the base edition takes them from the opponent just beaten.
  const int32_t weight_row = lunatic ? cpu_lunatic_weight_row(game.edition, beaten, next) : game.stage;
  configure_cpu_for_stage(*p1.cpu, game.stage, game.difficulty, weight_row);
}

void next_extra_stage(GameState& game) {
  Player& p1 = game.players[1];
  game.stage += 1;
  if (game.stage >= game.difficulty) {
    const ExtraUnlock& unlock = game.difficulty == kDifficultyExtra ? kExtraUnlock : kPhantasmUnlock;
    if (raise_unlocked_count(game, unlock.at_most, unlock.becomes)) start_ending_roll(game);
  } else {
    game.last_stage = game.stage == game.difficulty - 1;
    game.scene = game.scene_id(Scene::MatchIntro);
    game.frame = kIntroSkipSlideFrame;
    game.input_cooldown = 0;
    const int32_t next = extra_opponent(game, game.stage);
    unload_both(game);
    p1.character = next;
    load_both(game);
    p1.input_source = kSourceBoss;
  }
  // The boss's phases follow its lives: one more pair each stage.
  p1.lives = 2 * game.stage - 1;
}

void after_won_stage(GameState& game) {
  if (game.frame == kRunWaitFrame) prefetch_next_opponent(game);
  // An unlock that could not be kept is told before the stage goes on.
  if (!free_of_save_notice(game, leave_for_story_dialogue)) {
    draw_save_notice(game);
    return;
  }
  if (!player0_pressed(game)) return;
  switch (game.mode) {
    case kMatchModeStory: {
      const bool unlocks = game.unlocked_count <= game.stage && !continue_used(game);
      if (!unlocks || raise_unlocked_count(game, game.unlocked_count, game.unlocked_count + 1))
        leave_for_story_dialogue(game);
      break;
    }
    case kMatchModeArcade:
      next_arcade_stage(game);
      break;
    default:
      next_extra_stage(game);
      break;
  }
}

void continue_run(GameState& game) {
  Player& p0 = game.players[0];
  if (game.frame == kResultContinueFrame) {
    // A continued run is no longer the run one plays back.
    if (!continue_used(game) && game.replays != nullptr && game.replays->run_slot != nullptr)
      capture_stage_into_replay(*game.replays->run_slot);
    game.frame += 1;
    // The result took the loser's score away; a run that goes on (a retry) or
    // ends here keeps what it had when the lost stage began.
    if (lost(p0)) p0.score = game.stage_snapshot[1];
  }
  if (lost(p0))
    after_lost_stage(game);
  else
    after_won_stage(game);
}

}  // namespace

void step_run_end(GameState& game) {
  Player& p0 = game.players[0];
  if (p0.continues == 0) {
    if (!run_replay_save_menu_from_copy(game)) return;
    game.input_cooldown = kSaveDialogCooldown;
    // Answered: the dialog must not come back on the frames that follow.
    p0.continues = kContinuesRunClosed;
  }
  if (game.input_cooldown > 0) return;
  if (p0.continues < 0) p0.continues = 0;
  end_lost_run(game);
  // After the story's closing the next scene counts from the start.
  game.frame = 0;
}

int32_t select_grid_position(const GameState& game, int32_t character) {
  for (int32_t i = 0; i < game.unlocked_count; ++i)
    if (game.unlock_order[i] == character) return i;
  return game.unlocked_count;
}

void GameState::run_match_result_scene() {
  Player& p0 = players[0];
  Player& p1 = players[1];
  for (const int32_t track : kResultHaltedTracks) HaltSound(music_handles[track]);
  draw_dimmed_scene_background(*this);

  input_cooldown -= 1;
  frame += 1;
  const int32_t f = frame;

  draw_player_side(p0);
  draw_player_side(p1);
  update_and_draw_visual_effects(*this);

  poll_player_input(p0);
  poll_player_input(p1);
  // From here on both sides are read from their pads and nothing more is
  // recorded: the recording is what an instant replay or a save plays back.
  replay_playback = false;
  fast_forward = false;
  p0.recording = false;
  p1.recording = false;
  p0.input_source = kSourcePad1;
  p1.input_source = kSourcePad2;

  draw_outcomes(*this);

  if (f <= kResultSettleFrame) {
    settle_outcome(*this);
    return;
  }
  if (f < kResultBonusFrame) {
    drop_losing_fields(*this);
    return;
  }
  if (f < kResultContinueFrame) {
    effect_write = 0;
    effect_oldest = 0;
    if (demo) {
      demo = false;
      scene = scene_id(Scene::Logo);
      cursor = 0;
      input_cooldown = kLogoCooldown;
      frame = 0;
      return;
    }
    draw_stage_bonuses(*this);
    if (f == kResultBonusFrame) compute_stage_bonuses(*this);
    input_cooldown = kBonusCooldown;
    return;
  }

  draw_stage_bonuses(*this);
  switch (mode) {
    case kMatchModeVersus:
      continue_versus(*this);
      break;
    case kMatchModeReplayViewer:
      if (f == kResultContinueFrame) back_to_replay_menu(*this);
      break;
    case kMatchModeReplayChain:
      if (f == kResultContinueFrame) continue_replay_chain(*this);
      break;
    default:
      continue_run(*this);
      break;
  }
}
