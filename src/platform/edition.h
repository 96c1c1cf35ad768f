// The two editions are one program built around a value: the entry point picks
// one of these and everything edition-dependent reads it.
#pragma once

#include <cstdint>

enum class EditionId { Full, Base };

// Logical scenes; their numbers differ between the editions (see scene_number).
enum class Scene : int32_t {
  Logo = 0,
  Title = 1,
  CharacterSelect = 2,
  MatchIntro = 3,
  Match = 4,
  StoryDialogue = 5,
  MatchResult = 6,
  Pause = 7,
  Options = 8,
  KeyConfig = 9,
  DifficultySelect = 10,
  ExtraSelect = 11,
  Ranking = 12,
  ReplayMenu = 13,
  Loader = 14,
};

struct Edition {
  EditionId id;
  const char* name;             // "full" or "base"
  int32_t character_count;      // 13 or 10
  int32_t scene_count;          // filled entries of the scene table
  int32_t scene_table_size;     // 32 or 16
  int32_t unlock_order_length;  // 13 or 10
  int32_t max_unlocked_count;   // upper bound of unlocked_count
  int32_t replay_stamp;         // version stamp of replay files
  bool has_extra;               // Extra mode and its difficulties

  constexpr bool full() const { return id == EditionId::Full; }
};

inline constexpr Edition kFullEdition{EditionId::Full, "full", 13, 15, 32, 13, 13, 300, true};
inline constexpr Edition kBaseEdition{EditionId::Base, "base", 10, 14, 16, 10, 10, 202, false};

// The base edition has no Extra select, so the scenes after it move down one.
// Returns -1 for a scene the edition does not have.
constexpr int32_t scene_number(const Edition& edition, Scene scene) {
  const auto n = static_cast<int32_t>(scene);
  if (edition.has_extra || n < static_cast<int32_t>(Scene::ExtraSelect)) return n;
  if (scene == Scene::ExtraSelect) return -1;
  return n - 1;
}

// Inverse of scene_number; -1 for a number outside the edition's table.
constexpr int32_t logical_scene(const Edition& edition, int32_t number) {
  if (number < 0 || number >= edition.scene_count) return -1;
  if (edition.has_extra || number < static_cast<int32_t>(Scene::ExtraSelect)) return number;
  return number + 1;
}
