// Drawing routines for the stand-in pictures: plates with text, cards,
// digits, glows, portraits and backdrops, each built from plain shapes.
#pragma once

#include <array>
#include <string>

#include "assetgen/canvas.h"
#include "assetgen/content.h"

namespace assetgen {

// Card suits 1..4 as shape and colour; index 0 is unused.
struct SuitLook {
  int shape;  // 0 circle, 1 square, 2 triangle, 3 diamond
  uint32_t colour;
};
inline constexpr SuitLook kSuitLooks[5] = {
    {0, 0}, {0, 0xD02828}, {1, 0x2850D0}, {2, 0x20A040}, {3, 0x9030B0}};

void suit_symbol(Canvas& c, int shape, double cx, double cy, double size, Rgba colour);

// Translucent rounded plate with centred text.
void label_plate(Canvas& c, const std::string& text, Rgba plate, Rgba ink);
// Large outlined text on a transparent picture.
void banner_text(Canvas& c, const std::string& text, Rgba ink, Rgba outline);
// Text only, left aligned on a transparent picture.
void caption(Canvas& c, const std::string& text, Rgba ink, Align align = Align::Left);

void card_face(Canvas& c, int suit, bool highlight);
void wild_card(Canvas& c, int frame);
void marked_card(Canvas& c, int frame);
void blocker_card(Canvas& c);
void disguised_card(Canvas& c, int frame);
void garbage_card(Canvas& c, const CharacterArt& who, bool frozen);
void star_card(Canvas& c);
void card_number(Canvas& c, int cell);

void orb(Canvas& c, Rgba colour);
void burst(Canvas& c, int frame, int frames, Rgba colour, int style);
void leaf(Canvas& c, Rgba colour);

void portrait(Canvas& c, const CharacterArt& who, const std::string& expression);
void face_closeup(Canvas& c, const CharacterArt& who, bool with_name);
void stage_backdrop(Canvas& c, int variant);
void spell_icon(Canvas& c, int kind);
void explanation(Canvas& c, const std::string& title, const std::string& body, Rgba colour);

// The battle frame is flipped for the right player, so its markers are
// symbols that look the same both ways, each inside its own box.
struct MarkBox {
  int x, y, w, h;
};
inline constexpr MarkBox kQueueMark{316, 8, 40, 28};   // above the queue head: cards come down
inline constexpr MarkBox kRiseMark{300, 123, 22, 16};  // between the queue head and the rising-row counter
inline constexpr MarkBox kGaugeMark{322, 575, 28, 23}; // under the gauge
inline constexpr std::array<MarkBox, 3> kFrameMarks{kQueueMark, kRiseMark, kGaugeMark};

void battle_frame(Canvas& c);
void field_frame(Canvas& c);
void charge_frame(Canvas& c);
void gauge_gloss(Canvas& c, bool left);
void gauge_level(Canvas& c, int level);
void glyph(Canvas& c, const std::string& text, Rgba ink, int size);
// Speech bubble of a cast animation; flipped for one player, so it shows a
// symbol per frame instead of words.
void cast_bubble(Canvas& c, int frame, Rgba ink);

}  // namespace assetgen
