/*
 * Builds and frees the battle's heap records and picks the mode whose rules apply.
 * construct_battle_records allocates the deck, players and effect pool, then links each player to
 * the context and to the other three. destroy_battle_records undoes that work. rules_mode lets a
 * replay's recorded mode win over the live mode.
 */
#include "battle/battle_context.h"

#include "battle/card.h"
#include "battle/player.h"
#include "battle/visual_effect.h"

void construct_battle_records(BattleContext& game) {
  game.deck = new Card[kDeckSize];
  for (int32_t i = 0; i < kDeckSize; ++i) construct_card(game.deck[i]);
  game.players = new Player[kPlayerCount];
  for (int32_t i = 0; i < kPlayerCount; ++i) construct_player(game.players[i]);
  game.effects = new VisualEffect[kVisualEffectPool];
  for (int32_t i = 0; i < kVisualEffectPool; ++i) construct_visual_effect(game.effects[i], game);

  // Each player's others list holds the remaining players in index order, skipping itself; for
  // player 2 it is players 0, 1 and 3.
  for (int32_t k = 0; k < kPlayerCount; ++k) {
    Player& p = game.players[k];
    p.game = &game;
    p.side = k;
    p.input_source = k;
    p.handicap = kDefaultHandicap;
    p.pad_default = true;
    set_default_bindings(p, k);
    int32_t n = 0;
    for (int32_t j = 0; j < kPlayerCount; ++j)
      if (j != k) p.others[n++] = &game.players[j];
  }
}

void destroy_battle_records(BattleContext& game) {
  delete[] game.deck;
  game.deck = nullptr;
  delete[] game.effects;
  game.effects = nullptr;
  // Each player gets destroy_player before the array is freed; the null test skips this when the
  // players were never built or are already gone.
  if (game.players != nullptr) {
    for (int32_t i = 0; i < kPlayerCount; ++i) destroy_player(game.players[i]);
  }
  delete[] game.players;
  game.players = nullptr;
}

int32_t rules_mode(const BattleContext& game) {
  // A replay recorded in arcade (1) while mode is 4 follows arcade rules; with recorded_mode -1 it
  // follows mode.
  if (game.replay_playback && game.recorded_mode != kModeNotRecorded) return game.recorded_mode;
  return game.mode;
}
