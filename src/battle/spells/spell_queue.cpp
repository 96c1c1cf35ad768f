// Spell effects on a player's next queue: wild cards pushed in, the head
// snatched or stolen, queued cards spoilt, recoloured or sorted, a straight
// flush planted, and the field's top cards fed back into the queue.
#include "battle/card.h"
#include "battle/deck.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kSnatchEvery = 12;
constexpr int32_t kQueueSpellEvery = 60;
// Kinds that spoil or rewrite the queue reach slots 1..9 only.
constexpr int32_t kLastRewrittenSlot = 9;
constexpr int32_t kSpoiltVariant = 13;
constexpr int32_t kBaseSpoiltVariant = 10;
constexpr int32_t kRecolourSuit = 4;
// A field card fed back to the queue starts in the middle column, one slot
// below the head.
constexpr int32_t kFedCardColumn = 2;
constexpr int32_t kFedCardQueueY = kQueueSlotPixels;
constexpr int32_t kPlantEvery = 1800;
constexpr int32_t kPlantedCards = 5;
constexpr int32_t kPairBreakVariant = 12;

void make_wild_card(Card& card) {
  card.shown_suit = kSuitWild;
  card.suit = kSuitWild;
  card.shown_number = kNumberGarbage;
  card.number = kNumberGarbage;
}

void push_wild_cards(SpellSlot& entry) {
  if (entry.stacks <= 0) return;
  Player& owner = effect_owner(entry);
  open_queue_head(owner);
  make_wild_card(owner.queue[kQueueHead]);
  entry.stacks -= 1;
}

// The snatch flies from the caster's controlled card (the player numbered by
// its variant) to the owner's queue head and takes the head when it arrives.
void start_snatch(const SpellSlot& entry) {
  if (entry.age % kSnatchEvery != 1) return;
  const Player& owner = effect_owner(entry);
  VisualEffect& snatch = alloc_visual_effect(*owner.game);
  reset_visual_effect(snatch);
  snatch.variant = entry.scratch_x;
  init_visual_effect(kEffectQueueSnatch, owner.side, snatch, entry.scratch_x, entry.scratch_y);
}

void spoil_queue(const SpellSlot& entry) {
  if (entry.age % kQueueSpellEvery != 1) return;
  Player& owner = effect_owner(entry);
  const int32_t variant = full_edition(owner) ? kSpoiltVariant : kBaseSpoiltVariant;
  for (int32_t j = kQueueHead; j <= kLastRewrittenSlot; ++j) make_garbage_card(owner.queue[j], variant);
}

void hide_queue(const SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  owner.queue_hidden = true;
  if (entry.age != 1) return;
  for (int32_t k = 0; k < kQueueSlots; ++k) advance_queue(owner);
}

// The owner's head goes to the front of the opponent's queue.
void steal_queue_head(SpellSlot& entry) {
  if (entry.stacks <= 0) return;
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  open_queue_head(opponent);
  copy_card(owner.queue[kQueueHead], opponent.queue[kQueueHead]);
  advance_queue(owner);
  entry.stacks -= 1;
}

// The numbers still come from the owner's deck, so the queue loses its suits
// but keeps the deal.
void recolour_queue(const SpellSlot& entry) {
  if (entry.age % kQueueSpellEvery != 1) return;
  Player& owner = effect_owner(entry);
  for (int32_t j = kQueueHead; j <= kLastRewrittenSlot; ++j) {
    Card& slot = owner.queue[j];
    slot.shown_suit = kRecolourSuit;
    slot.suit = kRecolourSuit;
    const int32_t number = deck_card_at_position(owner).shown_number;
    slot.shown_number = number;
    slot.number = number;
    owner.deck_pos += 1;
    if (owner.deck_pos >= kDeckReadWrap) owner.deck_pos = 0;
  }
}

int32_t topmost_occupied_row(const Player& player, int32_t column) {
  for (int32_t r = kFieldRows - 1; r >= 0; --r) {
    if (is_occupied(player.field[column][r])) return r;
  }
  return -1;
}

void feed_field_tops_to_queue(const SpellSlot& entry) {
  if (entry.age % kQueueSpellEvery != 1) return;
  Player& owner = effect_owner(entry);
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    const int32_t row = topmost_occupied_row(owner, c);
    if (row < 0) continue;
    Card& top = owner.field[c][row];
    open_queue_head(owner);
    Card& head = owner.queue[kQueueHead];
    construct_card(head);
    copy_card(top, head);
    head.state = kCardInQueue;
    head.spawn_column = kFedCardColumn;
    head.queue_y = kFedCardQueueY;
    clear_card(top);
  }
}

// A stable sort, so cards of equal numbers keep their order.
void sort_queue(const SpellSlot& entry) {
  if (entry.age % kQueueSpellEvery != 1) return;
  Player& owner = effect_owner(entry);
  for (int32_t n = kQueueLast; n >= kQueueHead + 1; --n) {
    for (int32_t j = kQueueHead; j <= n - 1; ++j) {
      if (owner.queue[j].number <= owner.queue[j + 1].number) continue;
      Card swap{};
      copy_card(owner.queue[j], swap);
      copy_card(owner.queue[j + 1], owner.queue[j]);
      copy_card(swap, owner.queue[j + 1]);
    }
  }
}

int32_t draw_unchosen_slot(const int32_t* chosen, int32_t count) {
  for (;;) {
    const int32_t slot = RandomUpTo(10) + 1;
    bool taken = false;
    for (int32_t k = 0; k < count; ++k) taken = taken || chosen[k] == slot;
    if (!taken) return slot;
  }
}

// The gauge stays empty while the straight flush waits in the queue.
void plant_straight_flush(const SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age % kPlantEvery == 1) {
    int32_t chosen[kPlantedCards] = {};
    for (int32_t k = 0; k < kPlantedCards; ++k) chosen[k] = draw_unchosen_slot(chosen, k);
    const int32_t suit = RandomUpTo(3) + 1;
    const int32_t start = RandomUpTo(12);
    for (int32_t k = 0; k < kPlantedCards; ++k) {
      Card& slot = owner.queue[chosen[k]];
      const int32_t number = (start + k) % kNumberKing + 1;
      slot.number = number;
      slot.shown_number = number;
      slot.suit = suit;
      slot.shown_suit = suit;
    }
  }
  owner.gauge_level = 0;
  owner.gauge_points = 0;
  owner.affordable_slots = 0;
  owner.level_label_timer = 0;
  owner.charge_level = 0;
  if (owner.spell_slots != nullptr) owner.spell_slots[0].charge = 0;
}

// A pair at the head of the queue is spoilt before it can be played. Only
// garbage, wild and vanishing cards (numbers above the king) never pair; two
// blank slots (number 0) do.
void break_head_pair(const SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  Card& first = owner.queue[kQueueHead];
  Card& second = owner.queue[kQueueHead + 1];
  if (first.number != second.number || first.number > kNumberKing) return;
  make_garbage_card(first, kPairBreakVariant);
  make_garbage_card(second, kPairBreakVariant);
}

}  // namespace

bool step_queue_spell(SpellSlot& entry) {
  const Player& owner = effect_owner(entry);
  // The base edition ends its kinds at 49; its kind 50 is the quick spell.
  if (!full_edition(owner) && entry.kind >= kBaseQuickSpellKind) return false;
  switch (entry.kind) {
    case 1:
      push_wild_cards(entry);
      return true;
    case 5:
    case 72:
      start_snatch(entry);
      return true;
    case 11:
      spoil_queue(entry);
      return true;
    case 17:
      hide_queue(entry);
      return true;
    case 20:
      steal_queue_head(entry);
      return true;
    case 30:
      recolour_queue(entry);
      return true;
    case 45:
      feed_field_tops_to_queue(entry);
      return true;
    case 50:
      sort_queue(entry);
      return true;
    case 53:
      plant_straight_flush(entry);
      return true;
    case 54:
      break_head_pair(entry);
      return true;
    default:
      return false;
  }
}
