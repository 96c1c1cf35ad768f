#include "assetgen/manifest.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "assetgen/art.h"
#include "assetgen/audio.h"
#include "assetgen/content.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/config_file.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

using Labels = std::vector<std::string>;

class Builder {
 public:
  std::vector<AssetSpec> specs;
  AssetOrigin origin = AssetOrigin::Loader;

  AssetSpec& picture(const std::string& path, int w, int h, uint8_t editions, const std::string& label,
                     CellPainter paint) {
    return add(path, AssetType::Picture, editions, w, h, 1, 1, 1, {label}, std::move(paint));
  }
  AssetSpec& jpeg(const std::string& path, int w, int h, uint8_t editions, const std::string& label,
                  CellPainter paint) {
    return add(path, AssetType::Jpeg, editions, w, h, 1, 1, 1, {label}, std::move(paint));
  }
  AssetSpec& grid(const std::string& path, int count, int across, int down, int cell_w, int cell_h,
                  uint8_t editions, Labels labels, CellPainter paint) {
    labels.resize(count);
    return add(path, AssetType::Grid, editions, cell_w, cell_h, count, across, down, std::move(labels),
               std::move(paint));
  }
  void sound(const std::string& path, bool music) {
    AssetSpec& spec = add(path, path.ends_with(".ogg") ? AssetType::Ogg : AssetType::Wav, kBothEditions, 0, 0, 1,
                          1, 1, {path}, nullptr);
    spec.sound = music ? SoundMaker([path] { return music_piece(path); })
                       : SoundMaker([path] { return effect_sound(path); });
  }

 private:
  AssetSpec& add(const std::string& path, AssetType type, uint8_t editions, int w, int h, int count, int across,
                 int down, Labels labels, CellPainter paint) {
    specs.push_back(AssetSpec{path, type, origin, editions, w, h, count, across, down, std::move(labels),
                              std::move(paint), nullptr, false});
    return specs.back();
  }
};

// Common painters.
CellPainter plate(uint32_t colour, uint32_t ink = 0xFFFFFF) {
  return [colour, ink](Canvas& c, int, const std::string& label) {
    if (!label.empty()) label_plate(c, label, rgb(colour, 225), rgb(ink));
  };
}
CellPainter banner(uint32_t ink, uint32_t outline) {
  return [ink, outline](Canvas& c, int, const std::string& label) { banner_text(c, label, rgb(ink), rgb(outline)); };
}
// The painter, kept to a part of the picture: where the game draws another
// picture over this one, the text stays out of its way.
CellPainter within(int x, int y, int w, int h, CellPainter paint) {
  return [=](Canvas& c, int cell, const std::string& label) {
    Canvas part(w, h);
    paint(part, cell, label);
    c.blit(part, x, y);
  };
}
CellPainter text_only(uint32_t ink, Align align = Align::Left) {
  return [ink, align](Canvas& c, int, const std::string& label) { caption(c, label, rgb(ink), align); };
}
// Lines of one sheet shown in turn at one place: all at the size of the
// longest, so the text does not jump in size as the cursor moves.
// (Sizes are measured when painting: the manifest is also read without fonts.)
CellPainter same_size_lines(const Labels& lines, uint32_t ink, Align align = Align::Left) {
  return [lines, ink, align](Canvas& c, int, const std::string& label) {
    int size = c.height() * 3 / 4;
    for (const std::string& line : lines) size = std::min(size, fit_size(line, c.width() - 4, c.height(), size, true));
    TextStyle style;
    style.size = size;
    style.colour = rgb(ink);
    style.outline = rgb(0x101018, 220);
    style.align = align;
    c.text_fit(2, 0, c.width() - 4, c.height(), label, style);
  };
}
CellPainter digits(uint32_t ink, int size) {
  return [ink, size](Canvas& c, int, const std::string& label) { glyph(c, label, rgb(ink), size); };
}

// The keys as the game's default bindings give them, never written out by
// hand: one player alone (layout 0), and versus (player 1 on layout 2,
// player 2 on layout 1).
std::string key_name(int layout, int32_t binding) {
  const std::string name = ScanCodeToKeyName(default_key_code(layout, binding));
  if (name == "Backslash") return "\\";
  if (name == "Slash") return "/";
  return name;
}

std::string move_keys(int layout) {
  const bool arrows = key_name(layout, kBindUp) == "Up" && key_name(layout, kBindLeft) == "Left" &&
                      key_name(layout, kBindDown) == "Down" && key_name(layout, kBindRight) == "Right";
  if (arrows) return "arrows";
  return key_name(layout, kBindUp) + " " + key_name(layout, kBindLeft) + " " + key_name(layout, kBindDown) + " " +
         key_name(layout, kBindRight);
}

std::string controls_hint() {
  const auto versus = [](int layout) {
    return move_keys(layout) + ", " + key_name(layout, kBindDecide) + ", " + key_name(layout, kBindCancel) + ", " +
           key_name(layout, kBindSpell);
  };
  return "Move " + move_keys(0) + "  Decide " + key_name(0, kBindDecide) + "  Cancel " + key_name(0, kBindCancel) +
         "  Spell " + key_name(0, kBindSpell) + "  Pause " + key_name(0, kBindPause) + "   |   Versus 1P: " +
         versus(2) + "   2P: " + versus(1);
}

CellPainter hint_bar() {
  return [](Canvas& c, int, const std::string& label) {
    c.fill(rgb(0x101830, 200));
    caption(c, label, rgb(0xF0F0F0), Align::Centre);
  };
}

// Menu items are drawn at x 200, also over the result scene, whose WIN and
// LOSE pictures reach x 260 and whose stage bonus tallies lie at x 42..252 and
// 548..758: the plate keeps to screen x 261..539, centred.
CellPainter system_menu_item(uint32_t colour) { return within(61, 0, 278, 50, plate(colour)); }

// Name plates stand above the spell explanations in the pause (plates at y 0,
// explanations from y 50) and the character select (plates at y 20, the full
// list from y 70), so the plate keeps to the top 50 rows; w columns of it stay
// clear of the base edition's name column and the right edge.
CellPainter name_plate(int w) {
  return within(0, 0, w, 50, [](Canvas& c, int cell, const std::string& label) {
    label_plate(c, label, rgb(cell < 13 ? kCharacters[cell].colour : 0x606060, 230), kWhite);
  });
}

std::string folder(int id) { return id < 10 ? "Data/" : "Data3/"; }

Labels numbered(const char* prefix, int first, int count) {
  Labels out;
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(first + i));
  return out;
}

Labels spell_names(int first, int count) {
  Labels out;
  for (int k = first; k < first + count; ++k) out.push_back(kSpells[k].name);
  return out;
}

std::string spell_heading(int kind) {
  const SpellText& s = kSpells[kind];
  if (kind >= 65 && kind < 82) return std::string(s.name) + "  (boss card)";
  if (kind < 65 && kind % 5 == 4) return std::string(s.name) + "  ULTIMATE";
  static constexpr const char* kTargets[] = {"foe", "self", "both"};
  const char* const target = kTargets[s.target == 'O' ? 0 : s.target == 'C' ? 1 : 2];
  return std::string(s.name) + "  Lv" + std::to_string(s.cost) + " " + target;
}

uint32_t spell_colour(int kind) {
  if (kind >= 65 && kind < 82) {
    static constexpr int kBossOwner[17] = {0, 3, 5, 8, 4, 9, 2, 1, 6, 7, 10, 10, 11, 11, 12, 12, 12};
    return kCharacters[kBossOwner[kind - 65]].colour;
  }
  if (kind == 82) return 0x4A6A8A;
  return kCharacters[kFamilyOwner[kind / 5]].colour;
}

// Explanations fill a box of the first w x h columns and rows of their cell.
CellPainter spell_explanations(int first, int w, int h) {
  return within(0, 0, w, h, [first](Canvas& c, int cell, const std::string&) {
    const int kind = first + cell;
    explanation(c, spell_heading(kind), kSpells[kind].summary, rgb(spell_colour(kind)));
  });
}

CellPainter cut_in_names(int first, Align align) {
  return [first, align](Canvas& c, int cell, const std::string&) {
    const int kind = first + cell;
    c.gradient_rect(0, 6, c.width(), 28, rgb(0x101020, align == Align::Left ? 40 : 200),
                    rgb(0x101020, align == Align::Left ? 200 : 40));
    TextStyle style;
    style.size = 26;
    style.colour = lighten(rgb(spell_colour(kind)), 0.6);
    style.outline = rgb(0x101018);
    style.align = align;
    c.text_fit(10, 0, c.width() - 20, 40, kSpells[kind].name, style);
  };
}

void add_battle_pictures(Builder& b) {
  b.picture("Data/waku.png", 400, 600, kBothEditions, "battle frame (left half; mirrored for the right)",
            [](Canvas& c, int, const std::string&) { battle_frame(c); });  // slid in from x -384, so a half screen
  b.picture("Data/next.png", 400, 600, kBothEditions, "field and queue frame",
            [](Canvas& c, int, const std::string&) { field_frame(c); });  // slid in from y -576: full height
  // The point is drawn where the tens digit of the rise delay sits (279, 168)
  // and must fall between the digits at 311 and 313.
  b.picture("Data/dot.png", 50, 32, kBothEditions, "decimal point",
            [](Canvas& c, int, const std::string&) { c.fill_circle(33, 27, 2.5, rgb(0xF0F0F0)); });
  b.picture("Data/ChargeBer.png", 400, 600, kBothEditions, "charge bar frame",
            [](Canvas& c, int, const std::string&) { charge_frame(c); });  // drawn at the half's origin
  b.picture("Data/MPMirrorLeft.png", 400, 600, kBothEditions, "gauge gloss, left",
            [](Canvas& c, int, const std::string&) { gauge_gloss(c, true); });
  b.picture("Data/MPMirrorRight.png", 400, 600, kBothEditions, "gauge gloss, right",
            [](Canvas& c, int, const std::string&) { gauge_gloss(c, false); });
  // The gauge shows a 90-wide window of these and fills up to 90 rows.
  for (int level = 0; level <= 10; ++level)
    b.picture("Data/MPGageLv" + std::to_string(level) + ".png", 90, 90, kBothEditions,
              "gauge level " + std::to_string(level),
              [level](Canvas& c, int, const std::string&) { gauge_level(c, level); });
  // Drawn at (330, 530) inside the 90 x 90 gauge.
  for (int d = 0; d <= 9; ++d)
    b.picture("Data/Num" + std::to_string(d) + "Tr.png", 32, 40, kBothEditions, std::to_string(d),
              digits(0xFFFFFF, 34));
  for (int suit = 1; suit <= 4; ++suit)
    b.grid("Data/type" + std::to_string(suit) + ".png", 2, 2, 1, 42, 42, kBothEditions,
           {"suit " + std::to_string(suit), "suit " + std::to_string(suit) + " highlighted"},
           [suit](Canvas& c, int cell, const std::string&) { card_face(c, suit, cell == 1); });
  b.grid("Data/type5.png", 4, 4, 1, 42, 42, kBothEditions, {"wild", "wild", "wild", "wild"},
         [](Canvas& c, int cell, const std::string&) { wild_card(c, cell); });
  b.grid("Data/type6.png", 2, 2, 1, 42, 42, kBothEditions, {"marked / doll", "marked / doll"},
         [](Canvas& c, int cell, const std::string&) { marked_card(c, cell); });
  b.grid("Data/type7.png", 1, 1, 1, 42, 42, kBothEditions, {"blocker"},
         [](Canvas& c, int, const std::string&) { blocker_card(c); });
  b.grid("Data/type8.png", 4, 4, 1, 42, 42, kBothEditions, {"disguised", "disguised", "disguised", "disguised"},
         [](Canvas& c, int cell, const std::string&) { disguised_card(c, cell); });
  // Garbage cards are card cells: 42 x 42.
  for (int id = 0; id < 13; ++id) {
    const CharacterArt& who = kCharacters[id];
    b.picture(who.joker, 42, 42, id < 10 ? kBothEditions : kFullEdition, std::string("garbage of ") + who.name,
              [id](Canvas& c, int, const std::string&) { garbage_card(c, kCharacters[id], id == 8); });
  }
  b.picture("Data/joker042.png", 42, 42, kBothEditions, "garbage (spare, never shown)",
            [](Canvas& c, int, const std::string&) { garbage_card(c, kCharacters[9], false); });
  b.picture("Data/star.png", 42, 42, kBothEditions, "star garbage",
            [](Canvas& c, int, const std::string&) { star_card(c); });
  b.grid("Data/CardNumber.png", 16, 16, 1, 42, 42, kBothEditions,
         {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "(unused)", "(garbage mark)", "?"},
         [](Canvas& c, int cell, const std::string&) { card_number(c, cell); });
  Labels small_digits;
  for (const char ch : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) small_digits.push_back(std::string(1, ch));
  b.grid("Data/sp_number.png", 36, 36, 1, 8, 16, kBothEditions, small_digits, digits(0xFFFFFF, 13));
  // Rotated round a card's centre at scale 1.0 to 1.6.
  b.picture("Data/target_2.png", 64, 64, kBothEditions, "control glow",
            [](Canvas& c, int, const std::string&) {
              c.ring(32, 32, 30, 22, rgb(0xFFE060, 120));
              c.glow(32, 32, 31, rgb(0xFFF0A0), 2.0);
            });
  // Tiled every 64 pixels at alpha 64.
  b.picture("Data/back01.png", 64, 64, kBothEditions, "backdrop tile",
            [](Canvas& c, int, const std::string&) {
              c.fill(rgb(0x283050));
              c.fill_polygon({{32, 4}, {60, 32}, {32, 60}, {4, 32}}, rgb(0x485890));
              c.fill_circle(32, 32, 6, rgb(0x7080C0));
            });
  // Full-screen backdrops by background index; the ending roll draws them opaque.
  struct Backdrop {
    const char* path;
    const char* label;
  };
  static constexpr Backdrop kBackdrops[] = {
      {"Data/Stage1and9.jpg", "backdrop 0 / 8"}, {"Data/Stage2and7.jpg", "backdrop 1 / 3"},
      {"Data/Stage3.jpg", "backdrop 2"},         {"Data/Stage5.jpg", "backdrop 4"},
      {"Data/Stage6.jpg", "backdrop 5"},         {"Data/Stage7.jpg", "backdrop 6"},
      {"Data/Stage8.jpg", "backdrop 7"}};
  for (int i = 0; i < 7; ++i)
    b.jpeg(kBackdrops[i].path, 800, 600, kBothEditions, kBackdrops[i].label,
           [i](Canvas& c, int, const std::string&) { stage_backdrop(c, i); });
  // The stretched backs only need a few pixels.
  b.picture("Data/w_back.png", 16, 16, kBothEditions, "white back",
            [](Canvas& c, int, const std::string&) { c.fill(rgb(0xFFFFFF)); });
  b.picture("Data/b_back.png", 16, 16, kBothEditions, "black back",
            [](Canvas& c, int, const std::string&) { c.fill(rgb(0x000000)); });
  // Drawn at (150, 175) on the white back.
  b.picture("Data/mossGRAYtitle.png", 500, 250, kBothEditions, "studio logo",
            [](Canvas& c, int, const std::string&) {
              c.fill_circle(250, 90, 60, rgb(0x6A8A6A));
              c.fill_circle(250, 90, 40, rgb(0xF0F0F0));
              c.fill_polygon({{250, 50}, {280, 120}, {220, 120}}, rgb(0x6A8A6A));
              TextStyle style;
              style.size = 40;
              style.colour = rgb(0x505A50);
              c.text(250, 165, "Grey Moss Works", style);
            });
  // Stretched to (100, 0)-(700, 350).
  b.picture("Data/Title.png", 600, 350, kBothEditions, "game title",
            [](Canvas& c, int, const std::string&) {
              for (int i = 0; i < 4; ++i)
                suit_symbol(c, kSuitLooks[i + 1].shape, 120 + i * 120, 260, 22, rgb(kSuitLooks[i + 1].colour, 220));
              TextStyle style;
              style.size = 110;
              style.colour = rgb(0xF0F4FF);
              style.outline = rgb(0x283060);
              c.text_fit(10, 60, 580, 150, "Drizzlet", style);
            });
  b.grid("Data/BeamExploed.png", 16, 8, 2, 64, 64, kBothEditions, numbered("burst ", 0, 16),
         [](Canvas& c, int cell, const std::string&) { burst(c, cell, 16, rgb(0xFFB040), 0); });
  static constexpr std::pair<const char*, uint32_t> kOrbs[] = {
      {"Re", 0xFF4040}, {"Gr", 0x40E040}, {"Bl", 0x4080FF}, {"Ye", 0xFFE040},
      {"Or", 0xFF9020}, {"Vi", 0xB050FF}, {"Wa", 0xF0F0F0}};
  // Stretched to 32, 64 or 128.
  for (const auto& [suffix, colour] : kOrbs)
    b.picture(std::string("Data/MagicEnergy") + suffix + ".png", 64, 64, kBothEditions,
              std::string("orb ") + suffix,
              [colour = colour](Canvas& c, int, const std::string&) { orb(c, rgb(colour)); });
  b.picture("Data/attack_line.png", 16, 16, kBothEditions, "attack spark",
            [](Canvas& c, int, const std::string&) { orb(c, rgb(0xFF6040)); });
  // At its widest, on the frame before it goes, a hand's banner is drawn
  // twice its width from 105 columns left of its place (x 42 or 542): column
  // c spans 2c - 63 on the left and 2c + 437 on the right. These columns stay
  // 4 pixels inside the screen on both sides.
  constexpr int kBannerFirst = 34, kBannerLast = 178;
  Labels hands(kHandNames.begin(), kHandNames.end());
  hands.push_back("CHAIN");
  b.grid("Data/pointtable.png", 18, 2, 10, 210, 42, kBothEditions, hands,
         [](Canvas& c, int cell, const std::string& label) {
           TextStyle style;
           style.size = 24;
           style.colour = cell == 17 ? rgb(0xFFE060) : lighten(rgb(kSuitLooks[cell % 4 + 1].colour), 0.5);
           style.outline = rgb(0x101018);
           style.align = Align::Left;
           // A hand's banner draws the chain label 20 rows below the hand's
           // name and the count's digits from (104, 35): the name keeps to
           // rows 0..30, the label to rows 12..42 left of the digits.
           if (cell == 17) {
             c.text_fit(2, 12, 98, 30, label, style);
             return;
           }
           // The name keeps to the columns that stay on the screen at the
           // banner's widest: one letter height for every hand, squeezed
           // where it is wide.
           style.align = Align::Centre;
           c.text_squeezed(kBannerFirst, 0, kBannerLast - kBannerFirst + 1, 30, label, style);
         });
  b.grid("Data/chain_number.png", 10, 10, 1, 16, 32, kBothEditions, numbered("", 0, 10), digits(0xFFFFFF, 26));
  b.grid("Data/chain_number2.png", 10, 10, 1, 16, 32, kBothEditions, numbered("", 0, 10), digits(0xFF5050, 26));
  // Drawn where the spell icon sits (50 x 32); the badge keeps to a corner.
  for (int cost = 0; cost <= 9; ++cost)
    b.picture(cost == 0 ? "Data/Spell_MPLvX.png" : "Data/Spell_MPLv" + std::to_string(cost) + ".png", 50, 32,
              kBothEditions, cost == 0 ? "cost X" : "cost " + std::to_string(cost),
              [cost](Canvas& c, int, const std::string&) {
                c.fill_circle(40, 22, 9, rgb(0x202040, 230));
                c.ring(40, 22, 9, 7.5, rgb(0xFFE060));
                TextStyle style;
                style.size = 12;
                style.colour = rgb(0xFFF0A0);
                c.text(40, 14, cost == 0 ? "X" : std::to_string(cost), style);
              });
  // The right player's short spell list draws these at x 735 and the
  // explanations up to x 755 over them, so the badge keeps to columns 20..49.
  b.grid("Data/spell.png", 5, 1, 5, 50, 50, kBothEditions, {"1", "2", "3", "4", "ULT"},
         [](Canvas& c, int cell, const std::string& label) {
           c.round_rect(21, 4, 28, 42, 7, cell == 4 ? rgb(0xC89020, 230) : rgb(0x304070, 230));
           Canvas ink(28, 50);
           glyph(ink, label, kWhite, cell == 4 ? 12 : 24);
           c.blit(ink, 21, 0);
         });
  b.picture("Data/homing.png", 16, 16, kBothEditions, "snatch shot",
            [](Canvas& c, int, const std::string&) { orb(c, rgb(0x60FFC0)); });
  b.grid("Data/artcle.png", 16, 8, 2, 64, 64, kBothEditions, numbered("sparkle ", 0, 16),
         [](Canvas& c, int cell, const std::string&) { burst(c, cell, 16, rgb(0xFFF080), 1); });
  b.grid("Data/frost.png", 16, 8, 2, 64, 64, kBothEditions, numbered("frost ", 0, 16),
         [](Canvas& c, int cell, const std::string&) { burst(c, cell, 16, rgb(0xA0E8FF), 2); });
  b.grid("Data/kero.png", 2, 2, 1, 42, 42, kBothEditions, {"frog", "frog"},
         [](Canvas& c, int cell, const std::string&) {
           const double hop = cell ? 4 : 0;
           c.fill_ellipse(21, 28 - hop, 16, 11, rgb(0x40B040));
           c.fill_circle(13, 17 - hop, 6, rgb(0x40B040));
           c.fill_circle(29, 17 - hop, 6, rgb(0x40B040));
           c.fill_circle(13, 17 - hop, 3, kWhite);
           c.fill_circle(29, 17 - hop, 3, kWhite);
           c.fill_circle(13, 17 - hop, 1.5, kInk);
           c.fill_circle(29, 17 - hop, 1.5, kInk);
         });
  // beam00 flashes a row (64 x 42 stretched along it), beam01 a column,
  // beam02/03 the side beams; the shots are column-high beams by spawn column.
  const auto beam = [](uint32_t colour, bool vertical) {
    return [colour, vertical](Canvas& c, int, const std::string&) {
      const int n = vertical ? c.width() : c.height();
      for (int i = 0; i < n; ++i) {
        const double t = 1.0 - std::fabs((i + 0.5) / n * 2 - 1);
        const Rgba shade = with_alpha(lighten(rgb(colour), t * 0.6), static_cast<int>(255 * std::pow(t, 0.7)));
        if (vertical) c.fill_rect(i, 0, 1, c.height(), shade);
        else c.fill_rect(0, i, c.width(), 1, shade);
      }
    };
  };
  b.picture("Data/beam00.png", 64, 42, kBothEditions, "row flash", beam(0xFFFFA0, false));
  b.picture("Data/beam01.png", 42, 64, kBothEditions, "column flash", beam(0xFFFFA0, true));
  b.picture("Data/beam02.png", 45, 504, kBothEditions, "side beam", beam(0x80C0FF, true));
  b.picture("Data/beam03.png", 210, 45, kBothEditions, "side beam B", beam(0xFF80C0, false));
  static constexpr std::pair<const char*, uint32_t> kShots[] = {
      {"Data/shoot00.png", 0xFF5050}, {"Data/shoot01.png", 0x50FF50}, {"Data/shoot02.png", 0x808080},
      {"Data/shoot03.png", 0xFFFF50}, {"Data/shoot04.png", 0xC050FF}, {"Data/shoot05.png", 0x5080FF}};
  for (const auto& [path, colour] : kShots)
    b.picture(path, 42, 504, kBothEditions, "column beam", beam(colour, true));
  // The intro slides Ready in over the falling-cards banner (both at y 200)
  // and scrolls the caution strips over both at y 100..164 and 300..364: the
  // banner keeps to rows 0..50 and Ready to rows 50..100, between the strips.
  b.picture("Data/Ready.png", 800, 200, kBothEditions, "READY", within(0, 50, 800, 50, banner(0xFFF080, 0x604000)));
  b.picture("Data/RakkaL.png", 400, 200, kBothEditions, "(unused)", banner(0xFFFFFF, 0x303030));
  b.picture("Data/RakkaR.png", 400, 200, kBothEditions, "(unused)", banner(0xFFFFFF, 0x303030));
  // Added over the screen: a hazard strip scrolled across as copies 800
  // apart, its stripes 50 apart so they run on over the seam.
  b.picture("Data/Caution.png", 800, 64, kBothEditions, "CAUTION",
            [](Canvas& c, int, const std::string&) {
              for (int x = -64; x < 800; x += 50)
                c.fill_polygon({{x + 0.0, 0}, {x + 24.0, 0}, {x + 88.0, 64}, {x + 64.0, 64}}, rgb(0xC0A000, 200));
              TextStyle style;
              style.size = 40;
              style.colour = rgb(0xFF4040);
              style.outline = rgb(0x301000);
              c.text_fit(0, 0, 800, 64, "CAUTION", style);
            });
  b.picture("Data/Rakka.png", 800, 200, kBothEditions, "Cards are falling!",
            within(0, 0, 800, 50, banner(0x90E0FF, 0x103060)));
  b.picture("Data/Go.png", 800, 200, kBothEditions, "GO!", banner(0x80FF80, 0x104010));
  // Drawn at x 0 and x 540 over a half: 260 wide. A winner's stage bonus tally
  // covers picture columns 8..218 from the result's frame 120 (its panel runs
  // from x 42 to 218 on the left), and a boss's time digits end at x 764
  // (column 224), so the word stands upright right of both; the plate ends 4
  // columns short of the picture's edge, which is the screen's on the right.
  b.picture("Data/WIN.png", 260, 120, kBothEditions, "WIN",
            [](Canvas& c, int, const std::string&) {
              c.round_rect(224, 0, 32, 120, 10, rgb(0x301800, 110));
              TextStyle style;
              style.size = 34;
              style.colour = rgb(0xFFE040);
              style.outline = rgb(0x604000);
              for (int i = 0; i < 3; ++i) c.text_squeezed(226, i * 40, 28, 40, std::string(1, "WIN"[i]), style);
            });
  b.picture("Data/LOSE.png", 260, 120, kBothEditions, "LOSE", banner(0x8080FF, 0x101040));
  // At (150, 265).
  b.picture("Data/DemoPlay.png", 500, 70, kBothEditions, "DEMO PLAY", banner(0xFFFFFF, 0x303060));
  // Life icons sit 30 pixels apart.
  b.picture("Data/Zanki.png", 28, 28, kBothEditions, "life",
            [](Canvas& c, int, const std::string&) {
              c.fill_circle(9, 10, 7, rgb(0xF04060));
              c.fill_circle(19, 10, 7, rgb(0xF04060));
              c.fill_polygon({{2.5, 12}, {25.5, 12}, {14, 26}}, rgb(0xF04060));
              c.fill_circle(8, 8, 2.5, rgb(0xFFC0D0));
            });
  static constexpr std::pair<const char*, uint32_t> kLeaves[] = {{"Data/MomijiRed.png", 0xE03020},
                                                                 {"Data/MomijiYerrow.png", 0xF0C020},
                                                                 {"Data/MomijiBlue.png", 0x3060E0},
                                                                 {"Data/MomijiGreen.png", 0x30B040}};
  // Rotated at scale 0.5 to 1.5.
  for (const auto& [path, colour] : kLeaves)
    b.picture(path, 32, 32, kBothEditions, "leaf", [colour = colour](Canvas& c, int, const std::string&) { leaf(c, rgb(colour)); });
  b.grid("Data/bonus_number.png", 10, 10, 1, 20, 30, kBothEditions, numbered("", 0, 10), digits(0xFFF0A0, 24));
  // Thrown across the logo and the first story scene.
  b.picture("Data/BakeBake.png", 64, 64, kBothEditions, "ghost", [](Canvas& c, int, const std::string&) {
    c.fill_circle(32, 28, 20, rgb(0xE8E8FF));
    c.fill_polygon({{12, 28}, {52, 28}, {48, 58}, {40, 50}, {32, 58}, {24, 50}, {16, 58}}, rgb(0xE8E8FF));
    c.fill_circle(25, 26, 3, kInk);
    c.fill_circle(39, 26, 3, kInk);
  });
  b.picture("Data/Doll.png", 64, 64, kBothEditions, "doll", [](Canvas& c, int, const std::string&) {
    c.fill_polygon({{32, 30}, {50, 62}, {14, 62}}, rgb(0x3050C0));
    c.fill_circle(32, 22, 14, rgb(0xF6D8C0));
    c.fill_ellipse(32, 12, 16, 8, rgb(0xF0D040));
    c.fill_circle(27, 23, 2, kInk);
    c.fill_circle(37, 23, 2, kInk);
  });
  b.picture("Data/Fairy.png", 64, 64, kBothEditions, "fairy", [](Canvas& c, int, const std::string&) {
    c.fill_ellipse(18, 26, 14, 8, rgb(0xA0E0FF, 170));
    c.fill_ellipse(46, 26, 14, 8, rgb(0xA0E0FF, 170));
    c.fill_polygon({{32, 32}, {44, 60}, {20, 60}}, rgb(0x40A060));
    c.fill_circle(32, 24, 11, rgb(0xF6D8C0));
    c.fill_circle(28, 24, 2, kInk);
    c.fill_circle(36, 24, 2, kInk);
  });
  b.picture("Data/Kedama.png", 64, 64, kBothEditions, "fuzzball", [](Canvas& c, int, const std::string&) {
    c.fill_polygon(std::vector<PointF>([] {
                     std::vector<PointF> p;
                     for (int i = 0; i < 32; ++i) {
                       const double r = i % 2 ? 20 : 28, a = i * kPi / 16;
                       p.push_back({32 + r * std::cos(a), 32 + r * std::sin(a)});
                     }
                     return p;
                   }()),
                   rgb(0xF0E8D0));
    c.fill_circle(26, 30, 3, kInk);
    c.fill_circle(38, 30, 3, kInk);
  });
  // Caption at (580, 520), loading picture at (560, 430).
  b.picture("Data/NowLoading.png", 200, 60, kBothEditions, "NOW LOADING", text_only(0xFFFFFF, Align::Right));
  b.picture("Data/aki.png", 200, 80, kBothEditions, "loading characters", [](Canvas& c, int, const std::string&) {
    for (int i = 0; i < 4; ++i) {
      const SuitLook& look = kSuitLooks[i + 1];
      c.round_rect(10 + i * 46, 10, 40, 56, 6, rgb(0xF8F8F8));
      suit_symbol(c, look.shape, 30 + i * 46, 38, 10, rgb(look.colour));
    }
  });
  // At (620, 420): one cell a frame.
  b.grid("Data/kobbel.png", 8, 4, 2, 64, 128, kBothEditions, numbered("loading ", 0, 8),
         [](Canvas& c, int cell, const std::string&) {
           const double a = cell * kPi / 4;
           const double y = 96 - 50 * std::fabs(std::sin(a));
           c.fill_ellipse(32, 120, 16 - 8 * std::fabs(std::sin(a)), 4, rgb(0x000000, 90));
           c.round_rect(18, static_cast<int>(y - 24), 28, 38, 5, rgb(0xF8F8F8));
           suit_symbol(c, kSuitLooks[cell % 4 + 1].shape, 32, y - 5, 8, rgb(kSuitLooks[cell % 4 + 1].colour));
         });
  b.picture("Data/window.png", 750, 200, kBothEditions, "story text window",
            [](Canvas& c, int, const std::string&) {
              c.round_rect(0, 0, 750, 200, 18, rgb(0x182040, 235));
              c.round_rect(6, 6, 738, 188, 14, rgb(0x2A3870, 235));
              c.frame_rect(12, 12, 726, 176, 2, rgb(0xB0C0F0, 200));
            });
  // Boss displays, drawn over the right half.
  b.picture("Data3/boder.png", 210, 8, kFullEdition, "column limit line", [](Canvas& c, int, const std::string&) {
    c.fill_rect(0, 2, 210, 4, rgb(0xFF3030, 230));
    for (int x = 0; x < 210; x += 14) c.fill_rect(x, 0, 7, 8, rgb(0xFFD040, 200));
  });
  // Both drawn at (400, 0), after the boss display's bar and digits: the
  // display sits at screen x 552..772, y 192..318 (time bar at y 238, digits
  // at x 732 and 748, labels at (570, 240) and (600, 282)), so the panel only
  // frames it and leaves it clear.
  const auto boss_panel = [](uint32_t colour, int border) {
    return [colour, border](Canvas& c, int, const std::string&) {
      c.fill_rect(0, 0, 400, 30, with_alpha(darken(rgb(colour), 0.7), 160));
      TextStyle style;
      style.size = 18;
      style.colour = lighten(rgb(colour), 0.6);
      c.text(200, 4, "BOSS", style);
      c.frame_rect(152, 192, 220, 126, border, rgb(colour, 220));
    };
  };
  b.picture("Data3/EX_EnemyAttack.png", 400, 600, kFullEdition, "boss half overlay", boss_panel(0xE04060, 3));
  b.picture("Data3/EX_spellField.png", 400, 600, kFullEdition, "boss spell overlay", boss_panel(0xC060FF, 5));
  // The time bar runs along the top of this label (y 238..244): words below it.
  // Dark backings keep the labels readable over the boss's portrait.
  b.picture("Data3/EnemyPower.png", 150, 30, kFullEdition, "ENEMY POWER",
            [](Canvas& c, int, const std::string& label) {
              c.round_rect(0, 9, 134, 21, 5, rgb(0x140C20, 210));
              Canvas words(134, 20);
              caption(words, label, rgb(0xFF8080), Align::Left);
              c.blit(words, 0, 10);
            });
  b.picture("Data3/NextAttack.png", 120, 30, kFullEdition, "NEXT ATTACK",
            [](Canvas& c, int, const std::string& label) {
              c.round_rect(0, 2, 120, 26, 5, rgb(0x140C20, 210));
              caption(c, label, rgb(0xFFD080), Align::Left);
            });
  // Value digits are drawn to its right and below (y + 80).
  b.picture("Data3/SpellCardBonus.png", 450, 120, kFullEdition, "SPELL CARD BONUS",
            [](Canvas& c, int, const std::string& label) {
              c.round_rect(0, 10, 450, 100, 16, rgb(0x301050, 200));
              TextStyle style;
              style.size = 34;
              style.colour = rgb(0xFFE080);
              style.outline = rgb(0x200830);
              c.text_fit(10, 14, 430, 56, label, style);
            });
}

void add_menu_pictures(Builder& b) {
  // The character select's handicap and charge-type explanations: the left
  // copy at x 40 meets the base edition's name column at x 295 (the full
  // grid at 304), the right copy at x 525 the screen's edge.
  constexpr int kSelectBoxW = 255;
  static const Labels kTitleItems{"Story",   "Arcade", "Versus", "Replay",     "Ranking",
                                  "Options", "Quit",   "Extra",  "Life Versus"};
  static const Labels kTitleHelp{"Follow the heroine's story.",
                                 "Battle a series of opponents.",
                                 "Two players face each other.",
                                 "Watch saved replays.",
                                 "See the high scores.",
                                 "Window mode, volumes and keys.",
                                 "Leave the game.",
                                 "Face the bosses' spell cards.",
                                 "Versus with life gauges."};
  b.grid("Data3/TitleIcon.png", 9, 1, 9, 200, 50, kFullEdition, kTitleItems, plate(0x304880));
  b.grid("Data3/title_exp.png", 9, 1, 9, 400, 60, kFullEdition, kTitleHelp,
         same_size_lines(kTitleHelp, 0xF0F0FF, Align::Centre));
  b.grid("Data/TitleIcon.png", 7, 1, 7, 200, 50, kBaseEdition, Labels(kTitleItems.begin(), kTitleItems.begin() + 7),
         plate(0x304880));
  b.grid("Data/title_exp.png", 7, 1, 7, 400, 60, kBaseEdition, Labels(kTitleHelp.begin(), kTitleHelp.begin() + 7),
         same_size_lines(kTitleHelp, 0xF0F0FF, Align::Centre));
  b.grid("Data/SystemMenu.png", 12, 1, 12, 400, 50, kBothEditions,
         {"Resume", "Spell List", "Character Select", "Rematch", "Return to Title", "Instant Replay", "Yes", "No",
          "Are you sure?", "", "Continue?", ""},
         system_menu_item(0x403060));
  b.grid("Data/SystemMenu2.png", 12, 1, 12, 400, 50, kBothEditions,
         {"Play this replay?", "No replay in this slot", "Save into this slot?", "", "", "", "", "", "",
          "Save a replay?", "", ""},
         system_menu_item(0x304060));
  b.grid("Data/HandicapSelect.png", 1, 1, 1, 250, 80, kBothEditions, {"Handicap"}, plate(0x605020));
  b.grid("Data/ChargeLv.png", 5, 5, 1, 42, 42, kBothEditions, {"Lv1", "Lv2", "Lv3", "Lv4", "UP"},
         [](Canvas& c, int cell, const std::string& label) {
           c.round_rect(2, 8, 38, 26, 6, cell == 4 ? rgb(0xE04040, 230) : rgb(0x305080, 230));
           glyph(c, label, kWhite, 14);
         });
  Labels names;
  for (const CharacterArt& who : kCharacters) names.push_back(who.name);
  names.push_back("Random");
  b.grid("Data3/NewCharaName.png", 14, 2, 7, 290, 80, kFullEdition, names, name_plate(290));
  // Select-grid columns are 64 apart and rows 110 apart; drawn opaque.
  for (int id = 0; id <= 13; ++id) {
    const std::string name = id < 13 ? kCharacters[id].name : "Random";
    b.picture("Data3/" + name + ".png", 64, 100, kFullEdition, name, [id](Canvas& c, int, const std::string& label) {
      const Rgba colour = rgb(id < 13 ? kCharacters[id].colour : 0x707070);
      c.fill(darken(colour, 0.55));
      c.gradient_rect(2, 2, 60, 96, lighten(colour, 0.2), darken(colour, 0.3));
      if (id < 13) {
        Canvas face(200, 200);
        face_closeup(face, kCharacters[id], false);
        c.blit_scaled(face, 2, 8, 60, 60);
      } else {
        glyph(c, "?", kWhite, 48);
      }
      TextStyle style;
      style.size = 12;
      style.colour = kWhite;
      style.outline = rgb(0x101018);
      c.text_fit(2, 76, 60, 20, label, style);
    });
  }
  b.grid("Data/player_icon.png", 2, 2, 1, 50, 50, kBothEditions, {"1P", "2P"},
         [](Canvas& c, int cell, const std::string& label) {
           c.ring(25, 25, 23, 19, cell ? rgb(0x4080FF) : rgb(0xFF4040));
           glyph(c, label, cell ? rgb(0x80B0FF) : rgb(0xFF8080), 20);
         });
  static constexpr const char* kHandicapNames[7] = {"Boosted", "Helped", "Standard", "Pressed",
                                                    "Burdened", "Heavy", "Heaviest"};
  static constexpr const char* kHandicapHelp[7] = {
      "Gauge and attacks count double; an emergency quick spell saves you.",
      "An emergency quick spell fires when a column overflows.",
      "No handicap.",
      "You start with extra pressure.",
      "More pressure and two rows waiting; a longer quick spell.",
      "Heavy pressure, four rows waiting, and the gauge fills at half speed.",
      "Heaviest pressure, six rows waiting, half gauge and half attacks."};
  Labels levels, help;
  for (int i = 0; i < 7; ++i) {
    levels.push_back(std::to_string(i) + ": " + kHandicapNames[i]);
    help.push_back(kHandicapHelp[i]);
  }
  b.grid("Data/HandicapExp.png", 7, 2, 4, 300, 100, kBothEditions, help,
         within(0, 0, kSelectBoxW, 100, [levels](Canvas& c, int cell, const std::string& label) {
           explanation(c, "Handicap " + levels[cell], label, rgb(0x806020));
         }));
  // The right player's level is drawn at x 650 (150 columns show); the pause
  // draws it at y 520 under the last spell explanation (rows 0..29 covered)
  // and the character select at y 390 over the handicap explanation (rows 60
  // on): the plate is the band between.
  b.grid("Data/HandicapLv.png", 7, 3, 3, 200, 80, kBothEditions, levels,
         [](Canvas& c, int, const std::string& label) {
           c.round_rect(0, 30, 150, 30, 8, rgb(0x705818, 225));
           TextStyle style;
           style.size = 20;
           style.colour = kWhite;
           style.outline = rgb(0x302008, 200);
           c.text_fit(6, 30, 138, 30, label, style);
         });
  // Along the bottom edge at (0, 570).
  b.picture("Data3/SousaExp.png", 800, 30, kFullEdition, controls_hint(), hint_bar());
  // Drawn at x 200; the volume bars at x 500 take the last 100 columns.
  b.grid("Data/config_icon.png", 12, 1, 12, 400, 50, kBothEditions,
         {"Mode: Window", "Mode: Full Screen", "Effect Volume", "Music Volume", "Key Config",
          "Restore Defaults", "Exit", "", "", "", "", ""},
         within(0, 0, 296, 50, plate(0x305060)));
  // Cell k shows volume level 5 - k.
  b.grid("Data/config_icon2.png", 12, 1, 12, 100, 50, kBothEditions, {"5", "4", "3", "2", "1", "0"},
         [](Canvas& c, int cell, const std::string&) {
           if (cell > 5) return;
           for (int bar = 0; bar < 5; ++bar)
             c.fill_rect(8 + bar * 17, 40 - bar * 6, 13, 6 + bar * 6,
                         bar < 5 - cell ? rgb(0x60E080) : rgb(0x405050, 160));
         });
  // Digits are drawn from picture x 260, so the words keep to the left 250.
  b.grid("Data/config_icon3.png", 12, 1, 12, 400, 50, kBothEditions,
         {"Player", "", "Key Config", "", "", "", "", "Cancel", "Decide", "Spell", "Pause", "Back"},
         [](Canvas& c, int, const std::string& label) {
           if (label.empty()) return;
           Canvas left(250, 50);
           label_plate(left, label, rgb(0x305060, 225), kWhite);
           c.blit(left, 0, 0);
         });
  static const Labels kOptionHelp{"A window or the full screen, from the next start.", "Loudness of the sound effects.",
                                  "Loudness of the music.", "Choose each player's pad buttons.",
                                  "Put every option back to its default.", "Save and return to the title."};
  b.grid("Data/config_exp.png", 6, 1, 6, 700, 40, kBothEditions, kOptionHelp,
         same_size_lines(kOptionHelp, 0xF0F0FF));
  // Names are spelt in 20-pixel steps, so each glyph's ink stays within 20 wide.
  Labels glyphs(80);
  for (int i = 0; i < 10; ++i) glyphs[i] = std::string(1, static_cast<char>('0' + i));
  for (int i = 0; i < 26; ++i) {
    glyphs[10 + i] = std::string(1, static_cast<char>('a' + i));
    glyphs[40 + i] = std::string(1, static_cast<char>('A' + i));
  }
  // The entry grid shows every cell, but the cursor never stops on the
  // blank (76) nor on columns 6..9 of rows 3 and 6 (36..39, 66..69): those
  // show the blank of a name.
  static constexpr std::pair<int, const char*> kExtraGlyphs[] = {
      {70, ":"}, {71, "!"}, {72, "("}, {73, ")"}, {74, "/"}, {75, "-"}, {77, "SP"}, {78, "DEL"}, {79, "END"}};
  for (const auto& [cell, text] : kExtraGlyphs) glyphs[cell] = text;
  // Names and the entry grid are drawn at half opacity over busy scenes (the
  // result scene behind the save dialog). Every glyph stands on an opaque
  // dark tile as wide as the names' 20-pixel step and as high as the replay
  // list's 32-pixel lines, square-cornered, so a name, a date and the list's
  // lines join into one dark panel with nothing of the field between their
  // letters. A blank draws nothing: the ranking spells names 30 apart, where
  // blank tiles would stand as a row of empty boxes.
  b.grid("Data/Alpha.png", 80, 10, 8, 30, 42, kBothEditions, glyphs,
         [](Canvas& c, int cell, const std::string& label) {
           if (label.empty()) return;
           Canvas key(20, 32, rgb(0x080A12));
           glyph(key, label, cell >= 77 ? rgb(0xFFE080) : kWhite, cell >= 77 ? 10 : 24);
           c.blit(key, 5, 5);
         });
  // Difficulty labels: the staircase steps 100 across and 125 down.
  static constexpr std::pair<const char*, uint32_t> kDifficulties[] = {
      {"Easy", 0x40A040}, {"Normal", 0x4070C0}, {"Hard", 0xC08020}, {"Lunatic", 0xC03030}, {"Extra", 0x8040C0},
      {"Phantasm", 0x404040}};
  for (int d = 0; d < 6; ++d) {
    const auto& [name, colour] = kDifficulties[d];
    const uint8_t editions = d < 4 ? kBothEditions : kFullEdition;
    const std::string dir = d < 4 ? "Data/" : "Data3/";
    // The story's charge-type title (15, 320..400) and explanation (40..340,
    // 480..580) lie under the left ends of Hard (210, 300) and Lunatic
    // (310, 425): the plate starts at column 60.
    b.picture(dir + name + ".png", 400, 120, editions, name, within(60, 0, 340, 120, plate(colour)));
    // The ranking shows these at (560, 60).
    b.picture(dir + name + "s.png", 200, 40, editions, name, plate(colour));
  }
  b.picture("Data/ChargeTypeSelect0.png", 250, 80, kBothEditions, "Charge Type", plate(0x206060));
  // The character select draws the explanation 60 rows below the type.
  b.grid("Data/ChargeTypeSelect1.png", 3, 3, 1, 200, 80, kBothEditions, {"Hold", "Inverted", "Auto"},
         within(0, 0, 200, 60, plate(0x207070)));
  b.grid("Data/ChargeTypeSetsumei.png", 3, 1, 3, 300, 100, kBothEditions,
         {"Hold the spell button to charge; release to stop.", "Charges by itself; hold the spell button to stop.",
          "Spells charge automatically."},
         within(0, 0, kSelectBoxW, 100, [](Canvas& c, int cell, const std::string& label) {
           static constexpr const char* kTitles[] = {"Hold", "Inverted", "Auto"};
           explanation(c, kTitles[cell], label, rgb(0x207070));
         }));
  // Arcade banners drawn at (0, 200) across the screen.
  for (int s = 1; s <= 9; ++s)
    b.picture("Data/Stage" + std::to_string(s) + ".png", 800, 200, kBothEditions, "STAGE " + std::to_string(s),
              banner(0xFFFFFF, 0x203060));
  static const Labels kBonusLines{"STAGE BONUS", "Stage", "Time", "Chain", "No Quick", "Low Stacks",
                                  "No Garbage", "15+ Falling", "Royal Flush", "Flush Five",
                                  "No One Pair", "Easy x1", "Normal x2", "Hard x3", "Lunatic x4", "Extra x5",
                                  "Phantasm x6", "TOTAL", "----------------", "Lives"};
  static const Labels kBonusLines2{"",         "No Miss",  "Flushes Only", "Straights", "No Spell", "All Levels",
                                   "Pairs Only", "3+ of a Kind", "Stage 9+", "No Chain", "Rows 99+"};
  // A line's value ends at x 170, a digit every 20 px to the left: words
  // keep to the first 88 px (up to four digits) or 68 (five: the total and
  // the stage 9 item); the heading, the multipliers and the rule have none.
  // Each line lies on a dark band under its digits, the lines 30 apart, so the
  // tally reads as one panel over a full field; below the heading every line
  // is lettered at one size, that of the tightest fit.
  constexpr int kTallyW = 176;
  const auto words_width = [](const std::string& label) {
    const bool no_value = label.starts_with("STAGE") || label.starts_with("---") || label.find(" x") != std::string::npos;
    return no_value ? kTallyW : label == "TOTAL" || label == "Stage 9+" ? 68 : 88;
  };
  const auto line_size = [words_width] {
    int size = 22;
    for (const Labels* sheet : {&kBonusLines, &kBonusLines2})
      for (const std::string& label : *sheet)
        if (!label.empty() && !label.starts_with("STAGE") && !label.starts_with("---"))
          size = std::min(size, fit_size(label, words_width(label) - 4, 30, size, false));
    return size;
  };
  const CellPainter bonus_line = [words_width, line_size](Canvas& c, int, const std::string& label) {
    if (label.empty()) return;
    c.fill_rect(0, 0, kTallyW, c.height(), rgb(0x101828, 225));
    Canvas words(words_width(label), c.height());
    if (label.starts_with("STAGE") || label.starts_with("---")) {
      caption(words, label, kWhite, Align::Left);
    } else {
      TextStyle style;
      style.size = line_size();
      style.bold = false;
      style.outline = rgb(0x101018, 220);
      style.align = Align::Left;
      words.text_fit(2, 0, words.width() - 4, words.height(), label, style);
    }
    c.blit(words, 0, 0);
  };
  b.grid("Data3/bonus.png", 20, 1, 20, 210, 30, kFullEdition, kBonusLines, bonus_line);
  // The base sheet lacks the Extra and Phantasm multipliers.
  Labels base_lines(kBonusLines.begin(), kBonusLines.begin() + 15);
  base_lines.insert(base_lines.end(), kBonusLines.begin() + 17, kBonusLines.end());
  b.grid("Data/bonus.png", 18, 1, 18, 210, 30, kBaseEdition, base_lines, bonus_line);
  b.grid("Data/bonus2.png", 11, 1, 11, 210, 30, kBothEditions, kBonusLines2, bonus_line);
  // Base edition replacements for the name plates, select grid and controls.
  Labels base_names(names.begin(), names.begin() + 10);
  // The left plate at x 7 meets the name column at x 295, the right one at
  // x 503 the screen's edge: 288 columns show.
  b.grid("Data/LName.png", 10, 2, 5, 320, 80, kBaseEdition, base_names, name_plate(288));
  b.grid("Data/SName.png", 10, 2, 5, 210, 50, kBaseEdition, base_names,
         [](Canvas& c, int cell, const std::string& label) {
           label_plate(c, label, rgb(kCharacters[cell].colour, 230), kWhite);
         });
  // Scrolls by, drawn twice 1024 apart.
  b.picture("Data/CharSeleExp.png", 1024, 30, kBaseEdition, controls_hint(), hint_bar());
}

void add_spell_pictures(Builder& b) {
  const auto icons = [](Canvas& c, int cell, const std::string&) { spell_icon(c, cell); };
  const auto names = [](Canvas& c, int cell, const std::string& label) {
    TextStyle style;
    style.size = 22;
    style.colour = lighten(rgb(spell_colour(cell)), 0.55);
    style.outline = rgb(0x101018);
    style.align = Align::Left;
    // The active spell list draws a line's seconds (16 x 32 digits) from
    // column 162, 20 rows down, over its own name and the next line's.
    c.text_fit(4, 0, 156, 42, label, style);
  };
  // The character select draws the explanations at x 50 (full list) and their
  // top 30 rows at x 75 (short list); the base edition's name column starts at
  // x 295 (the full grid at 304), so the box keeps to 220 columns.
  constexpr int kExplanationW = 220;
  b.grid("Data3/SpellIcon.png", 65, 5, 13, 50, 32, kFullEdition, spell_names(0, 65), icons);
  b.grid("Data3/spell_name.png", 65, 5, 13, 210, 42, kFullEdition, spell_names(0, 65), names);
  b.grid("Data3/SpellExp.png", 65, 5, 13, 250, 100, kFullEdition, spell_names(0, 65),
         spell_explanations(0, kExplanationW, 100));
  // The pause lists a player's cards 100 apart, so a boss card's 110-high
  // explanation keeps to its first 100 rows.
  b.grid("Data3/ExSpellExp.png", 17, 4, 5, 215, 110, kFullEdition, spell_names(65, 17),
         spell_explanations(65, 215, 100));
  // The base edition's sheets hold the first ten families only.
  b.grid("Data/SpellIcon.png", 50, 5, 10, 50, 32, kBaseEdition, spell_names(0, 50), icons);
  b.grid("Data/spell_name.png", 50, 5, 10, 210, 42, kBaseEdition, spell_names(0, 50), names);
  b.grid("Data/SpellExp.png", 50, 5, 10, 250, 100, kBaseEdition, spell_names(0, 50),
         spell_explanations(0, kExplanationW, 100));
  b.picture("Data/spell_name2.png", 210, 42, kBothEditions, "Quick Clear",
            [names](Canvas& c, int, const std::string& label) { names(c, 82, label); });
  b.grid("Data3/Ex_SName.png", 17, 1, 17, 550, 40, kFullEdition, spell_names(65, 17), cut_in_names(65, Align::Left));
  b.grid("Data3/Ex_SNameR.png", 17, 1, 17, 550, 40, kFullEdition, spell_names(65, 17),
         cut_in_names(65, Align::Right));
  b.picture("Data/Reigeki.png", 550, 40, kBothEditions, "Quick Clear",
            [](Canvas& c, int, const std::string&) { cut_in_names(82, Align::Left)(c, 0, ""); });
}

void add_portraits_and_story(Builder& b) {
  // Standing portraits are placed at x -106 (left) and 400 (right), slid off
  // to -506: 506 wide, full height.
  for (int id = 0; id < 13; ++id) {
    const CharacterArt& who = kCharacters[id];
    const std::string stem = id == 6 ? "OrrelStand2" : std::string(who.name) + "Stand";
    b.picture(folder(id) + stem + ".png", 506, 600, id < 10 ? kBothEditions : kFullEdition,
              std::string(who.name) + " - standing",
              [id](Canvas& c, int, const std::string&) { portrait(c, kCharacters[id], "standing"); });
  }
  // Story stage titles slide in from x 800 and out to -780.
  for (int s = 1; s <= 9; ++s)
    b.picture("Data/StageTitle" + std::to_string(s) + ".png", 800, 160, kBothEditions, kStageTitles[s - 1],
              [](Canvas& c, int, const std::string& label) {
                c.gradient_rect(0, 40, 800, 80, rgb(0x203060, 40), rgb(0x203060, 220));
                TextStyle style;
                style.size = 44;
                style.colour = rgb(0xFFF4D0);
                style.outline = rgb(0x201808);
                c.text_fit(20, 40, 760, 80, label, style);
              });
  // The epilogue: an opaque backdrop, pictures kept clear of the comment frame.
  b.picture("Data/epBack.png", 800, 600, kBothEditions, "epilogue backdrop",
            [](Canvas& c, int, const std::string&) {
              c.gradient_rect(0, 0, 800, 600, rgb(0x303A60), rgb(0xD0A080));
              for (int i = 0; i < 40; ++i)
                c.fill_circle((i * 137) % 800, (i * 71) % 300, 1.5, rgb(0xFFFFF0, 200));
            });
  // Who the epilogue's pages speak with: Orrel and the heroine, then Dwyla,
  // woken up, joins them.
  struct Figure {
    int id;
    const char* look;
    int x, y;
  };
  static constexpr Figure kEpilogueFigures[3][3] = {
      {{6, "standing", 160, 60}, {0, "standing", 340, 100}, {-1, "", 0, 0}},
      {{6, "smiling", 160, 60}, {0, "smiling", 340, 100}, {-1, "", 0, 0}},
      {{7, "half-closed eyes", 80, 90}, {6, "smiling", 240, 60}, {0, "smiling", 400, 100}}};
  for (int n = 1; n <= 3; ++n)
    b.picture("Data/epCG" + std::to_string(n) + ".png", 800, 600, kBothEditions,
              "epilogue picture " + std::to_string(n), [n](Canvas& c, int, const std::string&) {
                c.round_rect(100, 30, 600, 400, 20, rgb(0xF8F0E0));
                c.round_rect(110, 40, 580, 380, 16, rgb(0x7090C0));
                for (const Figure& f : kEpilogueFigures[n - 1]) {
                  if (f.id < 0) continue;
                  Canvas figure(506, 600);
                  portrait(figure, kCharacters[f.id], f.look);
                  c.blit_scaled(figure, f.x, f.y, 253, 300);
                }
              });
  b.picture("Data/epComent.png", 800, 600, kBothEditions, "epilogue comment frame",
            [](Canvas& c, int, const std::string&) {
              c.round_rect(70, 450, 660, 148, 16, rgb(0x102040, 210));
              c.frame_rect(78, 458, 644, 132, 2, rgb(0xC0D0F0, 200));
            });
}

void add_sounds(Builder& b) {
  static constexpr const char* kEffects[] = {
      "Data/buble02.wav", "Data/cursor16.wav", "Data/pos01.wav", "Data/gun14_c.wav",    "Data/cursor05.wav",
      "Data/vanish.wav",  "Data/cancel.wav",   "Data/select.wav", "Data/warning.wav",   "Data/pipipi.wav",
      "Data/ok.wav",      "Data/MP.wav",       "Data/charge.wav", "Data/spell.wav",     "Data/dead.wav",
      "Data/extend.wav",  "Data/bomm.wav",     "Data/fall.wav",   "Data/tm2_bush001.wav", "Data/onaka.wav",
      "Data/MS2.wav"};
  for (const char* path : kEffects) b.sound(path, false);
  static constexpr const char* kMusic[] = {"Data/sentou.ogg", "Data/pinch.ogg",      "Data2/lastspell.ogg",
                                           "Data/shin_opening.ogg", "Data/Story.ogg", "Data/LastBattle.ogg",
                                           "Data/ep.wav",     "Data/opening.ogg"};
  for (const char* path : kMusic) b.sound(path, true);
}

// Expression portraits by character; a file used at two indexes is listed once.
struct Expression {
  int id;
  const char* stem;
  const char* look;
};
constexpr Expression kExpressions[] = {
    {0, "HollinSurprise", "surprised"}, {0, "HollinSmile", "smiling"},   {0, "HollinCry", "crying"},
    {0, "HollinAngry", "angry"},        {0, "HollinSenyo", "determined"}, {0, "Hollinlose", "defeated"},
    {6, "OrrelStand1", "standing"},     {6, "OrrelSmile1", "smiling"},   {1, "BexaDenger", "in danger"},
    {1, "Bexalose", "defeated"},        {1, "BexaAngry", "angry"},       {2, "LundeSurprise", "surprised"},
    {2, "LundeSmile", "smiling"},       {2, "Lundelose", "defeated"},    {3, "PeskDenger", "in danger"},
    {3, "PeskSmile", "smiling"},        {3, "PeskSurprise", "surprised"}, {3, "Pesklose", "defeated"},
    {4, "ToviDenger", "in danger"},     {4, "ToviSurprise", "surprised"}, {4, "Tovilose", "defeated"},
    {4, "ToviAngry", "angry"},          {5, "WembraDenger", "in danger"}, {5, "WembraSurprise", "surprised"},
    {5, "Wembralose", "defeated"},      {6, "OrrelSurprise", "surprised"}, {6, "orrelSmile2", "smiling"},
    {6, "OrrelAngry", "angry"},         {7, "DwylaSurprise", "surprised"}, {7, "DwylaSmile", "smiling"},
    {7, "DwylaHanme", "half-closed eyes"}, {7, "DwylaAse", "sweating"},  {8, "FrellDenger", "in danger"},
    {8, "FrellSmile", "smiling"},       {8, "FrellSurprise", "surprised"}, {8, "Frelllose", "defeated"},
    {9, "GorrinSurprise", "surprised"}, {9, "Gorrinlose", "defeated"},   {10, "ZenthDenger", "in danger"},
    {11, "QuessaDenger", "in danger"},  {12, "CadrelDenger", "in danger"}};

void add_character_pictures(Builder& b) {
  b.origin = AssetOrigin::Character;
  for (const Expression& e : kExpressions) {
    // Orrel's two early pictures load with Hollin's set but show Orrel.
    b.picture(folder(e.id) + e.stem + ".png", 506, 600, e.id < 10 ? kBothEditions : kFullEdition,
              std::string(kCharacters[e.id].name) + " - " + e.look,
              [e](Canvas& c, int, const std::string&) { portrait(c, kCharacters[e.id], e.look); });
  }
  for (int id = 0; id < 13; ++id) {
    const CharacterArt& who = kCharacters[id];
    const std::string prefix = folder(id) + who.name;
    const uint8_t editions = id < 10 ? kBothEditions : kFullEdition;
    // Cut-in band stretched over (0, 200)-(800, 400).
    b.picture(prefix + "_Field.png", 800, 200, editions, std::string(who.name) + " cut-in band",
              [id](Canvas& c, int, const std::string&) {
                const Rgba colour = rgb(kCharacters[id].colour);
                c.gradient_rect(0, 0, 800, 200, with_alpha(darken(colour, 0.3), 200), with_alpha(colour, 200));
                for (int x = -200; x < 800; x += 60)
                  c.fill_polygon({{x + 0.0, 200}, {x + 30.0, 200}, {x + 230.0, 0}, {x + 200.0, 0}},
                                 with_alpha(lighten(colour, 0.4), 60));
              });
    // 200 wide at (600, 200), rows 0..200.
    b.picture(prefix + "_Face.png", 200, 200, editions, std::string(who.name) + " face",
              [id](Canvas& c, int, const std::string&) { face_closeup(c, kCharacters[id], true); });
    // Tiled 800 apart at y 150 and 400 as a scrolling stripe: the name
    // repeats a whole number of times in 800 pixels, evenly, so the seam
    // between two tiles falls between two names.
    b.picture(prefix + "_GSCA.png", 800, 50, editions, std::string(who.name) + " stripe",
              [id](Canvas& c, int, const std::string&) {
                const CharacterArt& w = kCharacters[id];
                c.fill(with_alpha(rgb(w.colour), 170));
                TextStyle style;
                style.size = 26;
                style.colour = lighten(rgb(w.colour), 0.7);
                style.align = Align::Left;
                std::string upper = w.name;
                for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                const int least = text_width(upper + "  *  ", 26, true);
                int repeats = 800 / least;
                while (repeats > 1 && 800 % repeats != 0) --repeats;
                for (int i = 0; i < repeats; ++i) c.text(i * 800 / repeats, 9, upper + "  *", style);
              });
    // Slides from x -800 to 0 at y 200; the spell name sits at y 320..360.
    b.picture(prefix + "_SDodai.png", 800, 200, editions, std::string(who.name) + " name base",
              [id](Canvas& c, int, const std::string&) {
                const Rgba colour = rgb(kCharacters[id].colour);
                c.gradient_rect(0, 110, 800, 60, with_alpha(darken(colour, 0.2), 230), with_alpha(colour, 60));
                c.fill_rect(0, 106, 800, 4, with_alpha(lighten(colour, 0.5), 230));
                c.fill_rect(0, 170, 800, 4, with_alpha(lighten(colour, 0.5), 230));
              });
    const int first = who.family * 5;
    b.grid(prefix + "_SName.png", 5, 1, 5, 550, 40, editions, spell_names(first, 5), cut_in_names(first, Align::Left));
    b.grid(prefix + "_SNameR.png", 5, 1, 5, 550, 40, editions, spell_names(first, 5),
           cut_in_names(first, Align::Right));
  }
  // Animation sets; sizes follow how the spell effects place them.
  const auto spinner = [](uint32_t colour, int frames) {
    return [colour, frames](Canvas& c, int cell, const std::string&) {
      const double a = cell * 2 * kPi / frames;
      const double r = c.width() / 2.0;
      c.glow(r, r, r, rgb(colour, 160), 1.5);
      for (int i = 0; i < 4; ++i) {
        const double t = a + i * kPi / 2;
        c.fill_circle(r + std::cos(t) * r * 0.6, r + std::sin(t) * r * 0.6, r * 0.15, lighten(rgb(colour), 0.5));
      }
    };
  };
  for (int f = 1; f <= 8; ++f)
    b.picture("Data/hollinanime" + std::to_string(f) + ".png", 80, 80, kBothEditions, "Hollin cast " + std::to_string(f),
              [f, spinner](Canvas& c, int, const std::string& l) { spinner(kCharacters[0].colour, 8)(c, f - 1, l); });
  for (int f = 1; f <= 8; ++f)
    b.picture("Data/bexaanime" + std::to_string(f) + ".png", 80, 80, kBothEditions, "Bexa cast " + std::to_string(f),
              [f, spinner](Canvas& c, int, const std::string& l) { spinner(0xB02030, 8)(c, f - 1, l); });
  b.picture("Data/Onmyou_9.png", 32, 32, kBothEditions, "orb", [](Canvas& c, int, const std::string&) { orb(c, rgb(0x606080)); });
  b.picture("Data/Onmyou_10.png", 32, 32, kBothEditions, "lit orb", [](Canvas& c, int, const std::string&) { orb(c, rgb(0xFF4060)); });
  for (int f = 0; f <= 4; ++f)
    b.picture("Data/Lunde_00" + std::to_string(f) + ".png", 64, 96, kBothEditions, "Lunde charge " + std::to_string(f),
              [f](Canvas& c, int, const std::string&) {
                c.glow(32, 48, 30 + f * 2, rgb(0x60FF60, 180), 1.2);
                c.fill_polygon({{32, 8.0 + f}, {44, 48}, {32, 88.0 - f}, {20, 48}}, rgb(0xE0FFE0));
              });
  // Added over the whole screen: light streaks on transparency.
  for (int f = 1; f <= 8; ++f)
    b.picture("Data/Final" + std::to_string(f) + ".png", 800, 600, kBothEditions, "flash " + std::to_string(f),
              [f](Canvas& c, int, const std::string&) {
                for (int i = 0; i < 6; ++i) {
                  const double x = (i * 151 + f * 97) % 800;
                  c.line(x, 0, x + 120 - f * 20, 600, 10 + (i * 7 + f * 3) % 20, rgb(0xA0FFA0, 70));
                }
              });
  for (int f = 0; f <= 13; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Data/Pesk_%03d.png", f);
    b.picture(name, 200, 200, kBothEditions, "Pesk face " + std::to_string(f), [f](Canvas& c, int, const std::string&) {
      Canvas face(200, 200);
      face_closeup(face, kCharacters[3], false);
      const int size = 120 + f * 6;
      c.blit_scaled(face, 100 - size / 2, 100 - size / 2, size, size);
    });
  }
  static constexpr const char* kWembraLines[11] = {"Ready...", "Aim...", "Charge!", "Cannon!", "FIRE!",   "Boom!",
                                                   "...",      "...",    "...",     "...",     "..."};
  for (int f = 0; f <= 10; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Data/Wembra_%03d.png", f);
    b.picture(name, 200, 200, kBothEditions, std::string("Wembra: ") + kWembraLines[f],
              [f](Canvas& c, int, const std::string&) { cast_bubble(c, f, rgb(kCharacters[5].colour)); });
  }
  b.picture("Data/CanonBullet.png", 100, 50, kBothEditions, "cannon ball", [](Canvas& c, int, const std::string&) {
    c.glow(30, 25, 30, rgb(0xFF8040, 150), 1.0);
    c.fill_circle(65, 25, 22, rgb(0x404858));
    c.fill_circle(58, 18, 6, rgb(0xA0A8B8));
  });
  b.picture("Data/MinasokoBall.png", 64, 64, kBothEditions, "ball (unused)",
            [](Canvas& c, int, const std::string&) { orb(c, rgb(0x4060C0)); });
}

void add_ending(Builder& b) {
  b.origin = AssetOrigin::Ending;
  // 1..6 stand alone over the backdrop; 7 is drawn over 8..10, so those show
  // only where 7 and the ones above them are clear; 11 closes opaque.
  // Pictures 1..6 show the story's opponents where they were met.
  static constexpr int kEndingFigures[6] = {3, 8, 4, 9, 2, 1};
  static constexpr const char* kCaptions[11] = {
      "The rain clears over the road",  "Friends gather at the market", "A quiet evening at the shrine",
      "The bridge glows after the storm", "The clock tower strikes twelve", "Ice melts on the lake",
      "Thank you for playing",          "Cards: everyone",               "Music: everyone",
      "Story: everyone",                "THE END"};
  for (int n = 1; n <= 11; ++n)
    b.picture("Data/Ending" + std::to_string(n) + ".png", 800, 600, kBothEditions, kCaptions[n - 1],
              [n](Canvas& c, int, const std::string& label) {
                TextStyle style;
                style.colour = rgb(0xFFF8E8);
                style.outline = rgb(0x201810);
                if (n <= 6) {
                  // Opaque: the roll's two cross-faded backdrops must not show through.
                  c.round_rect(150, 60, 500, 380, 24, rgb(0xF8F0E0));
                  Canvas figure(506, 600);
                  portrait(figure, kCharacters[kEndingFigures[n - 1]], "smiling");
                  c.blit_scaled(figure, 275, 80, 253, 300);
                  c.round_rect(100, 470, 600, 70, 16, rgb(0x102030, 200));
                  style.size = 30;
                  c.text_fit(110, 470, 580, 70, label, style);
                } else if (n <= 10) {
                  // Panels in separate regions, so the layers add up.
                  static constexpr int kPanelY[4] = {40, 200, 320, 440};
                  c.round_rect(80, kPanelY[n - 7], 640, 100, 16, rgb(0x102030, 200));
                  style.size = 36;
                  c.text_fit(90, kPanelY[n - 7], 620, 100, label, style);
                } else {
                  c.gradient_rect(0, 0, 800, 600, rgb(0x203050), rgb(0x101828));
                  style.size = 96;
                  c.text_fit(0, 200, 800, 200, label, style);
                }
              });
}

// Pictures the game draws flipped: the frames for the right player, the cut-in
// name base, the stream and face animations and the message bubbles for one
// of the sides.
struct MirroredPaths {
  const char* prefix;
  const char* suffix;
};
constexpr MirroredPaths kDrawnMirrored[] = {
    {"Data/waku.png", ""},   {"Data/next.png", ""},  {"Data/ChargeBer.png", ""}, {"", "_SDodai.png"},
    {"Data/Lunde_00", ".png"}, {"Data/Final", ".png"}, {"Data/Pesk_0", ".png"},     {"Data/Wembra_0", ".png"},
    {"Data/CanonBullet.png", ""}};

bool drawn_mirrored(const std::string& path) {
  for (const MirroredPaths& m : kDrawnMirrored)
    if (path.starts_with(m.prefix) && path.ends_with(m.suffix)) return true;
  return false;
}

std::vector<AssetSpec> build_manifest() {
  Builder b;
  add_battle_pictures(b);
  add_menu_pictures(b);
  add_spell_pictures(b);
  add_portraits_and_story(b);
  add_sounds(b);
  add_character_pictures(b);
  add_ending(b);
  for (AssetSpec& spec : b.specs) spec.drawn_mirrored = spec.picture() && drawn_mirrored(spec.path);
  return std::move(b.specs);
}

}  // namespace

const std::vector<AssetSpec>& asset_manifest() {
  static const std::vector<AssetSpec> manifest = build_manifest();
  return manifest;
}

const AssetSpec* find_asset(const std::string& path) {
  for (const AssetSpec& spec : asset_manifest())
    if (spec.path == path) return &spec;
  return nullptr;
}

}  // namespace assetgen
