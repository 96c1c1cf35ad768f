// The nine stages' dialogue scenes. Every scene is a table of steps, indexed
// by step + 1, run by one interpreter; the tables and the dialogue are checked
// against each other at compile time.
#include <cstdint>
#include <iterator>
#include <span>

#include "battle/assets.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/music.h"
#include "story/stage_dialogue.h"
#include "story/story_script.h"

namespace {

using namespace stage_dialogue;

// Story character ids of the cast.
constexpr int32_t kHollin = 1;
// These ids go unchanged into draw_story_portraits as the characters of the two sides, and into
// draw_name_plate as the name the plate shows. kStoryNobody leaves a side empty instead.
constexpr int32_t kBexa = 2;
constexpr int32_t kLunde = 3;
constexpr int32_t kPesk = 4;
constexpr int32_t kTovi = 5;
constexpr int32_t kWembra = 6;
constexpr int32_t kOrrel = 7;
constexpr int32_t kDwyla = 8;
constexpr int32_t kFrell = 9;
constexpr int32_t kGorrin = 10;

// Marks a step with no scheduled sound; play_scheduled_sounds returns at once when it sees this
// value.
constexpr int32_t kNoSound = -1;
// Marks an unused slot of sound_clocks; play_scheduled_sounds only compares slots that are not
// kNoClock.
constexpr int32_t kNoClock = -1;

// A sprites step throws kThrownSpriteCount effects, one every kThrowInterval step frames: at
// frames 0, 20, 40 and 60, with variants 0 to 3. Each effect starts at (250, -50) with vx -10 and
// vy 0.
constexpr int32_t kThrownSpriteCount = 4;
constexpr int32_t kThrowInterval = 20;
constexpr int32_t kThrowX = 250;
constexpr int32_t kThrowY = -50;
constexpr int32_t kThrowSpeedX = -10;

// Clock limits of the timed steps.
constexpr int32_t kFadeFrames = 64;
// Fades change alpha by kFadeStep per clock tick, so kFadeFrames ticks span 4 × 64 = 256 alpha
// values, the full 0 to 255 range.
constexpr int32_t kFadeStep = 4;
// Pause, sprites and plate steps advance once the clock is above these limits; a pause, for
// example, advances at clock 61.
constexpr int32_t kPauseFrames = 60;
constexpr int32_t kSpriteFrames = 120;
constexpr int32_t kPlateFrames = 150;

// Passed to opening() to leave game.bg_image as it was; any other value replaces it.
constexpr int32_t kKeepBackground = -1;
// These name both the speaking side of a step and the side a plate appears on. Both are plain
// bools, so false always means left and true means right.
constexpr bool kLeft = false;
constexpr bool kRight = true;

// What one scene entry does. run_step has one case per value, and each case decides for itself
// when to call advance_story_step or end the scene.
enum class StepAction : uint8_t {
  kOpeningFade,
  kMusic,
  kEnter,
  kTitle,
  kText,
  kPlate,
  kPause,
  kSprites,
  kClosingFade,
  kEpilogueMusic,
  kEpilogueFadeIn,
  kEpilogueText,
  kEpilogueCrossFade,
  kEpilogueClosing,
};

// One side of the stage: a character id and the expression index passed with it to
// draw_story_portraits.
struct Cast {
  int32_t id;
  int32_t expr;
};

// One entry of a scene table, read by run_step on every frame while it is the current entry.
// Fields that a step's action does not use keep the defaults set here.
struct SceneStep {
  StepAction action;
  Cast left{};
  Cast right{};
  bool right_speaks{};
  // Title: the stage shown. Plate: the side. Opening: the background, or
  // kKeepBackground. Epilogue: the artwork index (the one faded from).
  int32_t value{};
  // Only kEpilogueText reads this, passing it to draw_epilogue_page.
  int32_t speaker_type{};
  // The sound id for play_scheduled_sounds; kNoSound turns off scheduling for the step.
  int32_t sound{kNoSound};
  // Up to two clock values at which the sound plays. For example, {1, 20} plays it at tick 1 and
  // again at tick 20; a kNoClock slot is skipped.
  int32_t sound_clocks[2]{kNoClock, kNoClock};
  // Only kPause reads this: when it is set, the clock is held until draw_cast reports the
  // portraits in place.
  bool waits_for_portraits{};
};

// Shorthands that pair a character id with an expression index, so tables read as hollin(3) rather
// than {kHollin, 3}.
constexpr Cast hollin(int32_t e) { return {kHollin, e}; }
constexpr Cast bexa(int32_t e) { return {kBexa, e}; }
constexpr Cast lunde(int32_t e) { return {kLunde, e}; }
constexpr Cast pesk(int32_t e) { return {kPesk, e}; }
constexpr Cast tovi(int32_t e) { return {kTovi, e}; }
constexpr Cast wembra(int32_t e) { return {kWembra, e}; }
constexpr Cast orrel(int32_t e) { return {kOrrel, e}; }
constexpr Cast dwyla(int32_t e) { return {kDwyla, e}; }
constexpr Cast frell(int32_t e) { return {kFrell, e}; }
constexpr Cast gorrin(int32_t e) { return {kGorrin, e}; }
// Nobody on the side; the expression is kept for a character who comes back.
constexpr Cast nobody(int32_t e = 0) { return {kStoryNobody, e}; }

// First entry of the stage 1 to 8 pre-battle tables and of stage 9's. It fades in from black and
// starts the story music.
constexpr SceneStep opening(int32_t background) {
  return {.action = StepAction::kOpeningFade, .value = background};
}
// First entry of the non-epilogue post-battle tables. It starts the story music if needed and
// unlocks input, advancing on the same frame.
constexpr SceneStep music() { return {.action = StepAction::kMusic}; }
// Base of the steps that carry a cast. Every other field keeps its default, so no sound is
// scheduled and value is 0.
constexpr SceneStep with_cast(StepAction action, Cast l, Cast r, bool right_speaks) {
  return {.action = action, .left = l, .right = r, .right_speaks = right_speaks};
}
// Each of these passes its action through with_cast unchanged; all behaviour that depends on the
// action lives in run_step.
constexpr SceneStep enter(Cast l, Cast r, bool s) { return with_cast(StepAction::kEnter, l, r, s); }
constexpr SceneStep text(Cast l, Cast r, bool s) { return with_cast(StepAction::kText, l, r, s); }
constexpr SceneStep sprites(Cast l, Cast r, bool s) { return with_cast(StepAction::kSprites, l, r, s); }
constexpr SceneStep closing(Cast l, Cast r, bool s) { return with_cast(StepAction::kClosingFade, l, r, s); }
// value holds the stage number counted from 1; kTitle passes value - 1 to draw_stage_title, so
// title(1, ...) draws index 0.
constexpr SceneStep title(int32_t stage, Cast l, Cast r, bool s) {
  SceneStep step = with_cast(StepAction::kTitle, l, r, s);
  step.value = stage;
  return step;
}
// Stores the side as 1 for right and 0 for left. kPlate uses it both to pick the side and to pick
// which of the step's two ids the plate names.
constexpr SceneStep plate(bool right_side, Cast l, Cast r, bool s) {
  SceneStep step = with_cast(StepAction::kPlate, l, r, s);
  step.value = right_side ? 1 : 0;
  return step;
}
// Only the first clock slot is set, as for kSoundBush at clock 1 in stage 2.
constexpr SceneStep text_with_sound(Cast l, Cast r, bool s, int32_t sound, int32_t clock) {
  SceneStep step = text(l, r, s);
  step.sound = sound;
  step.sound_clocks[0] = clock;
  return step;
}
// clock2 defaults to kNoClock, so a pause given one clock schedules its sound for one tick only.
constexpr SceneStep pause(Cast l, Cast r, bool s, int32_t sound, int32_t clock, int32_t clock2 = kNoClock) {
  SceneStep step = with_cast(StepAction::kPause, l, r, s);
  step.sound = sound;
  step.sound_clocks[0] = clock;
  step.sound_clocks[1] = clock2;
  return step;
}
// A pause whose clock only starts once the portraits stand in place.
constexpr SceneStep pause_in_place(Cast l, Cast r, bool s, int32_t sound, int32_t clock, int32_t clock2) {
  SceneStep step = pause(l, r, s, sound, clock, clock2);
  step.waits_for_portraits = true;
  return step;
}
// Starts the epilogue track and advances at once; unlike music(), it leaves input as it is.
constexpr SceneStep epilogue_music() { return {.action = StepAction::kEpilogueMusic}; }
// art is the artwork index that fades in from transparent.
constexpr SceneStep epilogue_fade_in(int32_t art) { return {.action = StepAction::kEpilogueFadeIn, .value = art}; }
// art picks the artwork drawn behind the page, and speaker is the speaker type passed to
// draw_epilogue_page.
constexpr SceneStep epilogue_text(int32_t art, int32_t speaker) {
  return {.action = StepAction::kEpilogueText, .value = art, .speaker_type = speaker};
}
// Cross-fades from artwork from_art to from_art + 1, so from_art must have a next artwork.
// kEpilogue uses 0 and then 1, ending on artwork 2.
constexpr SceneStep epilogue_cross_fade(int32_t from_art) {
  return {.action = StepAction::kEpilogueCrossFade, .value = from_art};
}
// art is the artwork kept on screen while the screen fades to black.
constexpr SceneStep epilogue_closing(int32_t art) { return {.action = StepAction::kEpilogueClosing, .value = art}; }

// ---- Scene tables (entry 0 is step -1) ----

constexpr SceneStep kStage1Prebattle[] = {
    opening(kKeepBackground),
    enter(hollin(0), nobody(), kLeft),
    plate(kLeft, hollin(0), nobody(), kLeft),
    text(hollin(0), nobody(), kLeft),
    text(hollin(2), nobody(), kLeft),
    text(hollin(0), nobody(), kLeft),
    pause(hollin(0), nobody(), kLeft, kSoundFall, 5),
    text(hollin(3), nobody(), kLeft),
    title(1, hollin(3), nobody(), kLeft),
    sprites(hollin(7), nobody(), kLeft),
    text(hollin(7), nobody(), kLeft),
    text(hollin(7), nobody(), kLeft),
    text(hollin(7), pesk(3), kRight),
    plate(kRight, hollin(7), pesk(3), kRight),
    text(hollin(3), pesk(3), kLeft),
    text(hollin(3), pesk(2), kRight),
    text(hollin(3), pesk(2), kLeft),
    text(hollin(3), pesk(2), kRight),
    text(hollin(5), pesk(2), kLeft),
};

// Post-battle tables start with music() rather than a fade and end with closing(). closing() runs
// until its fade is done and ends the scene without advancing. Here the left side is emptied, with
// expression 3 kept, one step before the fade.
constexpr SceneStep kStage1Postbattle[] = {
    music(),
    text(hollin(4), pesk(4), kLeft),
    text(hollin(4), pesk(4), kRight),
    text(hollin(0), pesk(4), kLeft),
    text(hollin(0), pesk(4), kRight),
    text(hollin(0), pesk(4), kLeft),
    text(hollin(0), orrel(6), kRight),
    plate(kRight, hollin(0), orrel(6), kRight),
    text(hollin(0), orrel(6), kLeft),
    text(hollin(0), orrel(6), kRight),
    text(hollin(0), orrel(6), kLeft),
    text(hollin(3), orrel(6), kLeft),
    text(hollin(3), orrel(6), kRight),
    text(hollin(3), pesk(4), kRight),
    text(hollin(3), pesk(4), kLeft),
    text(hollin(3), orrel(7), kRight),
    text(hollin(3), orrel(7), kLeft),
    text(nobody(3), pesk(4), kRight),
    closing(nobody(3), pesk(4), kRight),
};

// The bushes rustle before the character behind them is ever seen: expression
// 6 of this character holds no picture.
constexpr SceneStep kStage2Prebattle[] = {
    opening(1),
    title(2, hollin(0), nobody(), kLeft),
    text(hollin(0), nobody(), kLeft),
    pause_in_place(hollin(0), wembra(6), kRight, kSoundBush, 1, 20),
    text(hollin(5), wembra(6), kLeft),
    pause_in_place(hollin(5), wembra(6), kRight, kSoundBush, 1, 20),
    text(hollin(5), wembra(6), kLeft),
    text_with_sound(hollin(3), wembra(3), kRight, kSoundBush, 1),
    plate(kRight, hollin(3), wembra(3), kRight),
    text(hollin(3), wembra(3), kLeft),
    text(hollin(3), wembra(3), kRight),
    text(hollin(5), wembra(3), kLeft),
};

// Three text steps. The third already empties the left side, and the closing step keeps it empty
// with a different kept expression.
constexpr SceneStep kStage2Postbattle[] = {
    music(),
    text(hollin(0), wembra(4), kRight),
    text(hollin(0), wembra(4), kLeft),
    text(nobody(0), wembra(4), kRight),
    closing(nobody(3), wembra(4), kRight),
};

// From stage 2 to stage 9, the opening background index and the title's stage index are both one
// less than the stage number: opening(2) and title(3, ...) here, with title 3 drawing index 2.
constexpr SceneStep kStage3Prebattle[] = {
    opening(2),
    title(3, hollin(0), nobody(), kLeft),
    text(hollin(0), nobody(), kLeft),
    text(hollin(0), frell(0), kRight),
    text(hollin(4), frell(0), kLeft),
    text(hollin(4), frell(3), kRight),
    text(hollin(4), frell(3), kLeft),
    text(hollin(4), frell(5), kRight),
    plate(kRight, hollin(4), frell(5), kRight),
    text(hollin(3), frell(5), kLeft),
    text(hollin(0), frell(2), kRight),
    text(hollin(0), frell(5), kRight),
    text(hollin(0), frell(5), kLeft),
    text(hollin(0), frell(2), kRight),
    text(hollin(0), frell(2), kLeft),
    text(hollin(0), frell(5), kRight),
};

// Two text steps; the second is spoken from the right with the left side already empty.
constexpr SceneStep kStage3Postbattle[] = {
    music(),
    text(hollin(4), frell(4), kLeft),
    text(nobody(0), frell(4), kRight),
    closing(nobody(3), frell(4), kRight),
};

// The title step marks the right side as speaking while it is empty, keeping expression 5. The
// first text step brings the character in on that side with the same expression 5.
constexpr SceneStep kStage4Prebattle[] = {
    opening(3),
    title(4, hollin(0), nobody(5), kRight),
    text(hollin(0), tovi(5), kRight),
    text(hollin(3), tovi(5), kLeft),
    plate(kRight, hollin(3), tovi(5), kRight),
    text(hollin(3), tovi(5), kRight),
    text(hollin(3), tovi(5), kLeft),
    text(hollin(0), tovi(0), kRight),
    text(hollin(2), tovi(0), kLeft),
    text(hollin(2), tovi(0), kLeft),
    text(hollin(0), tovi(3), kRight),
    text(hollin(0), tovi(3), kLeft),
    text(hollin(0), tovi(3), kRight),
    text(hollin(0), tovi(5), kRight),
};

// The left side empties at the fourth text step, so the last page is shown with only the right
// portrait.
constexpr SceneStep kStage4Postbattle[] = {
    music(),
    text(hollin(5), tovi(4), kLeft),
    text(hollin(5), tovi(4), kRight),
    text(hollin(2), tovi(4), kLeft),
    text(nobody(2), tovi(4), kRight),
    closing(nobody(3), tovi(4), kRight),
};

// The plate step is also the step that first puts the right-hand character on stage. kPlate holds
// the clock until draw_cast reports the portraits in place, so the plate's timer starts only once
// the new portrait has arrived.
constexpr SceneStep kStage5Prebattle[] = {
    opening(4),
    title(5, hollin(0), nobody(), kLeft),
    text(hollin(0), nobody(), kLeft),
    text(hollin(5), nobody(), kLeft),
    text(hollin(3), nobody(), kLeft),
    plate(kRight, hollin(3), gorrin(0), kRight),
    text(hollin(3), gorrin(0), kRight),
    text(hollin(6), gorrin(3), kLeft),
    text(hollin(6), gorrin(3), kRight),
};

// Ends with closing() keeping both portraits, where most post-battle tables empty the left side
// first.
constexpr SceneStep kStage5Postbattle[] = {
    music(),
    text(hollin(6), gorrin(4), kLeft),
    text(hollin(0), gorrin(4), kLeft),
    text(hollin(0), gorrin(4), kRight),
    text(hollin(2), gorrin(4), kLeft),
    text(hollin(2), gorrin(4), kRight),
    text(hollin(6), gorrin(4), kLeft),
    text(hollin(6), gorrin(3), kRight),
    text(hollin(5), gorrin(3), kLeft),
    text(hollin(5), gorrin(4), kRight),
    closing(hollin(5), gorrin(4), kRight),
};

// Fourteen text steps and one plate step; every change of expression happens inside a text step.
constexpr SceneStep kStage6Prebattle[] = {
    opening(5),
    title(6, hollin(5), nobody(), kLeft),
    text(hollin(5), nobody(), kLeft),
    text(hollin(5), lunde(0), kRight),
    plate(kRight, hollin(5), lunde(0), kRight),
    text(hollin(2), lunde(0), kLeft),
    text(hollin(2), lunde(2), kRight),
    text(hollin(0), lunde(2), kLeft),
    text(hollin(0), lunde(0), kRight),
    text(hollin(0), lunde(0), kLeft),
    text(hollin(0), lunde(2), kRight),
    text(hollin(3), lunde(2), kLeft),
    text(hollin(3), lunde(0), kRight),
    text(hollin(3), lunde(0), kLeft),
    text(hollin(3), lunde(0), kRight),
    text(hollin(3), lunde(0), kLeft),
    text(hollin(3), lunde(2), kRight),
};

// Seven text steps, then a closing fade that keeps both portraits with the right side marked as
// speaking.
constexpr SceneStep kStage6Postbattle[] = {
    music(),
    text(hollin(4), lunde(4), kLeft),
    text(hollin(4), lunde(4), kRight),
    text(hollin(0), lunde(4), kLeft),
    text(hollin(0), lunde(4), kRight),
    text(hollin(2), lunde(4), kLeft),
    text(hollin(2), lunde(4), kRight),
    text(hollin(4), lunde(4), kLeft),
    closing(hollin(4), lunde(4), kRight),
};

// The plate step introduces the right-hand character before that character's first text step.
constexpr SceneStep kStage7Prebattle[] = {
    opening(6),
    title(7, hollin(4), nobody(), kLeft),
    text(hollin(4), nobody(), kLeft),
    plate(kRight, hollin(4), bexa(5), kRight),
    text(hollin(4), bexa(5), kRight),
    text(hollin(4), bexa(5), kLeft),
    text(hollin(4), bexa(5), kRight),
    text(hollin(3), bexa(5), kLeft),
};

// closing() here passes kLeft, so the left side stays marked as speaking through the fade.
constexpr SceneStep kStage7Postbattle[] = {
    music(),
    text(hollin(0), bexa(4), kRight),
    text(hollin(0), bexa(4), kLeft),
    text(hollin(2), bexa(4), kLeft),
    text(hollin(2), bexa(4), kRight),
    text(hollin(2), bexa(4), kLeft),
    text(hollin(2), bexa(4), kLeft),
    text(hollin(5), bexa(4), kLeft),
    closing(hollin(5), bexa(4), kLeft),
};

// There is no plate step; the right-hand character appears directly in the fifth text step.
constexpr SceneStep kStage8Prebattle[] = {
    opening(7),
    title(8, hollin(5), nobody(), kLeft),
    text(hollin(5), nobody(), kLeft),
    text(hollin(5), nobody(), kLeft),
    text(hollin(5), nobody(), kLeft),
    text(hollin(5), nobody(), kLeft),
    text(hollin(5), orrel(0), kRight),
    text(hollin(5), orrel(0), kLeft),
    text(hollin(5), orrel(2), kRight),
    text(hollin(5), orrel(2), kLeft),
    text(hollin(5), orrel(0), kRight),
    text(hollin(5), orrel(0), kLeft),
    text(hollin(5), orrel(2), kRight),
};

// Epilogue steps never call draw_cast; they draw full-screen artwork and a page instead. Artwork 0
// fades in and carries 5 text steps, then cross-fades to artwork 1 for 9 steps and to artwork 2
// for 9 more. epilogue_closing then fades out and stops the epilogue music. text_step_count counts
// these 23 steps just as it counts kText.
constexpr SceneStep kEpilogue[] = {
    epilogue_music(),
    epilogue_fade_in(0),
    epilogue_text(0, kEpilogueSpeakerRed),
    epilogue_text(0, kEpilogueSpeakerBlue),
    epilogue_text(0, kEpilogueSpeakerRed),
    epilogue_text(0, kEpilogueSpeakerBlue),
    epilogue_text(0, kEpilogueSpeakerRed),
    epilogue_cross_fade(0),
    epilogue_text(1, kEpilogueSpeakerBlue),
    epilogue_text(1, kEpilogueSpeakerBlue),
    epilogue_text(1, kEpilogueSpeakerRed),
    epilogue_text(1, kEpilogueSpeakerRed),
    epilogue_text(1, kEpilogueSpeakerRed),
    epilogue_text(1, kEpilogueSpeakerBlue),
    epilogue_text(1, kEpilogueSpeakerRed),
    epilogue_text(1, kEpilogueSpeakerRed),
    epilogue_text(1, kEpilogueSpeakerBlue),
    epilogue_cross_fade(1),
    epilogue_text(2, kEpilogueSpeakerGreen),
    epilogue_text(2, kEpilogueSpeakerRed),
    epilogue_text(2, kEpilogueSpeakerBlue),
    epilogue_text(2, kEpilogueSpeakerRed),
    epilogue_text(2, kEpilogueSpeakerBlue),
    epilogue_text(2, kEpilogueSpeakerRed),
    epilogue_text(2, kEpilogueSpeakerBlue),
    epilogue_text(2, kEpilogueSpeakerRed),
    epilogue_text(2, kEpilogueSpeakerBlue),
    epilogue_closing(2),
};

// Twenty-six text steps, the longest stage scene; two of them use expression 6 for the right-hand
// character.
constexpr SceneStep kStage9Prebattle[] = {
    opening(8),
    title(9, hollin(0), nobody(), kLeft),
    text(hollin(0), nobody(), kLeft),
    text(hollin(2), nobody(), kLeft),
    text(hollin(3), nobody(), kLeft),
    plate(kRight, hollin(3), dwyla(0), kRight),
    text(hollin(3), dwyla(0), kRight),
    text(hollin(3), dwyla(3), kRight),
    text(hollin(0), dwyla(3), kLeft),
    text(hollin(4), dwyla(3), kLeft),
    text(hollin(4), dwyla(2), kRight),
    text(hollin(4), dwyla(0), kRight),
    text(hollin(3), dwyla(0), kLeft),
    text(hollin(3), dwyla(0), kRight),
    text(hollin(3), dwyla(2), kRight),
    text(hollin(0), dwyla(2), kLeft),
    text(hollin(0), dwyla(2), kRight),
    text(hollin(3), dwyla(2), kLeft),
    text(hollin(3), dwyla(2), kRight),
    text(hollin(3), dwyla(2), kLeft),
    text(hollin(3), dwyla(0), kRight),
    text(hollin(3), dwyla(6), kRight),
    text(hollin(4), dwyla(6), kLeft),
    text(hollin(4), dwyla(2), kRight),
    text(hollin(3), dwyla(2), kLeft),
    text(hollin(3), dwyla(0), kRight),
    text(hollin(3), dwyla(2), kRight),
    text(hollin(3), dwyla(2), kLeft),
    text(hollin(5), dwyla(2), kLeft),
};

// The pause step sits between the third and fourth text steps and takes no page. It plays
// kSoundStomach at clock 1 and advances after kPauseFrames.
constexpr SceneStep kStage9Postbattle[] = {
    music(),
    text(hollin(2), dwyla(2), kRight),
    text(hollin(2), dwyla(2), kLeft),
    text(hollin(2), dwyla(2), kRight),
    pause(hollin(2), dwyla(2), kRight, kSoundStomach, 1),
    text(hollin(2), dwyla(7), kRight),
    text(hollin(2), dwyla(7), kLeft),
    text(hollin(2), dwyla(2), kRight),
    text(hollin(0), dwyla(2), kLeft),
    text(hollin(0), dwyla(6), kRight),
    text(hollin(3), dwyla(6), kLeft),
    text(hollin(3), dwyla(7), kRight),
    text(hollin(3), dwyla(7), kLeft),
    closing(nobody(3), dwyla(7), kRight),
};

// ---- Compile-time agreement of tables and dialogue ----

constexpr int32_t text_step_count(std::span<const SceneStep> steps) {
  // Counts the entries that use up a page: kText (text_with_sound included) and kEpilogueText.
  // Pause, plate, title and the other actions take none, which is why kStage1Prebattle's 19
  // entries need only 12 pages.
  int32_t count = 0;
  for (const SceneStep& step : steps) {
    if (step.action == StepAction::kText || step.action == StepAction::kEpilogueText) ++count;
  }
  return count;
}

// Checks every row of every page at compile time. Each byte must be printable ASCII (0x20 to
// 0x7e), and each row's length must be even and at most 54. The empty row "" has length 0 and
// passes.
constexpr bool rows_fit(std::span<const StoryPage> pages) {
  for (const StoryPage& page : pages) {
    for (const char* row : page.rows) {
      int32_t length = 0;
      // Walks to the terminator. A null row would make this read invalid during constant
      // evaluation, so the static_assert would not compile.
      while (row[length] != '\0') {
        const auto byte = static_cast<unsigned char>(row[length]);
        if (byte < 0x20 || byte > 0x7e) return false;
        ++length;
      }
      // Even length because the reveal shows two bytes at a time: "Fine! Shuffle up, then! " is 24
      // bytes and passes, while dropping its trailing space would give 23 and fail.
      if (length % 2 != 0 || length > 54) return false;
    }
  }
  return true;
}

// Two static_asserts per scene: the dialogue's page count must equal the table's text-step count,
// and every row must pass rows_fit. Either mismatch stops the build.
#define KVORN_CHECK_SCENE(steps, pages)                                              \
  static_assert(text_step_count(steps) == static_cast<int32_t>(std::size(pages))); \
  static_assert(rows_fit(pages))

// One check per scene, in the same table and page pairs that the build_stageN_scenes functions
// write.
KVORN_CHECK_SCENE(kStage1Prebattle, kStage1PrebattleText);
KVORN_CHECK_SCENE(kStage1Postbattle, kStage1PostbattleText);
KVORN_CHECK_SCENE(kStage2Prebattle, kStage2PrebattleText);
KVORN_CHECK_SCENE(kStage2Postbattle, kStage2PostbattleText);
KVORN_CHECK_SCENE(kStage3Prebattle, kStage3PrebattleText);
KVORN_CHECK_SCENE(kStage3Postbattle, kStage3PostbattleText);
KVORN_CHECK_SCENE(kStage4Prebattle, kStage4PrebattleText);
KVORN_CHECK_SCENE(kStage4Postbattle, kStage4PostbattleText);
KVORN_CHECK_SCENE(kStage5Prebattle, kStage5PrebattleText);
KVORN_CHECK_SCENE(kStage5Postbattle, kStage5PostbattleText);
KVORN_CHECK_SCENE(kStage6Prebattle, kStage6PrebattleText);
KVORN_CHECK_SCENE(kStage6Postbattle, kStage6PostbattleText);
KVORN_CHECK_SCENE(kStage7Prebattle, kStage7PrebattleText);
KVORN_CHECK_SCENE(kStage7Postbattle, kStage7PostbattleText);
KVORN_CHECK_SCENE(kStage8Prebattle, kStage8PrebattleText);
// Stage 8's post-battle scene is the epilogue, so its table and pages are checked as a pair.
KVORN_CHECK_SCENE(kEpilogue, kEpilogueText);
KVORN_CHECK_SCENE(kStage9Prebattle, kStage9PrebattleText);
KVORN_CHECK_SCENE(kStage9Postbattle, kStage9PostbattleText);

#undef KVORN_CHECK_SCENE

// ---- The interpreter ----

void draw_full_screen_fade(const GameState& game, int32_t alpha) {
  // Draws the black picture stretched to 800 by 600 at the given alpha. It then resets to blend
  // mode 0 at 255 so that later drawing on the frame is not faded too.
  SetBlendMode(1, alpha);
  DrawImageStretched(0, 0, 800, 600, picture(game, kPicBlackBack, 0), 1);
  SetBlendMode(0, 255);
}

// Starts the track looping only when IsSoundPlaying does not return 1. A scene that follows
// another with the same track therefore leaves it playing rather than restarting it.
void start_music_unless_playing(const GameState& game, int32_t track) {
  const int32_t handle = game.music_handles[track];
  if (IsSoundPlaying(handle) != 1) StartSound(handle, kPlayLoop, 1);
}

// Plays the step's sound when the clock equals a slot that is not kNoClock. It keeps no state of
// its own, so how often the sound plays depends on how many calls see that clock value.
void play_scheduled_sounds(const GameState& game, const SceneStep& step, int32_t clock) {
  if (step.sound == kNoSound) return;
  for (const int32_t at : step.sound_clocks) {
    if (at != kNoClock && clock == at) play_sound(game, step.sound);
  }
}

// Draws both sides with the step's ids and expressions; run_step reads a true result as the
// portraits standing in place.
bool draw_cast(StoryScript& script, const SceneStep& step) {
  return draw_story_portraits(script, step.left.id, step.right.id, step.left.expr, step.right.expr,
                              step.right_speaks);
}

// Takes a new effect from alloc_visual_effect and resets it, then sets every field the thrown arc
// needs. Position and speeds come from the kThrow constants, side and layer are 0, and the variant
// is the one passed in (0 to 3 from kSprites).
void throw_story_sprite(GameState& game, int32_t variant) {
  VisualEffect& e = alloc_visual_effect(game);
  reset_visual_effect(e);
  e.game = &game;
  e.kind = kEffectThrownArc;
  e.side = 0;
  e.layer = 0;
  e.active = true;
  e.age = 0;
  e.x = kThrowX;
  e.y = kThrowY;
  e.vx = kThrowSpeedX;
  e.vy = 0;
  e.variant = variant;
}

// Draws the back, the artwork and then the frame, so the frame sits over the artwork.
void draw_epilogue_pictures(const GameState& game, int32_t art) {
  DrawImage(0, 0, picture(game, kPicEpilogueBack, 0), 1);
  DrawImage(0, 0, picture(game, kPicEpilogueArt, art), 1);
  DrawImage(0, 0, picture(game, kPicEpilogueFrame, 0), 1);
}

// Runs one frame of the current entry. clock is the entry's clock from story_clock; a case that
// calls hold_story_clock keeps it from running on, and advance_story_step moves to the next entry.
void run_step(StoryScript& script, const SceneStep& step) {
  GameState& game = story_game();
  const int32_t clock = story_clock(script);
  switch (step.action) {
    case StepAction::kOpeningFade:
      // The title music stops before the story track starts. Both calls happen on every frame of
      // the fade, and the start is guarded by the is-playing check.
      HaltSound(game.music_handles[kTrackTitle]);
      start_music_unless_playing(game, kTrackStory);
      game.bg_overlay_on = false;
      // kKeepBackground leaves bg_image as it was, as stage 1's opening does.
      if (step.value != kKeepBackground) game.bg_image = step.value;
      // Alpha falls by 4 per tick from 255; at clock 32 it is 255 - 128 = 127, half faded.
      draw_full_screen_fade(game, 255 - kFadeStep * clock);
      if (clock >= kFadeFrames) {
        // Input is unlocked only once the fade has reached kFadeFrames.
        script.input_locked = false;
        advance_story_step(script);
      }
      return;
    case StepAction::kMusic:
      // Post-battle scenes begin here instead of with a fade, so this is where input is unlocked
      // and the story track resumed.
      start_music_unless_playing(game, kTrackStory);
      script.input_locked = false;
      advance_story_step(script);
      return;
    case StepAction::kEnter:
      // Stays on this entry, with the clock running, until draw_cast reports the portraits in
      // place.
      if (draw_cast(script, step)) advance_story_step(script);
      return;
    case StepAction::kTitle:
      // The title is not drawn until the portraits stand, and the clock is held meanwhile so the
      // wait is not counted.
      if (!draw_cast(script, step)) {
        hold_story_clock(script);
      } else if (draw_stage_title(script, step.value - 1)) {
        advance_story_step(script);
      }
      return;
    case StepAction::kText:
      // Keyed to the clock, which is held while the page reveals: after an
      // automatic advance the sound plays before the reveal starts, after a
      // key advance once the page is complete, and once either way.
      if (script.lines_shown == kStoryRowsPerPage || (script.lines_shown == 0 && script.reveal_frames == 0)) {
        play_scheduled_sounds(game, step, clock);
      }
      // The clock runs only when both the portraits and the page are done; after that, the page
      // stays for kStoryPageHoldFrames more ticks. Because || short-circuits, the page is not
      // drawn on frames where draw_cast returns false.
      if (!draw_cast(script, step) || !draw_dialogue_page(script)) {
        hold_story_clock(script);
      } else if (clock > kStoryPageHoldFrames) {
        advance_story_step(script);
      }
      return;
    case StepAction::kPlate:
      if (!draw_cast(script, step)) {
        hold_story_clock(script);
        return;
      }
      // For plate(kRight, hollin(7), pesk(3), ...) value is 1, so the plate goes on the right and
      // names kPesk; with value 0 it names the left id.
      draw_name_plate(script, step.value != 0, step.value != 0 ? step.right.id : step.left.id);
      // The clock was held until the portraits arrived, so the plate shows for 151 ticks after
      // that.
      if (clock > kPlateFrames) advance_story_step(script);
      return;
    case StepAction::kPause:
      // Only pause_in_place holds the clock here. A plain pause keeps counting while draw_cast
      // returns false, and its sound plays on schedule regardless.
      if (!draw_cast(script, step) && step.waits_for_portraits) {
        hold_story_clock(script);
        return;
      }
      play_scheduled_sounds(game, step, clock);
      // Advances at clock 61.
      if (clock > kPauseFrames) advance_story_step(script);
      return;
    case StepAction::kSprites: {
      // The result is ignored: sprites are thrown and the clock runs whether or not the portraits
      // stand.
      draw_cast(script, step);
      // The first is thrown on the step's first frame, whether a key or the
      // step before ended that step.
      const int32_t f = story_step_frame(script);
      // f is the step's own frame count, not the clock. f = 0, 20, 40 and 60 throw variants 0, 1,
      // 2 and 3; at f = 80, 80 / 20 = 4 is not below 4, so no fifth sprite is thrown. A negative f
      // throws nothing.
      if (f >= 0 && f % kThrowInterval == 0 && f / kThrowInterval < kThrownSpriteCount) {
        throw_story_sprite(game, f / kThrowInterval);
      }
      // The step then ends at clock 121.
      if (clock > kSpriteFrames) advance_story_step(script);
      return;
    }
    case StepAction::kClosingFade:
      // Locks input for the rest of the scene, because this step never advances. It sets
      // scene_finished at clock 65, when the alpha 4 × 65 = 260 has passed 255.
      script.input_locked = true;
      draw_cast(script, step);
      draw_full_screen_fade(game, kFadeStep * clock);
      if (clock > kFadeFrames) script.scene_finished = true;
      return;
    case StepAction::kEpilogueMusic:
      // Advances on the same frame and leaves input for the fade-in to unlock.
      start_music_unless_playing(game, kTrackEpilogue);
      advance_story_step(script);
      return;
    case StepAction::kEpilogueFadeIn:
      // Alpha rises by 4 per tick, so the pictures appear over 64 ticks.
      SetBlendMode(1, kFadeStep * clock);
      draw_epilogue_pictures(game, step.value);
      SetBlendMode(0, 255);
      if (clock >= kFadeFrames) {
        script.input_locked = false;
        advance_story_step(script);
      }
      return;
    case StepAction::kEpilogueText:
      // The artwork is redrawn under the page on every frame, because the page is drawn after it.
      draw_epilogue_pictures(game, step.value);
      // Same rule as kText: the clock is held until the page is done, then runs for
      // kStoryPageHoldFrames ticks before the step advances.
      if (!draw_epilogue_page(script, step.speaker_type)) {
        hold_story_clock(script);
      } else if (clock > kStoryPageHoldFrames) {
        advance_story_step(script);
      }
      return;
    case StepAction::kEpilogueCrossFade:
      // The back and the frame are drawn at full alpha; only the two artworks blend.
      DrawImage(0, 0, picture(game, kPicEpilogueBack, 0), 1);
      DrawImage(0, 0, picture(game, kPicEpilogueFrame, 0), 1);
      SetBlendMode(1, kFadeStep * clock);
      // The next artwork rises from alpha 0 while the current one falls from 255; at clock 32 they
      // stand at 128 and 127.
      DrawImage(0, 0, picture(game, kPicEpilogueArt, step.value + 1), 1);
      SetBlendMode(1, 255 - kFadeStep * clock);
      DrawImage(0, 0, picture(game, kPicEpilogueArt, step.value), 1);
      SetBlendMode(0, 255);
      if (clock >= kFadeFrames) {
        script.input_locked = false;
        advance_story_step(script);
      }
      return;
    case StepAction::kEpilogueClosing:
      // Same pattern as kClosingFade, with the epilogue pictures in place of the portraits.
      script.input_locked = true;
      draw_epilogue_pictures(game, step.value);
      draw_full_screen_fade(game, kFadeStep * clock);
      if (clock > kFadeFrames) {
        // The epilogue track stops only once the fade is complete, and then the scene ends.
        HaltSound(game.music_handles[kTrackEpilogue]);
        script.scene_finished = true;
      }
      return;
  }
}

void run_scene(StoryScript& script, std::span<const SceneStep> steps) {
  // step starts at -1, so entry 0 runs first. A step past the table's end finishes the scene:
  // kStage1Prebattle has 19 entries and no closing step, so moving on from its last entry gives
  // index 19 and ends the scene there.
  const int32_t index = script.step + 1;
  if (index < 0 || index >= static_cast<int32_t>(steps.size())) {
    script.scene_finished = true;
    return;
  }
  run_step(script, steps[static_cast<size_t>(index)]);
}

// Adds every row, empty ones included, so each page gives add_story_line exactly three lines in
// page order. It then passes the function that will run the steps to finish_story_scene.
void write_scene(StoryScript& script, std::span<const StoryPage> pages, StoryStepFunction step_function) {
  for (const StoryPage& page : pages) {
    for (const char* row : page.rows) add_story_line(script, row);
  }
  finish_story_scene(script, step_function);
}

}  // namespace

// Each scene's step function; each call runs one frame of the current entry of its table.
void run_stage1_prebattle(StoryScript& script) { run_scene(script, kStage1Prebattle); }
void run_stage1_postbattle(StoryScript& script) { run_scene(script, kStage1Postbattle); }
void run_stage2_prebattle(StoryScript& script) { run_scene(script, kStage2Prebattle); }
void run_stage2_postbattle(StoryScript& script) { run_scene(script, kStage2Postbattle); }
void run_stage3_prebattle(StoryScript& script) { run_scene(script, kStage3Prebattle); }
void run_stage3_postbattle(StoryScript& script) { run_scene(script, kStage3Postbattle); }
void run_stage4_prebattle(StoryScript& script) { run_scene(script, kStage4Prebattle); }
void run_stage4_postbattle(StoryScript& script) { run_scene(script, kStage4Postbattle); }
void run_stage5_prebattle(StoryScript& script) { run_scene(script, kStage5Prebattle); }
void run_stage5_postbattle(StoryScript& script) { run_scene(script, kStage5Postbattle); }
void run_stage6_prebattle(StoryScript& script) { run_scene(script, kStage6Prebattle); }
void run_stage6_postbattle(StoryScript& script) { run_scene(script, kStage6Postbattle); }
void run_stage7_prebattle(StoryScript& script) { run_scene(script, kStage7Prebattle); }
void run_stage7_postbattle(StoryScript& script) { run_scene(script, kStage7Postbattle); }
void run_stage8_prebattle(StoryScript& script) { run_scene(script, kStage8Prebattle); }
// Stage 8's post-battle scene is the epilogue table.
void run_stage8_postbattle(StoryScript& script) { run_scene(script, kEpilogue); }
void run_stage9_prebattle(StoryScript& script) { run_scene(script, kStage9Prebattle); }
void run_stage9_postbattle(StoryScript& script) { run_scene(script, kStage9Postbattle); }

// Each build function writes the pre-battle scene first and the post-battle scene second. The
// pages and step function it passes are the same pair the static_asserts check.
void build_stage1_scenes(StoryScript& script) {
  write_scene(script, kStage1PrebattleText, run_stage1_prebattle);
  write_scene(script, kStage1PostbattleText, run_stage1_postbattle);
}
void build_stage2_scenes(StoryScript& script) {
  write_scene(script, kStage2PrebattleText, run_stage2_prebattle);
  write_scene(script, kStage2PostbattleText, run_stage2_postbattle);
}
void build_stage3_scenes(StoryScript& script) {
  write_scene(script, kStage3PrebattleText, run_stage3_prebattle);
  write_scene(script, kStage3PostbattleText, run_stage3_postbattle);
}
void build_stage4_scenes(StoryScript& script) {
  write_scene(script, kStage4PrebattleText, run_stage4_prebattle);
  write_scene(script, kStage4PostbattleText, run_stage4_postbattle);
}
void build_stage5_scenes(StoryScript& script) {
  write_scene(script, kStage5PrebattleText, run_stage5_prebattle);
  write_scene(script, kStage5PostbattleText, run_stage5_postbattle);
}
void build_stage6_scenes(StoryScript& script) {
  write_scene(script, kStage6PrebattleText, run_stage6_prebattle);
  write_scene(script, kStage6PostbattleText, run_stage6_postbattle);
}
void build_stage7_scenes(StoryScript& script) {
  write_scene(script, kStage7PrebattleText, run_stage7_prebattle);
  write_scene(script, kStage7PostbattleText, run_stage7_postbattle);
}
void build_stage8_scenes(StoryScript& script) {
  write_scene(script, kStage8PrebattleText, run_stage8_prebattle);
  // Writes kEpilogueText as stage 8's post-battle pages, together with the epilogue step function.
  write_scene(script, kEpilogueText, run_stage8_postbattle);
}
void build_stage9_scenes(StoryScript& script) {
  write_scene(script, kStage9PrebattleText, run_stage9_prebattle);
  write_scene(script, kStage9PostbattleText, run_stage9_postbattle);
}
