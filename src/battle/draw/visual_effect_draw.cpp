// Drawing of the visual effects. Nothing here changes the game or draws a
// random number; the only side effect is the message sequence's sound.
#include <cmath>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/player.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kOrbColours = 7;
constexpr int32_t kChainLabelIndex = 17;
constexpr int32_t kSweepIndex = 13;
constexpr int32_t kMessageTailIndex = 11;
constexpr int32_t kBonusBannerIndex = 4;

constexpr int32_t kBannerWidth = 210;
constexpr int32_t kBannerHeight = 42;
constexpr int32_t kDigitPitch = 16;
constexpr int32_t kFieldLeft[2] = {42, 548};
constexpr int32_t kFieldTop = 42;
constexpr int32_t kFieldBottom = 546;
constexpr int32_t kFieldWidth = 210;
// The row flash's beam picture is 64 columns wide: its age runs through them.
constexpr int32_t kRowFlashColumns = 64;

// Mode 2 is additive with the parameter as its strength; no_blend turns blending off with a
// parameter of 0.
void additive(int32_t parameter) { SetBlendMode(2, parameter); }
void no_blend() { SetBlendMode(0, 0); }

// The chain count of a hand banner, without leading zeros.
void draw_chain_digits(const BattleContext& game, int32_t value, int32_t x, int32_t y) {
  // Only three digits are kept, so values above 999 lose their higher digits. Leading zeros are
  // skipped but the units always show: 7 draws one digit at x+136, and 105 draws 1, 0, 5 at x+104,
  // x+120 and x+136.
  const int32_t digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
  bool shown = false;
  for (int32_t i = 0; i < 3; ++i) {
    shown = shown || digits[i] != 0 || i == 2;
    if (shown) DrawImage(x + 104 + kDigitPitch * i, y, picture(game, kPicCounterDigits, digits[i]), 1);
  }
}

void draw_hand_banner(const BattleContext& game, const VisualEffect& e) {
  const int name = picture(game, kPicHandNames, e.kind);
  // From age 30 the strength starts at 255 and drops 8 per frame. The banner also widens 3.5
  // pixels on each side and 0.7 pixels up and down per frame, so at age 40 it is 35 pixels wider
  // on each side and 7 pixels taller at each end.
  const bool fading = e.age >= 30;
  if (fading) {
    additive(495 - 8 * e.age);
    const double t = e.age - 30;
    DrawImageStretched(static_cast<int>(e.x - 3.5 * t), static_cast<int>(e.y - 0.7 * t),
                       static_cast<int>(e.x + kBannerWidth + 3.5 * t),
                       static_cast<int>(e.y + kBannerHeight + 0.7 * t), name, 1);
  } else {
    DrawImage(e.x, e.y, name, 1);
  }
  // The variant holds the chain count; a count of 2 or more adds the chain label and its digits
  // below the name.
  if (e.variant >= 2) {
    DrawImage(e.x, e.y + 20, picture(game, kPicHandNames, kChainLabelIndex), 1);
    draw_chain_digits(game, e.variant, e.x, e.y + 35);
  }
  if (fading) no_blend();
}

// The row flash sweeps across in its first half and drains away to the right
// in its second. The strip shows one beam column per step of age rather than
// the whole picture squeezed: the picture's right end leads in, its left end
// trails out, so the streak keeps its look at every width.
void draw_row_flash(const BattleContext& game, const VisualEffect& e) {
  additive(196);
  const int beam = picture(game, kPicBeams, 0);
  // At age 16 the strip is 105 pixels wide and shows beam columns 48..63. At age 48 its left edge
  // has moved 105 pixels right and it shows columns 0..15.
  if (e.age <= 32) {
    DrawImagePartStretched(e.x, e.y, e.x + kFieldWidth * e.age / 32, e.y + kBannerHeight, kRowFlashColumns - e.age,
                           0, e.age, kBannerHeight, beam, 1);
  } else {
    DrawImagePartStretched(e.x + kFieldWidth * (e.age - 32) / 32, e.y, e.x + kFieldWidth, e.y + kBannerHeight, 0, 0,
                           kRowFlashColumns - e.age, kBannerHeight, beam, 1);
  }
  no_blend();
}

void draw_column_flash(const BattleContext& game, const VisualEffect& e) {
  additive(196);
  const int beam = picture(game, kPicBeams, 1);
  // The length is always 504, so the flash spans from 462 pixels above the cell down to the cell's
  // bottom edge. It grows downward over 64 frames, reaching 252 at age 32, and then its top edge
  // follows it down over the next 64 frames.
  const int32_t top = e.y - 462;
  const int32_t length = e.y + 42 - top;
  if (e.age <= 64) {
    DrawImageStretched(e.x, top, e.x + 42, top + length * e.age / 64, beam, 1);
  } else {
    DrawImageStretched(e.x, top + length * (e.age - 64) / 64, e.x + 42, e.y + 42, beam, 1);
  }
  no_blend();
}

void draw_column_beam(const BattleContext& game, const VisualEffect& e) {
  // The beam is centred on column e.x of the effect's side. It stays 6 pixels wide at strength 64
  // until age 60, widens and brightens to 42 and 255 by age 90, holds until 120, then narrows and
  // fades. At age 75 it is 24 wide at strength 159.
  const int32_t centre = kFieldLeft[side_index(e.side)] + 42 * e.x + 21;
  int32_t width = 6;
  int32_t parameter = 64;
  if (e.age >= 60 && e.age < 90) {
    width = 6 + 36 * (e.age - 60) / 30;
    parameter = 64 + 191 * (e.age - 60) / 30;
  } else if (e.age >= 90 && e.age < 120) {
    width = 42;
    parameter = 255;
  } else if (e.age >= 120) {
    width = 42 - 42 * (e.age - 120) / 30;
    parameter = 255 - 255 * (e.age - 120) / 30;
  }
  // From age 150 the width is zero or below, so nothing is drawn and the blend is never set.
  if (width <= 0) return;
  additive(parameter);
  // The right edge is computed as left plus width, so an odd width such as 25 spans centre-12 to
  // centre+13.
  DrawImageStretched(centre - width / 2, kFieldTop, centre - width / 2 + width, kFieldBottom,
                     picture(game, kPicBeams, 4 + e.variant), 1);
  no_blend();
}

// e.x selects the character's art in each of four sheets, and e.y selects the spell-name picture.
// Only the left cut-in draws the field band, which opens 4 pixels a frame on each side of y 300.
// The stripes slide 10 pixels a frame, one pair from the edge and one pair from 800 pixels away.
void draw_cut_in(const BattleContext& game, const VisualEffect& e) {
  const bool left = e.kind == kEffectCutInLeft;
  const int field = picture(game, kPicFieldArt, e.x);
  const int face = picture(game, kPicFace, e.x);
  const int stripe = picture(game, kPicGaugeArt, e.x);
  const int name_base = picture(game, kPicSpellStand, e.x);
  const int32_t a = e.age;
  const int32_t run = left ? 10 * a : -10 * a;
  const int32_t other = left ? 10 * a - 800 : 800 - 10 * a;
  if (a < 25) {
    SetBlendMode(1, 10 * a + 5);
    if (left) DrawImageStretched(0, 300 - 4 * a, 800, 300 + 4 * a, field, 1);
    DrawImage(run, 250 - 4 * a, stripe, 1);
    DrawImage(other, 250 - 4 * a, stripe, 1);
    DrawImage(run, 300 + 4 * a, stripe, 1);
    DrawImage(other, 300 + 4 * a, stripe, 1);
    // The face slides in along a curve: it is 625 pixels off at age 0 and 25 off at age 20. Its
    // part is a band 8a rows tall centred on the face's row 100, matching the opening band.
    const int32_t slide = (25 - a) * (25 - a);
    DrawImagePart(left ? 600 - slide : slide, 300 - 4 * a, 0, 100 - 4 * a, 200, 8 * a, face, 1);
    if (left) {
      DrawImage(32 * (a - 25), 200, name_base, 1);
    } else {
      DrawImageMirrored(32 * (25 - a), 200, name_base, 1);
    }
    no_blend();
    return;
  }
  // From age 25 on, everything is drawn opaque in its final place, and only the stripes keep
  // moving.
  DrawImage(0, 200, field, 1);
  DrawImage(run, 150, stripe, 1);
  DrawImage(other, 150, stripe, 1);
  DrawImage(run, 400, stripe, 1);
  DrawImage(other, 400, stripe, 1);
  DrawImage(left ? 600 : 0, 200, face, 1);
  if (left) {
    DrawImage(0, 200, name_base, 1);
    DrawImage(50, 320, picture(game, kPicSpellNamesLeft, e.y), 1);
  } else {
    DrawImageMirrored(0, 200, name_base, 1);
    DrawImage(200, 320, picture(game, kPicSpellNamesRight, e.y), 1);
  }
}

void draw_face_animation(const BattleContext& game, const VisualEffect& e) {
  const int face = picture(game, kPicPeskAnimation, e.age / 10);
  const int32_t a = e.age;
  int32_t x = 0;
  int32_t y = 0;
  const bool left = e.side == 0;
  // The face holds for 10 frames, then moves outward 4 pixels and up 3 per frame until age 40. It
  // waits in the corner until age 70, then crosses 13 pixels and drops 4 per frame. The picture
  // changes every 10 frames.
  if (a <= 10) {
    x = left ? 150 : 560;
    y = 220;
  } else if (a <= 40) {
    x = left ? 150 - 4 * a : 560 + 4 * a;
    y = 220 - 3 * a;
  } else if (a <= 70) {
    x = left ? 30 : 680;
    y = 130;
  } else {
    x = left ? 13 * a - 750 : 1460 - 13 * a;
    y = 4 * a - 110;
  }
  if (left) {
    DrawImageMirrored(x, y, face, 1);
  } else {
    DrawImage(x, y, face, 1);
  }
}

void draw_message_sequence(const BattleContext& game, const VisualEffect& e) {
  const int32_t a = e.age;
  const bool left = e.side == 0;
  // The first picture is held for the 5 frames of the slide-in, during which the figure moves 38
  // pixels a frame, reaching x 20 on the left. It waits until age 45 and then leaves at 12 pixels
  // a frame, with the tail following from age 30 at 11 pixels a frame.
  const int frame = picture(game, kPicWembraAnimation, a <= 5 ? 0 : a / 10);
  int32_t x = 0;
  if (a <= 5) {
    x = left ? 38 * a - 170 : 800 - 38 * a;
  } else if (a <= 45) {
    x = left ? 10 : 610;
  } else {
    x = left ? 550 - 12 * a : 12 * a + 70;
  }
  if (left) {
    DrawImageMirrored(x, 322, frame, 1);
  } else {
    DrawImage(x, 322, frame, 1);
  }
  if (a >= 30) {
    const int tail = picture(game, kPicWembraAnimation, kMessageTailIndex);
    if (left) {
      DrawImage(11 * a - 265, 372, tail, 1);
    } else {
      DrawImageMirrored(945 - 11 * a, 372, tail, 1);
    }
  }
  // The sound is tied to the frame on which the age is exactly 30, and it plays only if that frame
  // is drawn.
  if (a == 30) play_sound(game, kSoundBommEcho);
}

// The value is shown times ten: a fixed 0 ends it.
void draw_bonus_value(const BattleContext& game, int32_t value, int32_t y) {
  // Value 35 draws 3 at 624, 5 at 640 and the fixed 0 at 656, reading 350; a value of 0 still
  // draws one digit, giving 00.
  DrawImage(656, y, picture(game, kPicCounterDigits, 0), 1);
  int32_t x = 640;
  do {
    DrawImage(x, y, picture(game, kPicCounterDigits, value % 10), 1);
    value /= 10;
    x -= kDigitPitch;
  } while (value > 0);
}

// Once its time is up the banner grows and fades away like a hand banner.
void draw_bonus_banner(const BattleContext& game, const VisualEffect& e) {
  const int banner = picture(game, kPicBossDisplay, kBonusBannerIndex);
  // The shown value is carried in e.x, and negative values show as 0.
  const int32_t value = e.x < 0 ? 0 : e.x;
  if (e.age < 90) {
    DrawImage(228, e.y, banner, 1);
    draw_bonus_value(game, value, e.y + 80);
    return;
  }
  const double t = e.age - 90;
  // The strength falls from 255 to 0 over frames 90..180. The digits are drawn while additive
  // blending is still on, so they fade with the banner but do not grow.
  additive(255 - 255 * (e.age - 90) / 90);
  DrawImageStretched(static_cast<int>(228 - 3.5 * t), static_cast<int>(e.y - 0.7 * t),
                     static_cast<int>(228 + kBannerWidth + 3.5 * t), static_cast<int>(e.y + 42 + 0.7 * t), banner, 1);
  draw_bonus_value(game, value, e.y + 80);
  no_blend();
}

}  // namespace

void draw_visual_effect(const VisualEffect& e, int32_t layer) {
  if (!e.active || e.layer != layer || e.age < 0) return;
  const BattleContext& game = *e.game;
  // A live effect on the right layer is still skipped on undrawn frames, and its age keeps
  // counting elsewhere.
  if (!game.draw_frame) return;
  switch (e.kind) {
    case kEffectCardBurst:
    case kEffectTopBurst:
      additive(196);
      // The explosion is 128 pixels square and cycles through its 16 cells, one per frame.
      DrawImageStretched(e.x, e.y, e.x + 128, e.y + 128, picture(game, kPicExplosion, e.age % 16), 1);
      no_blend();
      break;
    case kEffectAttackSpark: {
      const int spark = picture(game, kPicSpark, 0);
      DrawImageStretched(e.x, e.y, e.x + 16, e.y + 16, spark, 1);
      // Sparks that are not homing get a halo that grows 1 pixel per frame on each side as it dims
      // from 128; at age 20 it is 56 pixels square at strength 108.
      if (!e.homing) {
        additive(128 - e.age);
        DrawImageStretched(e.x - e.age, e.y - e.age, e.x + e.age + 16, e.y + e.age + 16, spark, 1);
        no_blend();
      }
      break;
    }
    case kEffectGaugeOrb100:
    case kEffectGaugeOrb1000:
    case kEffectGaugeOrb10000: {
      constexpr int32_t kOrbSize[3] = {32, 64, 128};
      // The three orb kinds are consecutive, so they map to 32, 64 and 128 pixels; the variant
      // picks one of the 7 magic-energy colours.
      const int32_t size = kOrbSize[e.kind - kEffectGaugeOrb100];
      additive(128);
      DrawImageStretched(e.x, e.y, e.x + size, e.y + size, picture(game, kPicMagicEnergy + e.variant % kOrbColours, 0), 1);
      no_blend();
      break;
    }
    case kEffectRowFlash:
      draw_row_flash(game, e);
      break;
    case kEffectColumnFlash:
      draw_column_flash(game, e);
      break;
    case kEffectSideBeamA: {
      // The band is 45 pixels wide and sweeps right 5 pixels a frame over the full field height:
      // at age 20 its left edge is 100 pixels in.
      const int32_t x = kFieldLeft[side_index(e.side)] + 5 * e.age;
      additive(255);
      DrawImageStretched(x, kFieldTop, x + 45, kFieldBottom, picture(game, kPicBeams, 2), 1);
      no_blend();
      break;
    }
    case kEffectSideBeamB: {
      const int32_t left = kFieldLeft[side_index(e.side)];
      // The band is 42 pixels tall and rises 12 pixels a frame: at age 10 it spans y 384..426.
      const int32_t y = kFieldBottom - 12 * e.age;
      additive(255);
      DrawImageStretched(left, y - 42, left + kFieldWidth, y, picture(game, kPicBeams, 3), 1);
      no_blend();
      break;
    }
    case kEffectQueueSnatch:
      DrawImageStretched(e.x, e.y, e.x + 16, e.y + 16, picture(game, kPicHoming, 0), 1);
      break;
    case kEffectColumnBeam:
      draw_column_beam(game, e);
      break;
    case kEffectThrownArc:
    case kEffectThrownStraight:
      DrawImage(e.x, e.y, picture(game, kPicThrown, e.variant), 1);
      break;
    case kEffectCutInLeft:
    case kEffectCutInRight:
      draw_cut_in(game, e);
      break;
    case kEffectSparkStream: {
      // The body alternates between pictures 3 and 4 every 5 frames. The flare cycles through
      // pictures 5..12 every 3 frames and is drawn additively from the screen's origin, mirrored
      // for side 1.
      const int body = picture(game, kPicLundeAnimation, 3 + (e.age / 5) % 2);
      const int flare = picture(game, kPicLundeAnimation, 5 + (e.age / 3) % 8);
      if (e.side == 0) {
        DrawImage(280, 435, body, 1);
        additive(255);
        DrawImage(0, 0, flare, 1);
      } else {
        DrawImageMirrored(430, 435, body, 1);
        additive(255);
        DrawImageMirrored(0, 0, flare, 1);
      }
      no_blend();
      break;
    }
    case kEffectFaceAnimation:
      draw_face_animation(game, e);
      break;
    case kEffectSweepImage: {
      // An even e.x enters from x -300 at age 0 and moves right 15 pixels a frame; an odd one
      // starts at 800 and moves left.
      const int32_t x = e.x % 2 == 0 ? 15 * (e.age - 20) : 800 - 15 * e.age;
      additive(64);
      DrawImage(x, e.y, picture(game, kPicPeskAnimation, kSweepIndex), 1);
      no_blend();
      break;
    }
    case kEffectMessageSequence:
      draw_message_sequence(game, e);
      break;
    case kEffectLeafBurst:
      additive(255 - 4 * e.age);
      // vx/100 is the scale, and vy is an angle in degrees converted to radians. The leaf fades 4
      // per frame from 255.
      DrawImageRotated(e.x, e.y, e.vx / 100.0, e.vy * 3.141592 / 180, picture(game, kPicLeaves, e.variant), 1);
      no_blend();
      break;
    case kEffectFrostBurst:
      additive(255);
      // The frost picture advances one cell every 4 frames through 16 cells.
      DrawImageStretched(e.x, e.y, e.x + 128, e.y + 128, picture(game, kPicFrost, (e.age / 4) % 16), 1);
      no_blend();
      break;
    case kEffectBonusBanner:
      if (game.edition.full()) draw_bonus_banner(game, e);
      break;
    default:
      // Kinds from 0 to kEffectHandBannerLast that no case above handles are hand banners, and the
      // kind doubles as the name picture's index; any other kind draws nothing.
      if (e.kind >= 0 && e.kind <= kEffectHandBannerLast) draw_hand_banner(game, e);
      break;
  }
}
