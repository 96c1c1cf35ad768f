/*
 * Builds the placeholder sound effects and music from fixed recipe tables keyed by asset path.
 * effect_sound scans kEffects for an exact path match, creates a Sound from the recipe's seconds,
 * and lets the recipe's make function add tone and noise calls to it. music_piece scans kMusic the
 * same way and passes the matching SongSpec to render_song. Neither function fails: an unknown
 * effect path gets a short sine blip, and an unknown music path gets the first song in the table.
 */
#include "assetgen/audio.h"

#include <cstring>

namespace assetgen {

namespace {

using W = WaveShape;

// Links a path to a lambda with no captures, which converts to the plain function pointer in make;
// that conversion is what allows the table to be constexpr.
struct EffectRecipe {
  const char* path;
  // Runs on a Sound that already has the recipe's length, so it only adds calls and never sizes
  // the buffer.
  void (*make)(Sound&);
  // Passed to the Sound constructor. No recipe's seconds is below the largest first-plus-second
  // argument among its calls. For example, warning's last repeat gives 0.6 + 0.28 = 0.88 against
  // 0.9, and MS2 matches exactly at 1.0.
  double seconds;
};

// Each effect sounds like what it reports: a light blip for cursor moves, a
// thud for landings, noise bursts for explosions, rising arpeggios for gains.
constexpr EffectRecipe kEffects[] = {
    {"Data/buble02.wav", [](Sound& s) { s.tone(0, 0.08, 700, 1100, W::Sine, 0.5, 0.002, 20); }, 0.1},
    {"Data/cursor16.wav", [](Sound& s) { s.tone(0, 0.06, 1300, 1300, W::Square, 0.25, 0.002, 30); }, 0.08},
    {"Data/pos01.wav", [](Sound& s) {
       s.tone(0, 0.12, 180, 70, W::Sine, 0.7, 0.001, 25);
       s.noise(0, 0.05, 0.3, 0.3, 60);
     }, 0.14},
    {"Data/gun14_c.wav", [](Sound& s) {
       s.noise(0, 0.3, 0.7, 0.5, 12);
       s.tone(0, 0.2, 220, 60, W::Sine, 0.4, 0.001, 15);
     }, 0.32},
    {"Data/cursor05.wav", [](Sound& s) { s.tone(0, 0.1, 1500, 2200, W::Triangle, 0.35, 0.002, 18); }, 0.12},
    {"Data/vanish.wav", [](Sound& s) {
       s.tone(0, 0.2, 1200, 300, W::Triangle, 0.4, 0.002, 10);
       s.noise(0, 0.15, 0.2, 0.9, 20);
     }, 0.22},
    {"Data/cancel.wav", [](Sound& s) {
       s.tone(0, 0.07, 600, 600, W::Square, 0.25, 0.002, 20);
       s.tone(0.07, 0.1, 400, 400, W::Square, 0.25, 0.002, 20);
     }, 0.18},
    {"Data/select.wav", [](Sound& s) {
       s.tone(0, 0.06, 880, 880, W::Square, 0.25, 0.002, 15);
       s.tone(0.06, 0.12, 1320, 1320, W::Square, 0.25, 0.002, 15);
     }, 0.2},
    {"Data/warning.wav", [](Sound& s) {
       // Three identical calls whose first argument steps by 0.3, so the last one starts at 0.6.
       for (int i = 0; i < 3; ++i) s.tone(i * 0.3, 0.28, 650, 950, W::Saw, 0.3, 0.01, 1);
     }, 0.9},
    {"Data/pipipi.wav", [](Sound& s) {
       for (int i = 0; i < 3; ++i) s.tone(i * 0.09, 0.06, 2000, 2000, W::Square, 0.22, 0.002, 5);
     }, 0.3},
    {"Data/ok.wav", [](Sound& s) {
       s.tone(0, 0.1, 1046, 1046, W::Triangle, 0.4, 0.002, 10);
       s.tone(0.08, 0.2, 1568, 1568, W::Triangle, 0.4, 0.002, 10);
     }, 0.3},
    {"Data/MP.wav", [](Sound& s) {
       // A local constexpr array whose four entries match the loop's 0..3. The first argument
       // steps by 0.05, so the notes overlap.
       constexpr double kNotes[] = {523, 659, 784, 1046};
       for (int i = 0; i < 4; ++i) s.tone(i * 0.05, 0.12, kNotes[i], kNotes[i], W::Sine, 0.35, 0.002, 12);
     }, 0.35},
    {"Data/charge.wav", [](Sound& s) { s.tone(0, 0.4, 200, 900, W::Saw, 0.3, 0.01, 2); }, 0.42},
    {"Data/spell.wav", [](Sound& s) {
       s.tone(0, 0.6, 300, 1200, W::Saw, 0.3, 0.01, 3);
       s.noise(0.1, 0.5, 0.25, 0.7, 5);
       s.tone(0.2, 0.5, 1200, 1200, W::Sine, 0.25, 0.01, 5);
     }, 0.75},
    {"Data/dead.wav", [](Sound& s) {
       s.tone(0, 0.7, 500, 80, W::Square, 0.35, 0.005, 3);
       s.noise(0, 0.5, 0.35, 0.3, 5);
     }, 0.75},
    {"Data/extend.wav", [](Sound& s) {
       // The same four-step pattern as MP, with a 0.09 stride, so the last call starts at 0.27.
       constexpr double kNotes[] = {784, 988, 1175, 1568};
       for (int i = 0; i < 4; ++i) s.tone(i * 0.09, 0.2, kNotes[i], kNotes[i], W::Square, 0.22, 0.002, 6);
     }, 0.6},
    {"Data/bomm.wav", [](Sound& s) {
       s.noise(0, 0.9, 0.9, 0.15, 4);
       s.tone(0, 0.6, 90, 35, W::Sine, 0.7, 0.002, 5);
     }, 0.95},
    {"Data/fall.wav", [](Sound& s) { s.tone(0, 0.6, 1400, 200, W::Triangle, 0.35, 0.01, 2); }, 0.62},
    {"Data/tm2_bush001.wav", [](Sound& s) {
       // Four noise calls with first arguments 0, 0.11, 0.22 and 0.33.
       for (int i = 0; i < 4; ++i) s.noise(i * 0.11, 0.15, 0.4, 0.8, 18);
     }, 0.55},
    {"Data/onaka.wav", [](Sound& s) {
       s.vibrato_tone(0, 0.8, 95, 0.25, 7, W::Saw, 0.35);
       s.vibrato_tone(0.1, 0.6, 140, 0.3, 11, W::Triangle, 0.25);
     }, 0.85},
    {"Data/MS2.wav", [](Sound& s) {
       // Restarted while not playing: whole cycles of the hum so it joins up.
       s.vibrato_tone(0, 1.0, 110, 0.02, 6, W::Saw, 0.25);
       s.vibrato_tone(0, 1.0, 220, 0.02, 6, W::Sine, 0.2);
     }, 1.0},
};

// Melody and bass patterns: one character per eighth note.
struct MusicRecipe {
  // Matched against the requested path by exact string comparison.
  const char* path;
  SongSpec song;
};

// In most entries the last number equals the melody length at the first number's tempo. For
// example, sentou has 32 characters, which is 16 beats at two eighths a beat, and 16 × 60 / 150 =
// 6.4. Story and LastBattle do not follow this.
constexpr MusicRecipe kMusic[] = {
    {"Data/sentou.ogg", {150, 62, true, "1.3.5-5.4.3-2.1.3.5-6.5.4.3-2.1.", "1-1-5-5-6-6-5-4-", W::Square, W::Triangle, true, 0, 6.4}},
    {"Data/pinch.ogg", {176, 64, true, "8.8.7.7.6.6.5-5-3.3.4.4.5.6.7---", "1.1.1.1.2.2.2.2.", W::Saw, W::Square, true, 0, 5.45}},
    {"Data2/lastspell.ogg", {132, 57, true, "5-3-1-3-5-6-5---8-7-6-5-3-2-1---", "1---6---4---5---", W::Square, W::Saw, true, 0, 7.27}},
    {"Data/shin_opening.ogg", {112, 60, false, "1-3-5-8-7-5-6---4-6-8-7-5-3-5---", "1---4---5---1---", W::Triangle, W::Sine, false, 0, 8.57}},
    {"Data/Story.ogg", {92, 65, false, "3---2-1-2---5---3---2-1-1-------", "1---5---6---4---", W::Sine, W::Triangle, false, 0, 8.35}},
    // Loops from 8500 ms: 120 bpm puts the loop point on a beat.
    {"Data/LastBattle.ogg", {120, 59, true, "1.1.3.1.5.4.3.2.1.1.3.5.8.7.6.5.", "1.1.1.1.6.6.5.5.", W::Saw, W::Square, true, 8.5, 12.5}},
    {"Data/ep.wav", {84, 67, false, "5-4-3-2-3---1---2-3-4-3-2-------", "1---6---4---5---", W::Sine, W::Sine, false, 0, 11.43}},
    {"Data/opening.ogg", {104, 62, false, "1-2-3-5-6-5-3-2-1-2-3-5-8---5---6-5-3-2-1---5---3-2-1---1-------", "1---4---5---1---6---4---5---1---", W::Triangle, W::Triangle, true, 0, 18.5}},
};

}  // namespace

// A linear scan where the first exact match wins. The paths in kEffects are all different, so
// table order does not change the result.
Sound effect_sound(const std::string& path) {
  for (const EffectRecipe& r : kEffects) {
    if (path == r.path) {
      Sound s(r.seconds);
      r.make(s);
      return s;
    }
  }
  // Fallback for unknown paths, the same length as the buble02 recipe.
  Sound s(0.1);
  s.tone(0, 0.08, 880, 880, W::Sine, 0.4, 0.002, 20);
  return s;
}

Sound music_piece(const std::string& path) {
  for (const MusicRecipe& r : kMusic) {
    if (path == r.path) return render_song(r.song);
  }
  // Unknown paths render kMusic[0], the sentou entry, rather than returning silence.
  return render_song(kMusic[0].song);
}

}  // namespace assetgen
