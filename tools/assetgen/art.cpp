#include "assetgen/art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Rgba kSkin = rgb(0xF6D8C0);
constexpr Rgba kEye = rgb(0x282038);

// Returns 2*spikes vertices that alternate between the outer and inner radius, starting straight
// up (-π/2) and rotated by turn. For example, spikes 5 gives 10 points, π/5 apart, with the even
// ones on r_out. spikes 0 gives an empty outline.
std::vector<PointF> star_points(double cx, double cy, double r_out, double r_in, int spikes, double turn) {
  std::vector<PointF> pts;
  for (int i = 0; i < spikes * 2; ++i) {
    const double r = i % 2 ? r_in : r_out;
    const double a = turn + i * kPi / spikes - kPi / 2;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// Paints a marker into its box and copies the left half over the right half
// flipped, so the marker is the same pixel for pixel in the flipped picture.
template <typename Paint>
void symmetric_mark(Canvas& c, const MarkBox& box, Paint paint) {
  // The marker is painted in box-local coordinates. Columns x < w/2 are then copied to w-1-x, so
  // anything painted on the right half is overwritten. For w 40, columns 0..19 land on 39..20;
  // with an odd width the middle column stays as painted.
  Canvas mark(box.w, box.h);
  paint(mark);
  for (int y = 0; y < box.h; ++y)
    for (int x = 0; x < box.w / 2; ++x) mark.set_pixel(box.w - 1 - x, y, mark.pixel(x, y));
  c.blit(mark, box.x, box.y);
}

// Hue 0..1 to a saturated colour, for rainbows and level ramps.
Rgba hue(double h, uint8_t alpha = 255) {
  // Wraps h into [0,1) (so -0.25 acts as 0.75) and scales it to six sectors, with x ramping inside
  // each one. For example, h 0.25 gives 1.5, which is sector 1 with x 0.5, so the channels are
  // 40+107.5 truncated to 147, then 255, then 40. No channel drops below 40.
  h = (h - std::floor(h)) * 6;
  const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
  }
  return Rgba{static_cast<uint8_t>(40 + r * 215), static_cast<uint8_t>(40 + g * 215),
              static_cast<uint8_t>(40 + b * 215), alpha};
}

// An outer 40x40 rounded rectangle with the face 2 pixels inside it, so a 42-pixel cell keeps a
// 1-pixel margin and a 2-pixel border.
void card_base(Canvas& c, Rgba face, Rgba edge) {
  c.round_rect(1, 1, 40, 40, 5, edge);
  c.round_rect(3, 3, 36, 36, 4, face);
}

// Each eye sits 28*scale from cx. Any expression string not matched falls to the open eye with a
// highlight. Brows are drawn only for the five moods tested below.
void eyes(Canvas& c, double cx, double cy, double scale, const std::string& expr) {
  const double dx = 28 * scale, ey = cy;
  for (const double side : {-1.0, 1.0}) {
    const double ex = cx + side * dx;
    if (expr == "smiling") {
      c.line(ex - 9 * scale, ey + 3 * scale, ex, ey - 5 * scale, 3 * scale, kEye);
      c.line(ex, ey - 5 * scale, ex + 9 * scale, ey + 3 * scale, 3 * scale, kEye);
    } else if (expr == "crying") {
      c.line(ex - 9 * scale, ey, ex + 9 * scale, ey, 3 * scale, kEye);
      c.fill_ellipse(ex, ey + 16 * scale, 4 * scale, 8 * scale, rgb(0x60A0F0, 220));
    } else if (expr == "surprised") {
      c.fill_circle(ex, ey, 11 * scale, kWhite);
      c.ring(ex, ey, 11 * scale, 9 * scale, kEye);
      c.fill_circle(ex, ey, 4 * scale, kEye);
    } else if (expr == "defeated") {
      c.line(ex - 7 * scale, ey - 7 * scale, ex + 7 * scale, ey + 7 * scale, 3 * scale, kEye);
      c.line(ex - 7 * scale, ey + 7 * scale, ex + 7 * scale, ey - 7 * scale, 3 * scale, kEye);
    } else if (expr == "half-closed eyes") {
      // The full eye is painted first and the skin rectangle then cuts off its top, so this order
      // is what makes the lid look lowered.
      c.fill_ellipse(ex, ey + 3 * scale, 8 * scale, 6 * scale, kEye);
      c.fill_rect(static_cast<int>(ex - 10 * scale), static_cast<int>(ey - 6 * scale), static_cast<int>(20 * scale),
                  static_cast<int>(8 * scale), kSkin);
      c.line(ex - 10 * scale, ey + 1 * scale, ex + 10 * scale, ey + 1 * scale, 3 * scale, kEye);
    } else {
      c.fill_ellipse(ex, ey, 7 * scale, 10 * scale, kEye);
      c.fill_circle(ex + 2 * scale, ey - 4 * scale, 2.5 * scale, kWhite);
    }
    // Brows tell the mood at a glance.
    const double by = ey - 18 * scale;
    // Multiplying the x ends by side mirrors the brow between the two eyes. The angry tilt of 7
    // slopes it, while determined keeps it flat.
    if (expr == "angry" || expr == "determined") {
      const double tilt = expr == "angry" ? 7 : 0;
      c.line(ex - side * 11 * scale, by - tilt * scale, ex + side * 9 * scale, by + tilt * scale, 3.5 * scale, kEye);
    } else if (expr == "in danger" || expr == "sweating" || expr == "crying") {
      c.line(ex - side * 11 * scale, by + 5 * scale, ex + side * 9 * scale, by - 4 * scale, 3 * scale, kEye);
    }
  }
}

void mouth(Canvas& c, double cx, double cy, double scale, const std::string& expr) {
  const Rgba lip = rgb(0xA03040);
  // A whole lip ellipse whose upper half is then painted over in skin, which leaves only the lower
  // curve.
  if (expr == "smiling") {
    c.fill_ellipse(cx, cy, 14 * scale, 9 * scale, lip);
    c.fill_rect(static_cast<int>(cx - 15 * scale), static_cast<int>(cy - 10 * scale), static_cast<int>(30 * scale),
                static_cast<int>(10 * scale), kSkin);
  } else if (expr == "surprised" || expr == "crying") {
    c.fill_ellipse(cx, cy, 7 * scale, 9 * scale, lip);
  } else if (expr == "defeated" || expr == "in danger" || expr == "sweating") {
    c.line(cx - 12 * scale, cy + 3 * scale, cx - 4 * scale, cy - 2 * scale, 2.5 * scale, lip);
    c.line(cx - 4 * scale, cy - 2 * scale, cx + 4 * scale, cy + 3 * scale, 2.5 * scale, lip);
    c.line(cx + 4 * scale, cy + 3 * scale, cx + 12 * scale, cy - 2 * scale, 2.5 * scale, lip);
  } else if (expr == "angry") {
    c.line(cx - 12 * scale, cy + 2 * scale, cx + 12 * scale, cy + 2 * scale, 3 * scale, lip);
  } else {
    c.line(cx - 8 * scale, cy, cx + 8 * scale, cy, 2.5 * scale, lip);
  }
  // The sweat drop sits up and to the right of the mouth, on the head's edge, for both anxious
  // moods.
  if (expr == "in danger" || expr == "sweating") {
    c.fill_ellipse(cx + 52 * scale, cy - 50 * scale, 6 * scale, 9 * scale, rgb(0x80C0FF, 230));
  }
}

// Hair behind the head and shoulders; the silhouette variants keep
// characters apart in outline.
void hair_back(Canvas& c, const CharacterArt& who, double cx, double cy, double scale) {
  // Silhouette 5 draws nothing here because head adds its hat, and any value outside 0..6 draws no
  // back hair at all.
  const Rgba hair = rgb(who.accent);
  switch (who.silhouette) {
    case 0: c.fill_ellipse(cx, cy + 40 * scale, 98 * scale, 140 * scale, hair); break;
    case 1:
      c.fill_ellipse(cx - 100 * scale, cy + 60 * scale, 30 * scale, 95 * scale, hair);
      c.fill_ellipse(cx + 100 * scale, cy + 60 * scale, 30 * scale, 95 * scale, hair);
      break;
    case 2: c.fill_ellipse(cx, cy + 5 * scale, 92 * scale, 92 * scale, hair); break;
    case 3: c.fill_polygon(star_points(cx, cy - 10 * scale, 120 * scale, 75 * scale, 9, 0.2), hair); break;
    case 4: c.fill_ellipse(cx + 95 * scale, cy + 30 * scale, 32 * scale, 105 * scale, hair); break;
    case 6: c.fill_circle(cx, cy - 85 * scale, 38 * scale, hair); break;
    default: break;
  }
}

// Eyes and mouth hide parts of their strokes with kSkin, so they rely on this skin circle being
// painted underneath them first.
void head(Canvas& c, const CharacterArt& who, double cx, double cy, double scale, const std::string& expr) {
  const Rgba hair = rgb(who.accent);
  const Rgba main = rgb(who.colour);
  const double r = 75 * scale;
  c.fill_circle(cx, cy, r, kSkin);
  c.fill_ellipse(cx, cy - 45 * scale, 80 * scale, 42 * scale, hair);
  // Brim ellipse, then the cone, then the band across the cone's base, in that order so the band
  // lies on top.
  if (who.silhouette == 5) {
    // A wide pointed hat.
    c.fill_ellipse(cx, cy - 55 * scale, 125 * scale, 22 * scale, darken(main, 0.3));
    c.fill_polygon({{cx - 70 * scale, cy - 60 * scale}, {cx + 70 * scale, cy - 60 * scale}, {cx + 30 * scale, cy - 190 * scale}},
                   darken(main, 0.3));
    c.fill_rect(static_cast<int>(cx - 68 * scale), static_cast<int>(cy - 78 * scale), static_cast<int>(136 * scale),
                static_cast<int>(12 * scale), rgb(who.accent));
  }
  if (who.silhouette == 6) {
    c.fill_polygon(star_points(cx, cy - 90 * scale, 22 * scale, 10 * scale, 4, 0), rgb(0xF8E080));
  }
  eyes(c, cx, cy + 5 * scale, scale, expr);
  mouth(c, cx, cy + 42 * scale, scale, expr);
}

}  // namespace

// The shape numbers follow SuitLook: 0 is a circle, 1 a square of side 2s, 2 a triangle, and any
// other value a diamond.
void suit_symbol(Canvas& c, int shape, double cx, double cy, double s, Rgba colour) {
  switch (shape) {
    case 0: c.fill_circle(cx, cy, s, colour); break;
    case 1: c.fill_polygon({{cx - s, cy - s}, {cx + s, cy - s}, {cx + s, cy + s}, {cx - s, cy + s}}, colour); break;
    case 2: c.fill_polygon({{cx, cy - s * 1.1}, {cx + s * 1.1, cy + s * 0.9}, {cx - s * 1.1, cy + s * 0.9}}, colour); break;
    default: c.fill_polygon({{cx, cy - s * 1.25}, {cx + s, cy}, {cx, cy + s * 1.25}, {cx - s, cy}}, colour); break;
  }
}

void label_plate(Canvas& c, const std::string& text, Rgba plate, Rgba ink) {
  // The inset is a twelfth of the shorter side and at least 1. For a 200x48 canvas, pad is 4, the
  // plate is 192x40 with corner radius 12, and the text size is max(10, 40*3/5) = 24.
  const int pad = std::max(1, std::min(c.width(), c.height()) / 12);
  c.round_rect(pad, pad, c.width() - 2 * pad, c.height() - 2 * pad, c.height() / 4, plate);
  // A faint gloss over the upper half of the plate.
  c.round_rect(pad + 2, pad + 2, c.width() - 2 * pad - 4, (c.height() - 2 * pad) / 2 - 2, c.height() / 5,
               with_alpha(kWhite, 40));
  TextStyle style;
  style.size = std::max(10, (c.height() - 2 * pad) * 3 / 5);
  // White on a pale plate (a white dress, an ice-blue one) hardly reads.
  const bool pale = plate.r * 299 + plate.g * 587 + plate.b * 114 > 180 * 1000;
  style.colour = pale ? kInk : ink;
  style.outline = pale ? with_alpha(kWhite, 160) : with_alpha(darken(plate, 0.6), 200);
  c.text_fit(pad + 6, pad, c.width() - 2 * pad - 12, c.height() - 2 * pad, text, style);
}

void banner_text(Canvas& c, const std::string& text, Rgba ink, Rgba outline) {
  TextStyle style;
  // For a height of 60, the text size is 42 and the shadow band spans y 10 to 50.
  style.size = c.height() * 7 / 10;
  style.colour = ink;
  style.outline = outline;
  // A soft shadow band keeps the word readable over any backdrop.
  c.round_rect(4, c.height() / 6, c.width() - 8, c.height() * 2 / 3, c.height() / 6, with_alpha(darken(outline, 0.3), 90));
  c.text_fit(8, 0, c.width() - 16, c.height(), text, style);
}

void caption(Canvas& c, const std::string& text, Rgba ink, Align align) {
  TextStyle style;
  style.size = c.height() * 3 / 4;
  style.colour = ink;
  style.outline = rgb(0x101018, 220);
  style.align = align;
  c.text_fit(2, 0, c.width() - 4, c.height(), text, style);
}

void card_face(Canvas& c, int suit, bool highlight) {
  // suit is used directly as an index into kSuitLooks, so it must be 0..4. Entry 0 gives shape 0
  // with colour 0.
  const SuitLook look = kSuitLooks[suit];
  card_base(c, kWhite, darken(rgb(look.colour), 0.2));
  // The number overlay sits top-left, the suit mark bottom-right.
  suit_symbol(c, look.shape, 29, 29, 8, rgb(look.colour));
  c.fill_rect(3, 36, 36, 3, with_alpha(rgb(look.colour), 120));
  // The highlight is a 3-pixel frame around the full 42x42 cell plus a translucent wash over the
  // face.
  if (highlight) {
    c.frame_rect(0, 0, 42, 42, 3, rgb(0xFFE040));
    c.fill_rect(3, 3, 36, 36, rgb(0xFFF080, 60));
  }
}

void wild_card(Canvas& c, int frame) {
  // Dividing frame by 4 means the hue goes around once every 4 frames. Each of the six 6-pixel
  // stripes is offset by a sixth of the wheel, and the inner star takes the opposite hue (+0.5).
  card_base(c, kWhite, hue(frame / 4.0));
  for (int i = 0; i < 6; ++i) c.fill_rect(3, 3 + i * 6, 36, 6, hue(frame / 4.0 + i / 6.0, 110));
  c.fill_polygon(star_points(28, 28, 11, 5, 5, frame * 0.3), rgb(0xFFFFFF));
  c.fill_polygon(star_points(28, 28, 8, 3.5, 5, frame * 0.3), hue(frame / 4.0 + 0.5));
}

void marked_card(Canvas& c, int frame) {
  card_base(c, rgb(0xF4ECDC), rgb(0x8A5A3A));
  // A little doll: head, body and a target mark that wobbles between frames.
  const double bob = frame ? 1.5 : 0;
  c.fill_circle(28, 22 - bob, 6, kSkin);
  c.fill_polygon({{28, 26 - bob}, {36, 38}, {20, 38}}, rgb(0xC03050));
  c.ring(28, 22 - bob, 9, 7, rgb(0xE02020));
}

void blocker_card(Canvas& c) {
  c.round_rect(1, 1, 40, 40, 3, rgb(0x5A3020));
  for (int row = 0; row < 4; ++row) {
    // Rows alternate their start by 8 pixels, like laid bricks. Each brick starts at column 3 or
    // further right, and its width is cut so it ends by column 39.
    const int off = row % 2 ? 0 : 8;
    for (int x = -8 + off; x < 40; x += 16)
      c.fill_rect(std::max(3, x + 1), 3 + row * 9, std::min(14, 39 - x), 7, rgb(0xB8603A));
  }
  c.frame_rect(1, 1, 40, 40, 2, rgb(0x301810));
}

void disguised_card(Canvas& c, int frame) {
  // Drawn additively: black adds nothing, the bright fog and mark show.
  c.fill(rgb(0x000000));
  // Odd frames widen the fog by 2 pixels, and the "?" shifts right on frame 1 and left on frame 3.
  c.glow(21, 21, 20 + frame % 2 * 2, rgb(0x7090FF), 1.0);
  TextStyle style;
  style.size = 26;
  style.colour = rgb(0xE0F0FF);
  c.text(21 + (frame == 1 ? 1 : frame == 3 ? -1 : 0), 5, "?", style);
}

void garbage_card(Canvas& c, const CharacterArt& who, bool frozen) {
  const Rgba colour = rgb(who.colour);
  card_base(c, lighten(colour, 0.55), darken(colour, 0.35));
  c.fill_rect(3, 28, 36, 11, with_alpha(colour, 160));
  TextStyle style;
  style.size = 13;
  style.colour = darken(colour, 0.5);
  style.outline = with_alpha(kWhite, 200);
  // The corner letter is the first character of the character's name.
  c.text(30, 26, std::string(1, who.name[0]), style);
  if (frozen) {
    // Frell's garbage doubles as the ice of frozen cards.
    c.fill_rect(3, 3, 36, 36, rgb(0xC0F0FF, 120));
    c.line(8, 30, 18, 8, 2, rgb(0xFFFFFF, 200));
    c.line(22, 34, 34, 14, 2, rgb(0xFFFFFF, 160));
  }
}

void star_card(Canvas& c) {
  card_base(c, rgb(0x2A2A5A), rgb(0xF0D040));
  c.fill_polygon(star_points(21, 22, 15, 6.5, 5, 0), rgb(0xF8E060));
}

void card_number(Canvas& c, int cell) {
  // cell indexes this 16-entry table, so it must be 0..15. Cells 0..12 are A..K, 13 draws nothing,
  // 14 draws a dot, and 15 draws a centred "?".
  static constexpr const char* kFaces[16] = {"A", "2", "3", "4", "5", "6", "7", "8",
                                             "9", "10", "J", "Q", "K", "", "", "?"};
  const std::string face = kFaces[cell];
  if (cell == 14) {
    // Garbage and blockers: a tiny corner mark so no number seems missing.
    c.fill_circle(8, 8, 2, rgb(0x303030, 160));
    return;
  }
  if (face.empty()) return;
  TextStyle style;
  // The two-character "10" gets size 15 so it fits the same corner as the single letters.
  style.size = face.size() > 1 ? 15 : 18;
  style.colour = rgb(0x202030);
  style.outline = rgb(0xFFFFFF, 230);
  style.align = Align::Left;
  if (cell == 15) {
    style.size = 24;
    style.align = Align::Centre;
    c.text(21, 6, face, style);
    return;
  }
  c.text(4, 2, face, style);
}

void orb(Canvas& c, Rgba colour) {
  // The radius comes from the width alone, so a square canvas is assumed. The three glows are the
  // body, a lighter core at 0.55r, and a small highlight offset up-left by 0.2r.
  const double r = c.width() / 2.0;
  c.glow(r, r, r, colour, 1.2);
  c.glow(r, r, r * 0.55, lighten(colour, 0.5), 1.0);
  c.glow(r - r * 0.2, r - r * 0.2, r * 0.25, kWhite, 1.0);
}

void burst(Canvas& c, int frame, int frames, Rgba colour, int style) {
  // Sampling mid-frame keeps t away from 0 and 1. With 4 frames, t runs 0.125, 0.375, 0.625,
  // 0.875; at 0.875, fade is 255*(1-0.74375), truncated to 65.
  const double t = (frame + 0.5) / frames;
  const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = c.width() / 2.0;
  const auto fade = static_cast<uint8_t>(255 * (1.0 - t * 0.85));
  if (style == 0) {  // explosion: bright core, expanding ring, sparks
    c.glow(cx, cy, r * (0.3 + 0.6 * t), with_alpha(lighten(colour, 0.3), fade), 1.2);
    c.ring(cx, cy, r * (0.25 + 0.7 * t), r * (0.15 + 0.65 * t), with_alpha(colour, fade));
    for (int i = 0; i < 8; ++i) {
      const double a = i * kPi / 4 + 0.3;
      c.fill_circle(cx + std::cos(a) * r * 0.85 * t, cy + std::sin(a) * r * 0.85 * t, 2.5, with_alpha(kWhite, fade));
    }
  } else if (style == 1) {  // warning sparkle: a turning four-point star
    c.fill_polygon(star_points(cx, cy, r * (0.5 + 0.4 * std::sin(t * kPi)), r * 0.15, 4, t * kPi), with_alpha(colour, fade));
    c.glow(cx, cy, r * 0.4, with_alpha(kWhite, fade), 1.5);
  } else {  // frost: shards flying out
    for (int i = 0; i < 6; ++i) {
      const double a = i * kPi / 3 + t;
      const double d = r * 0.8 * t;
      const double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d;
      c.fill_polygon({{x, y - 7}, {x + 4, y}, {x, y + 7}, {x - 4, y}}, with_alpha(colour, fade));
    }
    c.glow(cx, cy, r * (0.7 - 0.5 * t), with_alpha(kWhite, fade), 1.5);
  }
}

void leaf(Canvas& c, Rgba colour) {
  const double s = c.width() / 2.0;
  c.fill_polygon(star_points(s, s, s * 0.95, s * 0.45, 5, 0), colour);
  // The stem runs from the centre to the bottom row.
  c.line(s, s, s, c.height() - 1.0, 2, darken(colour, 0.4));
}

void portrait(Canvas& c, const CharacterArt& who, const std::string& expression) {
  // The figure stays within columns 106..399: the left placement hides the
  // first 106 columns, the right one starts at column 0 of the screen half.
  const double cx = 253;
  const Rgba main = rgb(who.colour);
  hair_back(c, who, cx, 230, 1.0);
  // The body is a trapezoid that widens from 156 pixels at the shoulders to 266 at the bottom,
  // followed by a collar triangle and a neck. The head is painted last and covers the neck's top.
  c.fill_polygon({{175, 330}, {331, 330}, {386, 600}, {120, 600}}, main);
  c.fill_polygon({{205, 330}, {301, 330}, {253, 400}}, rgb(who.accent));
  c.fill_rect(236, 290, 34, 45, kSkin);
  // No name on the picture: the story's text rows and the battle's name
  // plates and icons are drawn over its lower part.
  head(c, who, cx, 230, 1.0, expression);
}

void face_closeup(Canvas& c, const CharacterArt& who, bool with_name) {
  // The close-up is always drawn in the neutral expression, which takes the default eyes and
  // straight mouth, at 0.8 scale. The name, when asked for, is fitted into the band y 160..192.
  c.round_rect(4, 4, 192, 192, 20, with_alpha(rgb(who.colour), 200));
  hair_back(c, who, 100, 92, 0.8);
  head(c, who, 100, 92, 0.8, "neutral");
  if (!with_name) return;
  TextStyle style;
  style.size = 22;
  style.colour = kWhite;
  style.outline = rgb(0x101018);
  c.text_fit(8, 160, 184, 32, who.name, style);
}

void stage_backdrop(Canvas& c, int variant) {
  struct Sky {
    uint32_t top, bottom, hills, sun;
  };
  static constexpr Sky kSkies[7] = {
      {0x5A7AB8, 0xC8D8E8, 0x4A6A4A, 0xF8F0C0}, {0x3A6A5A, 0xA8D0B0, 0x2A5A3A, 0xE0F8E0},
      {0x7A3A5A, 0xF0A070, 0x5A2A3A, 0xFFD080}, {0x4A4A7A, 0xB8B0D0, 0x3A3A5A, 0xF0E0FF},
      {0x2A5A9A, 0x90D0F0, 0x3A7A9A, 0xFFFFFF}, {0x5A3A2A, 0xD0A070, 0x4A3020, 0xF8E0A0},
      {0x1A1A4A, 0x6A4A9A, 0x2A1A3A, 0xE0E0F8}};
  // The sky comes from variant % 7, but the sun's x uses variant itself, moving 60 pixels left per
  // step. Variant 0 puts the sun at 600 and variant 6 at 240.
  const Sky& sky = kSkies[variant % 7];
  c.gradient_rect(0, 0, c.width(), c.height(), rgb(sky.top), rgb(sky.bottom));
  c.glow(600 - variant * 60, 140, 90, rgb(sky.sun, 160), 1.0);
  c.fill_circle(600 - variant * 60, 140, 40, rgb(sky.sun));
  // Three hill layers, each closed at the bottom corners of an 800x600 picture. The baseline drops
  // 50 pixels per layer, the waves lengthen, and the lightening falls from 0.3 to 0, so nearer
  // hills are darker.
  for (int layer = 0; layer < 3; ++layer) {
    std::vector<PointF> hills{{0, 600}};
    for (int x = 0; x <= 800; x += 40) {
      const double y = 430 + layer * 50 + 40 * std::sin(x / (90.0 + layer * 30) + variant + layer * 2);
      hills.push_back({static_cast<double>(x), y});
    }
    hills.push_back({800, 600});
    c.fill_polygon(hills, lighten(rgb(sky.hills), 0.3 - layer * 0.15));
  }
}

void spell_icon(Canvas& c, int kind) {
  // Five spells per family. The fifth card of a family (card 4) gets its own face colour.
  const int family = kind / 5, card = kind % 5;
  const CharacterArt& who = kCharacters[kFamilyOwner[family]];
  const Rgba colour = rgb(who.colour);
  c.round_rect(1, 1, 48, 30, 6, darken(colour, 0.45));
  c.round_rect(3, 3, 44, 26, 5, card == 4 ? rgb(0xE8C040) : colour);
  std::string initials;
  const std::string name = kSpells[kind].name;
  // Takes the first character and each character that follows a space, except '&'. For example,
  // "Ice & Snow Storm" yields "ISS", of which only "IS" is drawn.
  for (size_t i = 0; i < name.size(); ++i)
    if (i == 0 || (name[i - 1] == ' ' && name[i] != '&')) initials += name[i];
  // The cost badge covers the right end (x 31..49), so two letters sit
  // centred in the part left of it.
  TextStyle style;
  style.size = 15;
  style.colour = kWhite;
  style.outline = rgb(0x101018);
  c.text_fit(3, 3, 28, 26, initials.substr(0, 2), style);
}

void explanation(Canvas& c, const std::string& title, const std::string& body, Rgba colour) {
  // A translucent panel with a 29-pixel title band. The body starts below the band at y 34.
  c.round_rect(1, 1, c.width() - 2, c.height() - 2, 8, rgb(0x141428, 210));
  c.round_rect(1, 1, c.width() - 2, 29, 8, with_alpha(darken(colour, 0.2), 230));
  TextStyle head_style;
  head_style.size = 16;
  head_style.colour = kWhite;
  head_style.outline = rgb(0x101018);
  head_style.align = Align::Left;
  c.text_fit(8, 2, c.width() - 16, 26, title, head_style);
  TextStyle body_style;
  body_style.size = 13;
  body_style.bold = false;
  body_style.colour = rgb(0xF0F0F0);
  body_style.align = Align::Left;
  c.text_block(8, 34, c.width() - 16, c.height() - 4, body, body_style);
}

void battle_frame(Canvas& c) {
  // Drawn over the cards: only borders and markers, every window stays clear.
  const Rgba border = rgb(0x8090C0);
  // Shading the left strip and the bottom strip frames the field without covering it.
  const Rgba shade = rgb(0x202038, 170);
  c.fill_rect(0, 0, 40, 600, shade);
  c.fill_rect(40, 548, 250, 52, shade);
  c.frame_rect(38, 38, 218, 512, 3, border);
  c.frame_rect(290, 38, 92, 512, 2, with_alpha(border, 180));
  c.frame_rect(288, 474, 98, 98, 3, border);
  const Rgba ink = rgb(0xE0E8FF);
  const Rgba edge = rgb(0x101020, 220);
  // Each marker first draws a wide edge stroke and then a narrower ink stroke over it, which gives
  // an outline. The queue mark stacks two chevrons, 10 pixels apart, all within the left half
  // before mirroring.
  symmetric_mark(c, kQueueMark, [&](Canvas& m) {
    for (const double top : {4.0, 14.0}) {
      m.line(7, top, 20, top + 9, 6, edge);
      m.line(20, top + 9, 33, top, 6, edge);
      m.line(8, top + 0.5, 20, top + 8.5, 3.5, ink);
      m.line(20, top + 8.5, 32, top + 0.5, 3.5, ink);
    }
  });
  symmetric_mark(c, kRiseMark, [&](Canvas& m) {
    m.fill_polygon({{11, 0}, {21, 9}, {1, 9}}, edge);
    m.fill_rect(7, 8, 8, 8, edge);
    m.fill_polygon({{11, 2}, {18, 8}, {4, 8}}, ink);
    m.fill_rect(9, 8, 4, 7, ink);
  });
  symmetric_mark(c, kGaugeMark, [&](Canvas& m) {
    m.fill_polygon(star_points(14, 12, 11.5, 5, 5, 0), edge);
    m.fill_polygon(star_points(14, 12, 9.5, 4, 5, 0), rgb(0xF8E070));
  });
}

void field_frame(Canvas& c) {
  // A faint cell grid: drawn under the frame, over the backdrop.
  const Rgba grid = rgb(0xC0D0FF, 40);
  // Six vertical and thirteen horizontal lines make 5 columns by 12 rows of 42-pixel cells over a
  // 210x504 field. Each line sits one pixel before a cell boundary.
  for (int col = 0; col <= 5; ++col) c.fill_rect(42 + col * 42 - 1, 42, 1, 504, grid);
  for (int row = 0; row <= 12; ++row) c.fill_rect(42, 42 + row * 42 - 1, 210, 1, grid);
  c.frame_rect(292, 0, 88, 44, 2, rgb(0xF0E080, 160));
  // Slots 1..11 only, so the queue column's outer edges come from the frame.
  for (int slot = 1; slot < 12; ++slot) c.fill_rect(336, 42 + slot * 42 - 1, 42, 1, grid);
}

void charge_frame(Canvas& c) {
  c.frame_rect(286, 235, 17, 266, 3, rgb(0xC0C8E8));
  // A 3-pixel bright cap marks the top of the charge bar.
  c.fill_rect(286, 235, 17, 3, rgb(0xFFFFFF));
}

void gauge_gloss(Canvas& c, bool left) {
  // left places the gloss near x 292, and otherwise it goes near x 17.
  const int x = left ? 292 : 17;
  c.round_rect(x + 6, 482, 78, 30, 12, rgb(0xFFFFFF, 70));
  c.round_rect(x + 10, 486, 40, 10, 5, rgb(0xFFFFFF, 90));
}

void gauge_level(Canvas& c, int level) {
  // Level 0 takes a fixed dull colour. From level 1 on, each level adds a tenth of the hue wheel,
  // so level 11 returns to level 1's hue.
  const Rgba colour = level == 0 ? rgb(0x404858) : hue((level - 1) / 10.0);
  c.round_rect(0, 0, 90, 90, 10, colour);
  for (int i = 0; i < 6; ++i) c.fill_rect(4, 8 + i * 14, 82, 4, with_alpha(lighten(colour, 0.4), 120));
  c.frame_rect(0, 0, 90, 90, 2, darken(colour, 0.4));
}

void cast_bubble(Canvas& c, int frame, Rgba ink) {
  c.round_rect(10, 40, 180, 110, 30, rgb(0xF8F8FF, 230));
  c.fill_polygon({{60, 145}, {90, 145}, {50, 185}}, rgb(0xF8F8FF, 230));
  const double cx = 100, cy = 95;
  const auto dots = [&](double r) {
    for (const double dx : {-30.0, 0.0, 30.0}) c.fill_circle(cx + dx, cy + 8, r, ink);
  };
  const auto bang = [&](double x) {
    c.fill_polygon({{x - 7, cy - 38}, {x + 7, cy - 38}, {x + 4, cy + 14}, {x - 4, cy + 14}}, ink);
    c.fill_circle(x, cy + 30, 7, ink);
  };
  // Frames 0..5 each have a symbol, and any other frame shows smaller dots.
  switch (frame) {
    case 0: dots(9); break;  // getting ready
    case 1:                  // taking aim
      c.ring(cx, cy, 34, 27, ink);
      c.fill_rect(static_cast<int>(cx) - 3, static_cast<int>(cy) - 44, 6, 88, ink);
      c.fill_rect(static_cast<int>(cx) - 44, static_cast<int>(cy) - 3, 88, 6, ink);
      break;
    case 2:  // charging up
      for (const double top : {cy - 40, cy - 12})
        c.fill_polygon({{cx, top}, {cx + 34, top + 30}, {cx + 22, top + 30}, {cx, top + 12}, {cx - 22, top + 30},
                        {cx - 34, top + 30}},
                       ink);
      break;
    case 3:  // the cannon ball
      c.fill_circle(cx, cy, 32, ink);
      c.fill_circle(cx - 10, cy - 10, 8, with_alpha(kWhite, 160));
      break;
    case 4:  // fire
      bang(cx - 16);
      bang(cx + 16);
      break;
    case 5: c.fill_polygon(star_points(cx, cy, 46, 20, 8, 0), ink); break;  // the blast
    default: dots(6); break;
  }
}

// The text is squeezed into the whole canvas, so the caller's canvas size sets the glyph's box.
void glyph(Canvas& c, const std::string& text, Rgba ink, int size) {
  TextStyle style;
  style.size = size;
  style.colour = ink;
  style.outline = rgb(0x101018, 230);
  // Squeezed rather than shrunk: a sheet of keys reads as one lettering
  // only if a wide M stands as tall as a narrow I.
  c.text_squeezed(0, 0, c.width(), c.height(), text, style);
}

}  // namespace assetgen
