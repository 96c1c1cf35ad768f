// Spells that change only what a player sees: the shown suit and number of
// cards. The rule fields stay, so every hand still scores as it lies.
#include "battle/card.h"
#include "battle/deck.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"

namespace {

// The flickers show their cards for the first third of every two seconds.
constexpr int32_t kFlickerPeriod = 120;
constexpr int32_t kFlickerShown = 40;
constexpr int32_t kHiddenNumber = 16;  // a number face with no value on it
constexpr int32_t kLookAlikeNumber = 15;

void show(Card& card, int32_t suit, int32_t number) {
  card.shown_suit = suit;
  card.shown_number = number;
}

bool flicker_shows(const SpellSlot& entry) { return entry.age % kFlickerPeriod < kFlickerShown; }

void flicker_field(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  const bool shows = flicker_shows(entry);
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    for (int32_t r = 0; r < kFieldRows; ++r) {
      Card& card = owner.field[c][r];
      if (!shows) {
        show(card, kSuitEmpty, 0);
      } else if (is_occupied(card)) {
        show(card, kSuitDisguised, kLookAlikeNumber);
      }
    }
  }
}

void hide_numbers(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = 0; r < kFieldRows; ++r) owner.field[c][r].shown_number = kHiddenNumber;
  for (int32_t i = 0; i < owner.falling_count; ++i) owner.falling[i].shown_number = kHiddenNumber;
  for (int32_t i = 0; i < owner.falling2_count; ++i) owner.falling2[i].shown_number = kHiddenNumber;
  for (int32_t j = 0; j < kQueueSlots; ++j) owner.queue[j].shown_number = kHiddenNumber;
}

}  // namespace

void flicker_falling_cards(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  const bool shows = flicker_shows(entry);
  for (int32_t i = 0; i < owner.falling_count; ++i) {
    if (shows) {
      show(owner.falling[i], kSuitDisguised, kLookAlikeNumber);
    } else {
      show(owner.falling[i], kSuitEmpty, 0);
    }
  }
  if (shows) restore_field(owner);
}

// Each falling card takes the face of the next deck card once, however long
// it falls; a landed card shows its own face again.
void give_false_faces(Player& owner) {
  for (int32_t i = 0; i < owner.falling_count; ++i) {
    Card& card = owner.falling[i];
    if (card.false_face) continue;
    Card face{};
    read_deck_card(owner, face);
    show(card, face.shown_suit, face.shown_number);
    card.false_face = true;
  }
  restore_field(owner);
}


bool step_disguise_spell(SpellSlot& entry) {
  const Player& owner = effect_owner(entry);
  // The base edition has no kinds past its quick spell.
  if (!full_edition(owner) && entry.kind >= kBaseQuickSpellKind) return false;
  switch (entry.kind) {
    case 22:
      flicker_field(entry);
      return true;
    case 24:
      flicker_falling_cards(entry);
      return true;
    case 35:
    case 70:
      hide_numbers(entry);
      return true;
    case 41:
      give_false_faces(effect_owner(entry));
      return true;
    default:
      return false;
  }
}
