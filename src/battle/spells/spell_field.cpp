// Spells that act on the cards already lying in a field: blasts, beams,
// instant landing, swapped bands and columns, freezing, explosions and the
// quick spell.
#include <algorithm>

#include "battle/assets.h"
#include "battle/attacks.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/deck.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/scoring.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"

namespace {

// Variant given to garbage made from repeated numbers in a row.
constexpr int32_t kPairGarbageVariant = 7;
// Example: age 30 gives column (30/12)%columns = 2, so each column is swept for 12 frames in turn.
constexpr int32_t kSweepFramesPerColumn = 12;
constexpr int32_t kTimePerFactor = 7200;
// Each four exploded cards are worth one spark; see suit_explosion.
constexpr int32_t kSparkCardsPerSpark = 4;
constexpr int32_t kBlastChance = 30;  // of 0..99
// RandomUpTo(99) is compared against kBlastChance for each occupied cell.
constexpr int32_t kBlastRoll = 99;
constexpr int32_t kSwapBandRows = 6;
// Within each 30-frame cycle, phase 1 draws and flashes the target and phase 16 strikes it.
constexpr int32_t kRoulettePeriod = 30;
constexpr int32_t kRouletteStrike = 16;
// Number of queue advances, each with its own top burst, when a queue is hit.
constexpr int32_t kRouletteQueueSpins = 9;
// Queue-roulette flashes stand over the queues, outside either field.
constexpr int32_t kLeftQueueFlashColumn = 7;
constexpr int32_t kRightQueueFlashColumn = -3;
constexpr int32_t kLeftQueueBurstColumn = 6;
constexpr int32_t kRightQueueBurstColumn = -2;
// Queue slots whose spawn columns lay the blocker rows and pick the swapped
// columns: the deal decides them, so a replay lays the same ones.
constexpr int32_t kBlockerQueueSlot = 5;
constexpr int32_t kSwapQueueSlotA = 10;
constexpr int32_t kSwapQueueSlotB = 9;
// Blocker rows are laid again at every age where age % 600 == 1.
constexpr int32_t kBlockerPeriod = 600;
constexpr int32_t kBeamColumnPeriod = 90;
// Beams start with a negative age, so they run behind their start.
constexpr int32_t kBeamDelay = -30;
// The field beam clears while age is in 32..329; before and after that it only keeps the sound
// going.
constexpr int32_t kFieldBeamStart = 31;
constexpr int32_t kFieldBeamEnd = 330;
constexpr int32_t kScanPeriod = 5;

// Periods of the kinds that share one rule with a boss card.
constexpr int32_t kSplitPeriod = 90;
constexpr int32_t kBossSplitPeriod = 1200;
constexpr int32_t kBombardPeriod = 180;
constexpr int32_t kBossBombardPeriod = 1200;

// Used to reject aim points and queue-chosen columns that lie outside the field.
bool in_field(int32_t column, int32_t row) {
  return column >= 0 && column < kFieldColumns && row >= 0 && row < kFieldRows;
}

void start_effect(Player& side_player, int32_t kind, int32_t a, int32_t b) {
  start_visual_effect(*side_player.game, kind, side_player.side, a, b);
}

// Clears the cell with a card burst when it holds a card.
bool blast_cell(Player& player, int32_t column, int32_t row, int32_t burst_age) {
  // Returns whether a card was cleared; an empty cell gets no burst.
  Card& card = player.field[column][row];
  if (!is_occupied(card)) return false;
  clear_card(card);
  start_card_burst(player, column, row, burst_age);
  return true;
}

void blast_column(Player& player, int32_t column) {
  // Cells are cleared from the top row down, all with burst age 0.
  for (int32_t r = kTopRow; r >= 0; --r) blast_cell(player, column, r, 0);
}

// ---- The kinds ----------------------------------------------------------------

void cross_blast(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  // Each 120-frame cycle aims at phase 1 and strikes at phase 64, using the aim saved in scratch_x
  // and scratch_y.
  const int32_t phase = entry.age % 120;
  if (phase == 1) {
    // Aim where the field is lowest. A full field leaves the row past the
    // top and the column where it was: the caster's side the first time.
    entry.scratch_y = kFieldRows;
    // For each column the scan stops at its first empty row, and only a strictly lower row
    // replaces the aim, so ties go to the leftmost column. Example: first empty rows 3, 1, 1, 4, 2
    // aim at column 1, row 1.
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      for (int32_t r = 0; r < kFieldRows; ++r) {
        if (is_occupied(owner.field[c][r])) continue;
        if (r < entry.scratch_y) {
          entry.scratch_x = c;
          entry.scratch_y = r;
        }
        break;
      }
    }
    start_effect(owner, kEffectRowFlash, entry.scratch_x, entry.scratch_y);
    start_effect(owner, kEffectColumnFlash, entry.scratch_x, entry.scratch_y);
  } else if (phase == 64) {
    const int32_t row = entry.scratch_y;
    const int32_t column = entry.scratch_x;
    // The row part only blasts u below the column count. With a full field, scratch_y stays at
    // kFieldRows, in_field fails for that row, and only the column is blasted. A larger u gets a
    // more negative burst age.
    for (int32_t u = kTopRow; u >= 0; --u) {
      if (u < kFieldColumns && in_field(u, row)) blast_cell(owner, u, row, -u);
      if (in_field(column, u)) blast_cell(owner, column, u, -u);
    }
  }
}

void split_field(SpellSlot& entry, int32_t period) {
  Player& owner = effect_owner(entry);
  // The period must exceed 74 for all three phases to occur; both 90 and 1200 do.
  const int32_t phase = entry.age % period;
  if (phase == 1) {
    entry.scratch_x = 2;
    entry.scratch_y = 0;
    // Phase 1 flashes column 2, phase 64 blasts it, and phase 74 moves columns 1 and 3 outward.
    start_effect(owner, kEffectColumnFlash, 2, 0);
  } else if (phase == 64) {
    for (int32_t r = kTopRow; r >= 0; --r) blast_cell(owner, 2, r, -r);
  } else if (phase == 74) {
    for (int32_t r = kTopRow; r >= 0; --r) {
      // Column 1 overwrites column 0 and column 3 overwrites column 4, then both inner columns are
      // emptied, so whatever lay in columns 0 and 4 is lost.
      copy_card(owner.field[1][r], owner.field[0][r]);
      owner.field[0][r].column = 0;
      copy_card(owner.field[3][r], owner.field[4][r]);
      owner.field[4][r].column = 4;
      clear_card(owner.field[1][r]);
      clear_card(owner.field[3][r]);
    }
  }
}

void garbage_sweep(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  // The two side beams start only on the first frame; the sweep itself runs every frame.
  if (entry.age == 1) {
    start_visual_effect(*owner.game, kEffectSideBeamA, owner.side, 0, 0).age = 0;
    start_visual_effect(*owner.game, kEffectSideBeamB, owner.side, 0, 0).age = 0;
  }
  entry.scratch_x = (entry.age / kSweepFramesPerColumn) % kFieldColumns;
  for (int32_t r = kTopRow; r >= 0; --r) {
    // Only garbage-suit cells in the current column are blasted; other cards in it stay.
    if (owner.field[entry.scratch_x][r].suit == kSuitGarbage) blast_cell(owner, entry.scratch_x, r, 0);
  }
}

void empty_falling_lists(Player& player) {
  // Cards are rebuilt before the counts drop to zero, so no stale card data stays in either list.
  for (int32_t i = 0; i < player.falling_count; ++i) construct_card(player.falling[i]);
  for (int32_t i = 0; i < player.falling2_count; ++i) construct_card(player.falling2[i]);
  player.falling_count = 0;
  player.falling2_count = 0;
}

void field_beam(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age > kFieldBeamStart && entry.age < kFieldBeamEnd) {
    // Every frame of the active window also ends stun and empties both falling lists, so nothing
    // lands during the beam.
    clear_hand_rows(owner, kTopRow, kTopRow);
    owner.stun_frames = 0;
    empty_falling_lists(owner);
  }
  const int handle = owner.game->se_handles[kSoundBeam];
  // The sound is restarted whenever it stops; only the expiry of kind 12 halts it.
  if (IsSoundPlaying(handle) == 0) StartSound(handle, 1, 1);
}

void column_beams(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age % kBeamColumnPeriod != 1) return;
  // Example: age 181 gives column (181/90)%columns = 2. A new beam starts once per 90 frames.
  const int32_t column = (entry.age / kBeamColumnPeriod) % kFieldColumns;
  VisualEffect& beam = start_visual_effect(*owner.game, kEffectColumnBeam, owner.side, column, 0);
  // The beam's variant comes from the last queue slot's spawn column.
  beam.variant = owner.queue[kQueueLast].spawn_column;
  beam.age = kBeamDelay;
}

void instant_landing(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age % 60 != 1) return;
  // remove_falling_card(owner, 0) shifts the list, so falling[0] is the next card until the count
  // reaches 0. The card's values are copied into the cell before it is removed.
  while (owner.falling_count > 0) {
    const Card& card = owner.falling[0];
    const int32_t column = std::clamp(card.column, 0, kFieldColumns - 1);
    int32_t row = std::clamp(card.row, 0, kTopRow);
    while (row < kTopRow && is_occupied(owner.field[column][row])) ++row;
    Card& cell = owner.field[column][row];
    cell.shown_suit = card.shown_suit;
    cell.suit = card.suit;
    cell.shown_number = card.shown_number;
    cell.number = card.number;
    cell.variant = card.variant;
    cell.fall_offset = owner.cell_y_offsets[column][row];
    cell.column = column;
    cell.row = row;
    cell.state = kCardInField;
    remove_falling_card(owner, 0);
  }
}

void band_swap(SpellSlot& entry) {
  // Runs once per 60 frames, at age % 60 == 2.
  if (entry.age % 60 != 2) return;
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  // The lowest row with a hole; a full field keeps the band of last time.
  for (int32_t r = 0; r < kFieldRows; ++r) {
    bool hole = false;
    for (int32_t c = 0; c < kFieldColumns; ++c) hole = hole || !is_occupied(opponent.field[c][r]);
    if (hole) {
      entry.scratch_y = r;
      break;
    }
  }
  // The band is six rows ending just below scratch_y. Example: a hole at row 2 is raised to 6,
  // giving rows 0..5; a hole at row 9 gives rows 3..8. With a full opponent field, the value from
  // the last swap is used again.
  entry.scratch_y = std::clamp(entry.scratch_y, kSwapBandRows, kFieldRows);
  for (int32_t r = entry.scratch_y - kSwapBandRows; r < entry.scratch_y; ++r) {
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      Card& mine = owner.field[c][r];
      Card& theirs = opponent.field[c][r];
      // Shown faces are reset before the swap, so a disguise does not travel to the other field.
      restore_card(mine);
      restore_card(theirs);
      std::swap(mine, theirs);
    }
  }
}

void freeze_field(Player& owner) {
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    for (int32_t r = 0; r < kFieldRows; ++r) {
      Card& card = owner.field[c][r];
      if (!is_occupied(card)) continue;
      make_frozen_garbage(card);
      // Each frozen cell gets its own frost burst; empty cells are skipped.
      start_effect(owner, kEffectFrostBurst, c, r);
    }
  }
}

void freeze(SpellSlot& entry) {
  // Applied once, at age 1. Expiry of kind 27 then shatters the frozen garbage.
  if (entry.age == 1) freeze_field(effect_owner(entry));
}

void total_freeze(SpellSlot& entry) {
  if (entry.age != 1) return;
  Player& owner = effect_owner(entry);
  freeze_field(owner);
  // Beyond the field, both falling lists and every queue slot become frozen garbage, and the whole
  // gauge and every ordinary slot's charge are emptied.
  for (int32_t i = 0; i < owner.falling_count; ++i) make_frozen_garbage(owner.falling[i]);
  for (int32_t i = 0; i < owner.falling2_count; ++i) make_frozen_garbage(owner.falling2[i]);
  for (int32_t j = 0; j < kQueueSlots; ++j) make_frozen_garbage(owner.queue[j]);
  owner.gauge_level = 0;
  owner.gauge_points = 0;
  for (int32_t i = 0; i < kOrdinarySlotCount; ++i) owner.spell_slots[i].charge = 0;
  owner.charge_level = 0;
}

void garbage_to_run(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age % 60 == 1) {
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      for (int32_t r = 0; r < kFieldRows; ++r) {
        Card& card = owner.field[c][r];
        if (card.suit != kSuitGarbage) continue;
        card.shown_suit = card.suit = kSuitLast;
        // The number comes from the column: column 0 gives 1 and column 4 gives 9.
        card.shown_number = card.number = 2 * c + 1;
      }
    }
  }
  // While the field is stunned the conversion waits for it to move again.
  if (owner.stun_frames > 0) hold_spell_effect(entry);
  // The gauge is emptied on every frame the effect runs, not only on conversion frames.
  owner.gauge_level = 0;
  owner.gauge_points = 0;
}

bool explodes(const Card& card) { return card.suit == kSuitLast || card.suit == kSuitMarked; }

void suit_explosion(SpellSlot& entry) {
  // Explosions fire once per 120-frame cycle, at phase 64.
  if (entry.age % 120 != 64) return;
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  int32_t count = 0;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    for (int32_t r = 0; r < kFieldRows; ++r) {
      if (explodes(opponent.field[c][r])) {
        blast_cell(opponent, c, r, 0);
        ++count;
      }
      if (explodes(owner.field[c][r])) {
        blast_cell(owner, c, r, 0);
        ++count;
      }
    }
    // What a column leaves over (zero or less) carries into the next one.
    count *= owner.time / kTimePerFactor + 1;
    while (count > 0) {
      launch_attack_sparks(opponent, 1);
      count -= kSparkCardsPerSpark;
    }
  }
}

void blocker_rows(SpellSlot& entry) {
  if (entry.age % kBlockerPeriod != 1) return;
  Player& owner = effect_owner(entry);
  remove_blockers(owner);
  raise_garbage_rows_now(owner, 2);
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    // Example: spawn column 3 gives n = 1, so row 0 gets a blocker and row 1 is cleared. n of 2 or
    // more puts blockers in both rows.
    const int32_t n = owner.queue[kBlockerQueueSlot + c].spawn_column / 2;
    for (int32_t r = 0; r < 2; ++r) {
      Card& card = owner.field[c][r];
      if (n >= r + 1) {
        make_blocker(card);
      } else {
        clear_card(card);
      }
    }
  }
}

// The next deck card's number picks a column of either field or a queue.
void column_roulette(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  BattleContext& game = *owner.game;
  const int32_t phase = entry.age % kRoulettePeriod;
  if (phase == 1) {
    Card drawn{};
    read_deck_card(owner, drawn);
    // Values below the column count pick the owner's column, the next kFieldColumns values pick
    // the opponent's column v - kFieldColumns, and 10 and 11 pick the queue of side 0 or 1. Any
    // other value does nothing.
    const int32_t v = drawn.shown_number;
    entry.scratch_y = v;
    if (v >= 0 && v < kFieldColumns) {
      start_effect(owner, kEffectColumnFlash, v, 0);
    } else if (v >= kFieldColumns && v < 2 * kFieldColumns) {
      start_effect(opponent, kEffectColumnFlash, v - kFieldColumns, 0);
    } else if (v == 10) {
      start_visual_effect(game, kEffectColumnFlash, 0, kLeftQueueFlashColumn, 0);
    } else if (v == 11) {
      start_visual_effect(game, kEffectColumnFlash, 1, kRightQueueFlashColumn, 0);
    }
  } else if (phase == kRouletteStrike) {
    // The strike reads the value saved at phase 1, so the flash and the strike always agree.
    const int32_t v = entry.scratch_y;
    if (v >= 0 && v < kFieldColumns) {
      blast_column(owner, v);
    } else if (v >= kFieldColumns && v < 2 * kFieldColumns) {
      blast_column(opponent, v - kFieldColumns);
    } else if (v == 10 || v == 11) {
      const int32_t side = v - 10;
      const int32_t burst_column = side == 0 ? kLeftQueueBurstColumn : kRightQueueBurstColumn;
      // The queue of that side advances nine times, with top bursts aged 0, -2, ..., -16.
      for (int32_t k = 0; k < kRouletteQueueSpins; ++k) {
        advance_queue(game.players[side]);
        start_visual_effect(game, kEffectTopBurst, side, burst_column, 0).age = -2 * k;
      }
    }
  }
}

void pairs_to_garbage(SpellSlot& entry) {
  if (entry.age % 60 != 1) return;
  Player& owner = effect_owner(entry);
  for (int32_t r = 0; r < kFieldRows; ++r) {
    // Counts are kept per row and reset for each row. Numbers outside 0..King, and empty cells,
    // are not counted.
    int32_t seen[kNumberKing + 1] = {};
    const auto counted = [&owner, r](int32_t c) {
      const Card& card = owner.field[c][r];
      return is_occupied(card) && card.number >= 0 && card.number <= kNumberKing;
    };
    for (int32_t c = 0; c < kFieldColumns; ++c)
      if (counted(c)) ++seen[owner.field[c][r].number];
    for (int32_t c = 0; c < kFieldColumns; ++c)
      if (counted(c) && seen[owner.field[c][r].number] > 1) make_garbage_card(owner.field[c][r], kPairGarbageVariant);
  }
}

void bombardment(SpellSlot& entry, int32_t period) {
  Player& owner = effect_owner(entry);
  // Phases 1 and 30 play a sound, 60 and 90 each raise one garbage row, 120 flashes column 2, and
  // 150 blasts it. The rest of the period is idle, which is 1050 frames for the boss period.
  switch (entry.age % period) {
    case 1:
    case 30:
      play_sound(*owner.game, kSoundBurst);
      break;
    case 60:
    case 90:
      raise_garbage_rows_now(owner, 1);
      break;
    case 120:
      start_effect(owner, kEffectColumnFlash, 2, 0);
      break;
    case 150:
      blast_column(owner, 2);
      break;
    default:
      break;
  }
}

void random_blast(SpellSlot& entry) {
  if (entry.age % 120 != 61) return;
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    for (int32_t r = 0; r < kFieldRows; ++r) {
      // Each occupied cell of both fields gets its own roll, owner's cell first, so on average
      // about 30 of 100 cards go.
      if (is_occupied(owner.field[c][r]) && RandomUpTo(kBlastRoll) < kBlastChance) blast_cell(owner, c, r, 0);
      if (is_occupied(opponent.field[c][r]) && RandomUpTo(kBlastRoll) < kBlastChance)
        blast_cell(opponent, c, r, 0);
    }
  }
}

void field_blast(SpellSlot& entry) {
  if (entry.age % 120 != 61) return;
  Player& owner = effect_owner(entry);
  for (int32_t c = 0; c < kFieldColumns; ++c) blast_column(owner, c);
}

void row_scan(SpellSlot& entry) {
  if (entry.age % kScanPeriod != 1) return;
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  // Example: age 11 gives row (11/5)%rows = 2, so the scan moves up one row each 5 frames and
  // wraps.
  const int32_t row = (entry.age / kScanPeriod) % kFieldRows;
  bool full = true;
  for (int32_t c = 0; c < kFieldColumns; ++c) full = full && is_occupied(opponent.field[c][row]);
  // A full opponent row is cleared on the opponent's side; otherwise the call acts on the owner.
  clear_hand_rows(full ? opponent : owner, row, 0);
}

void column_swap(SpellSlot& entry) {
  if (entry.age % 120 != 1) return;
  Player& owner = effect_owner(entry);
  // The columns come from queue slots 10 and 9, so they follow the deal. Equal or out-of-field
  // columns skip this cycle.
  const int32_t a = owner.queue[kSwapQueueSlotA].spawn_column;
  const int32_t b = owner.queue[kSwapQueueSlotB].spawn_column;
  if (a == b || !in_field(a, 0) || !in_field(b, 0)) return;
  for (int32_t r = 0; r < kFieldRows; ++r) {
    Card moving{};
    copy_card(owner.field[a][r], moving);
    copy_card(owner.field[b][r], owner.field[a][r]);
    copy_card(moving, owner.field[b][r]);
    // copy_card is followed by resetting the column fields, so each card carries the column it now
    // stands in.
    owner.field[a][r].column = a;
    owner.field[b][r].column = b;
  }
}

void quick_spell(SpellSlot& entry) {
  if (entry.age < 1) return;
  Player& owner = effect_owner(entry);
  if (entry.age == 1) {
    // The gauge level names the top row; no more rows than the field has.
    const int32_t level = std::clamp(owner.gauge_level, 0, kTopRow);
    clear_hand_rows(owner, level, level);
  }
  // These resets repeat on every frame the effect runs, so the gauge cannot fill while it lasts.
  owner.gauge_level = 0;
  owner.gauge_points = 0;
  owner.affordable_slots = 0;
  owner.level_label_timer = 0;
  owner.charge_level = 0;
  owner.spell_slots[0].charge = 0;
}

}  // namespace

bool step_field_spell(SpellSlot& entry) {
  const Player& owner = effect_owner(entry);
  const bool full = full_edition(owner);
  // The base edition numbers its quick spell where the full edition has a
  // queue spell, and has no kinds past it.
  if (!full) {
    // The base edition's quick-spell number is taken before the switch, where the full edition has
    // a different kind under that number.
    if (entry.kind == kBaseQuickSpellKind) {
      quick_spell(entry);
      return true;
    }
    // Returning false lets later groups in the chain still see the entry.
    if (entry.kind > kBaseQuickSpellKind) return false;
  }
  switch (entry.kind) {
    case 0:
      cross_blast(entry);
      return true;
    // Kinds 2 and 79, and likewise 47 and 74, share one action and differ only in period.
    case 2:
      split_field(entry, kSplitPeriod);
      return true;
    case 79:
      split_field(entry, kBossSplitPeriod);
      return true;
    case 6:
      garbage_sweep(entry);
      return true;
    case 12:
      field_beam(entry);
      return true;
    case 14:
      column_beams(entry);
      return true;
    case 16:
      instant_landing(entry);
      return true;
    case 23:
      band_swap(entry);
      return true;
    case 27:
      freeze(entry);
      return true;
    case 28:
      total_freeze(entry);
      return true;
    case 31:
      garbage_to_run(entry);
      return true;
    case 33:
      suit_explosion(entry);
      return true;
    case 39:
      blocker_rows(entry);
      return true;
    case 43:
      column_roulette(entry);
      return true;
    case 46:
      pairs_to_garbage(entry);
      return true;
    case 47:
      bombardment(entry, kBombardPeriod);
      return true;
    case 74:
      bombardment(entry, kBossBombardPeriod);
      return true;
    case 51:
      random_blast(entry);
      return true;
    case 52:
      field_blast(entry);
      return true;
    case 63:
      row_scan(entry);
      return true;
    case 77:
      column_swap(entry);
      return true;
    case kQuickSpellKind:
      quick_spell(entry);
      return true;
    default:
      return false;
  }
}
