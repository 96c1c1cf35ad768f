// What the stand-in pictures say and show: characters, spell cards, hands,
// menu items. The names are the stand-in set's own.
#pragma once

#include <array>
#include <cstdint>

namespace assetgen {

// One row per character id. family picks that character's spells in kSpells at 5 × family.
struct CharacterArt {
  const char* name;      // asset name and shown name
  uint32_t colour;       // main colour: dress, plates, cut-ins
  uint32_t accent;       // hair and trim
  // Seven shapes are shared among 13 characters: every value except 4 is used twice (for example,
  // Lunde and Dwyla both use 2), so colours are what tell those pairs apart.
  int silhouette;        // hair/hat shape, so characters differ in outline too
  // kFamilyOwner is the inverse of this field. For example, Tovi, id 4, has family 6, and
  // kFamilyOwner[6] is 4. The same holds for every row.
  int family;            // spell family (its order differs from the character order)
  // The numbers in these file names do not follow the character order, and ids 10 to 12 keep
  // theirs under Data3.
  const char* joker;     // garbage-card picture
};

// By character id.
inline constexpr std::array<CharacterArt, 13> kCharacters{{
    {"Hollin", 0xD83A3A, 0x3A2A22, 0, 0, "Data/joker00.png"},
    {"Bexa", 0xE8E8F0, 0xB02030, 1, 1, "Data/joker01.png"},
    {"Lunde", 0x3A8A3A, 0xF0D060, 2, 2, "Data/joker02.png"},
    {"Pesk", 0xE07AC0, 0x7A3A9A, 3, 3, "Data/joker05.png"},
    {"Tovi", 0x3AA0D8, 0xF2E080, 4, 6, "Data/joker08.png"},
    {"Wembra", 0x2A4AA8, 0x80C8F0, 5, 4, "Data/joker07.png"},
    {"Orrel", 0x9A6A3A, 0xD8D8D8, 6, 8, "Data/joker06.png"},
    {"Dwyla", 0xF08A2A, 0x5A3A1A, 2, 9, "Data/joker09.png"},
    {"Frell", 0x70D0F0, 0x2A5A9A, 1, 5, "Data/joker03.png"},
    {"Gorrin", 0x7A7A7A, 0xD86A2A, 3, 7, "Data/joker04.png"},
    {"Zenth", 0x6A2AA8, 0xE0E0E0, 6, 12, "Data3/joker12.png"},
    {"Quessa", 0xC8A02A, 0x2A2A6A, 0, 11, "Data3/joker11.png"},
    {"Cadrel", 0x2A8A8A, 0xA82A5A, 5, 10, "Data3/joker10.png"},
}};

// Character owning each spell family.
inline constexpr std::array<int, 13> kFamilyOwner{0, 1, 2, 3, 5, 8, 4, 9, 6, 7, 12, 11, 10};

// Family card 4 sits at 5 × family + 4. For example, family 2 card 4 is index 14, Column Beams.
// Several boss cards reuse family names such as Ice Lid and Snatch, so look spells up by index,
// not by name.
struct SpellText {
  const char* name;
  const char* summary;
  // 0 appears on every ultimate and every boss card, and also on Duel, index 40.
  int cost;         // gauge levels; 0 for the ultimates, which need a full gauge
  // Every boss card, 65 to 81, uses 'O'.
  char target;      // 'O' opponent, 'C' caster, 'B' both
};

// By spell kind: 5 x family + card (card 4 the ultimate), then the boss cards
// 65..81 and the quick spell 82.
inline constexpr std::array<SpellText, 83> kSpells{{
    {"Cross Blast", "Marks the deepest hole, then clears its row and column.", 2, 'O'},
    {"Wild Card", "A wild card joins the head of your queue.", 4, 'C'},
    {"Field Split", "Clears the middle column and pushes the others outward.", 6, 'O'},
    {"Garbage Rain", "Falling cards vanish; garbage rains in; the foe is stunned.", 5, 'O'},
    {"Rapid Fire", "The foe's cards spawn back to back.", 0, 'O'},
    {"Snatch", "Five snatches knock out the foe's next card.", 1, 'B'},
    {"Garbage Sweep", "Beams clear the garbage from your field.", 4, 'C'},
    {"Garbage Drip", "A garbage card lands on a foe column every second.", 6, 'O'},
    {"Chain Charge", "Resets your chain; chains hit harder.", 8, 'C'},
    {"Backfire", "Each hand the foe makes also sends sparks at the foe.", 0, 'O'},
    {"Gauge Boost", "Your gauge fills twice as fast.", 1, 'C'},
    {"Star Queue", "The foe's queue turns into star garbage.", 8, 'O'},
    {"Field Beam", "A beam wipes your field for about five seconds.", 7, 'C'},
    {"Stored Attack", "Your gauge is held at 0; rows cleared return as sparks.", 9, 'O'},
    {"Column Beams", "Beams slam the foe's falling cards down.", 0, 'O'},
    {"Fast Fall", "Decide makes all the foe's falling cards drop fast.", 2, 'O'},
    {"Instant Landing", "Every second the foe's first falling card lands at once.", 1, 'O'},
    {"Hidden Queue", "The foe's queue is replaced and hidden.", 3, 'O'},
    {"Double Attack", "Your attacks double; the foe's rows rise at once.", 4, 'O'},
    {"Auto Drop", "The foe's cards drop and spawn by themselves.", 0, 'O'},
    {"Queue Steal", "The foe's next card moves to your queue.", 1, 'O'},
    {"Row Drop", "A full row of the foe's next five cards drops.", 3, 'O'},
    {"Field Flicker", "The foe's field flickers, then turns invisible.", 5, 'O'},
    {"Band Swap", "Six rows swap between the two fields.", 8, 'O'},
    {"Falling Flicker", "The foe's falling cards flicker and look alike.", 0, 'O'},
    {"Chain Freeze", "Chains neither grow nor run out.", 2, 'B'},
    {"Ice Lid", "Frozen garbage tops every column every 3 seconds.", 3, 'B'},
    {"Deep Freeze", "Field cards freeze into garbage, then the ice shatters.", 6, 'B'},
    {"Total Freeze", "Fields, falling cards and queues freeze; gauges empty.", 9, 'B'},
    {"Flurry", "A rush of fast cards that then hang in the air.", 0, 'O'},
    {"Suit Queue", "Your queue turns into cards of one suit.", 5, 'C'},
    {"Garbage to Run", "Your garbage becomes a run of one suit.", 9, 'C'},
    {"Dolls", "Three walking dolls land on the foe's field.", 7, 'O'},
    {"Suit Blast", "Cards of one suit explode on both fields.", 4, 'O'},
    {"Possession", "The foe's falling cards turn marked and walk.", 0, 'O'},
    {"Hidden Numbers", "Card numbers are hidden.", 3, 'B'},
    {"Drill", "A drill digs down through your field.", 2, 'C'},
    {"Garbage Lid", "Garbage caps the foe's columns, then a row rises.", 6, 'O'},
    {"Chain Keeper", "Your chain does not run out.", 9, 'C'},
    {"Blocker Rows", "Garbage rows and blockers rise under the foe.", 0, 'O'},
    {"Duel", "At the end both gauges fire; the foe's gauge empties.", 0, 'O'},
    {"False Faces", "The foe's falling cards show false faces.", 3, 'O'},
    {"Dispel", "The foe loses 5 gauge levels; all spells end.", 6, 'O'},
    {"Column Roulette", "Random columns are blasted or queues skipped.", 7, 'B'},
    {"Twin Rain", "Pairs of cards rain from the outside in.", 0, 'O'},
    {"Pick Up", "Your top cards move back into your queue.", 1, 'C'},
    {"Pair Breaker", "Same-number neighbours turn to garbage.", 4, 'O'},
    {"Bombardment", "Two garbage rows rise, then the middle is blasted.", 7, 'O'},
    {"Frog Dig", "A frog digs across both fields; both are stunned.", 6, 'C'},
    {"Mirror Control", "The foe's card follows your left and right.", 0, 'O'},
    {"Sort", "Your queue is sorted by number.", 2, 'C'},
    {"Random Blast", "About a third of all cards explode.", 6, 'B'},
    {"Field Wipe", "The target field is cleared.", 4, 'O'},
    {"Royal Deal", "A straight flush is spread through your queue.", 9, 'C'},
    {"Pair Bust", "Matching numbers at the foe's queue head turn to garbage.", 0, 'O'},
    {"Delay", "Your rising rows wait 10 seconds longer.", 2, 'C'},
    {"Time Stop", "The foe's falling cards freeze in the air.", 4, 'O'},
    {"Hover", "Your cards fall only when pushed.", 6, 'C'},
    {"Return", "Your waiting rows go to the foe.", 9, 'O'},
    {"Gauge Drain", "Your hands drain the foe's gauge.", 0, 'O'},
    {"Chain Cap", "The foe's chain stock is capped at 9.", 1, 'O'},
    {"Crossed Queues", "Each player draws from the other's queue.", 4, 'B'},
    {"Row Power", "A hand's attack equals its extra rows.", 6, 'B'},
    {"Row Scan", "A scan line clears full rows.", 9, 'O'},
    {"Low Ceiling", "The foe's column limit drops every 30 seconds.", 0, 'O'},
    // Boss cards.
    {"Wave Rain", "Cards rain down in waves.", 0, 'O'},
    {"Free Fall", "Cards drop without warning.", 0, 'O'},
    {"Drop & Flicker", "Rows drop and the field flickers.", 0, 'O'},
    {"Ice Lid", "Frozen garbage tops every column.", 0, 'O'},
    {"Doll Parade", "Dolls march across the field.", 0, 'O'},
    {"Hidden Numbers", "Card numbers are hidden.", 0, 'O'},
    {"Star Drip", "Star garbage drips into the field.", 0, 'O'},
    {"Snatch", "Your next cards are snatched away.", 0, 'O'},
    {"Twin Rain & False Faces", "Pairs rain down wearing false faces.", 0, 'O'},
    {"Bombardment", "Garbage rows rise and the middle is blasted.", 0, 'O'},
    {"Vanishing Copies", "Copies of your cards vanish.", 0, 'O'},
    {"Puzzle Waves", "Clear the preset boards in time.", 0, 'O'},
    {"Column Swap", "Columns trade places.", 0, 'O'},
    {"Hold & Drop", "Cards hang, then drop at once.", 0, 'O'},
    {"Field Split", "The field splits down the middle.", 0, 'O'},
    {"Puzzle Waves II", "Harder preset boards, still in time.", 0, 'O'},
    {"Endurance", "Survive until the timer runs out.", 0, 'O'},
    // Quick spell.
    {"Quick Clear", "Clears your bottom rows; the gauge stays empty a while.", 1, 'C'},
}};

// The first twelve names alternate between a plain hand and its flush form. Then come Flush,
// Straight, Straight Flush, Royal Flush and Ace-High Straight.
inline constexpr std::array<const char*, 17> kHandNames{
    "One Pair",       "Flush One Pair",  "Two Pair",        "Flush Two Pair",   "Three of a Kind",
    "Flush Three",    "Full House",      "Flush Full House", "Four of a Kind",  "Flush Four",
    "Five of a Kind", "Flush Five",      "Flush",           "Straight",         "Straight Flush",
    "Royal Flush",    "Ace-High Straight"};

// Each title carries its own number, so stage n is at index n − 1.
inline constexpr std::array<const char*, 9> kStageTitles{
    "Stage 1 - The Drizzle Road", "Stage 2 - Misty Bamboo",   "Stage 3 - Lantern Market",
    "Stage 4 - The Old Shrine",   "Stage 5 - Rainbow Bridge", "Stage 6 - Clocktower Hall",
    "Stage 7 - Frozen Lake",      "Stage 8 - The Last Gate",  "Stage 9 - Beyond the Clouds"};

}  // namespace assetgen
