#include "shell/character_pictures.h"

#include <cstdio>

#include "platform/platform.h"
#include "shell/asset_list.h"
#include "shell/game_state.h"

namespace {

constexpr int32_t kCharacterCount = 13;

constexpr const char* kAssetName[kCharacterCount] = {
    "Hollin", "Bexa", "Lunde", "Pesk", "Tovi", "Wembra", "Orrel",
    "Dwyla",  "Frell", "Gorrin", "Zenth", "Quessa", "Cadrel",
};

constexpr int32_t kSpellFamily[kCharacterCount] = {0, 1, 2, 3, 6, 4, 8, 9, 5, 7, 12, 11, 10};

// Ids from 10 on came later and keep their files in their own folder.
constexpr int32_t kFirstLaterCharacter = 10;

// A run of pictures: count files numbered from first_number (path holds the
// number's printf conversion) into consecutive indexes; count 0 marks a
// single file whose path is used as written.
struct PictureRun {
  int32_t slot;  // full-edition slot
  int32_t index;
  const char* path;
  int32_t count = 0;
  int32_t first_number = 0;
};

struct CharacterSet {
  int32_t character;
  PictureRun run;
};

// Expression portraits and animation sets, per character.
constexpr CharacterSet kCharacterPictures[] = {
    {0, {kPicPortraits, 1, "Data/HollinSurprise.png"}},
    {0, {kPicPortraits, 2, "Data/HollinSmile.png"}},
    {0, {kPicPortraits, 3, "Data/HollinSurprise.png"}},
    {0, {kPicPortraits, 4, "Data/HollinCry.png"}},
    {0, {kPicPortraits, 5, "Data/HollinAngry.png"}},
    {0, {kPicPortraits, 6, "Data/HollinSenyo.png"}},
    {0, {kPicPortraits, 7, "Data/Hollinlose.png"}},
    {0, {kPicPortraits + 6, 6, "Data/OrrelStand1.png"}},
    {0, {kPicPortraits + 6, 7, "Data/OrrelSmile1.png"}},
    {0, {kPicHollinAnimation, 0, "Data/hollinanime%d.png", 8, 1}},

    {1, {kPicPortraits + 1, 1, "Data/BexaDenger.png"}},
    {1, {kPicPortraits + 1, 4, "Data/Bexalose.png"}},
    {1, {kPicPortraits + 1, 5, "Data/BexaAngry.png"}},
    {1, {kPicBexaAnimation, 0, "Data/bexaanime%d.png", 8, 1}},
    {1, {kPicBexaAnimation, 8, "Data/Onmyou_9.png"}},
    {1, {kPicBexaAnimation, 9, "Data/Onmyou_10.png"}},

    {2, {kPicPortraits + 2, 1, "Data/LundeSurprise.png"}},
    {2, {kPicPortraits + 2, 2, "Data/LundeSmile.png"}},
    {2, {kPicPortraits + 2, 3, "Data/LundeSurprise.png"}},
    {2, {kPicPortraits + 2, 4, "Data/Lundelose.png"}},
    {2, {kPicLundeAnimation, 0, "Data/Lunde_%03d.png", 5, 0}},
    {2, {kPicLundeAnimation, 5, "Data/Final%d.png", 8, 1}},

    {3, {kPicPortraits + 3, 1, "Data/PeskDenger.png"}},
    {3, {kPicPortraits + 3, 2, "Data/PeskSmile.png"}},
    {3, {kPicPortraits + 3, 3, "Data/PeskSurprise.png"}},
    {3, {kPicPortraits + 3, 4, "Data/Pesklose.png"}},
    {3, {kPicPeskAnimation, 0, "Data/Pesk_%03d.png", 14, 0}},

    {4, {kPicPortraits + 4, 1, "Data/ToviDenger.png"}},
    {4, {kPicPortraits + 4, 3, "Data/ToviSurprise.png"}},
    {4, {kPicPortraits + 4, 4, "Data/Tovilose.png"}},
    {4, {kPicPortraits + 4, 5, "Data/ToviAngry.png"}},

    {5, {kPicPortraits + 5, 1, "Data/WembraDenger.png"}},
    {5, {kPicPortraits + 5, 3, "Data/WembraSurprise.png"}},
    {5, {kPicPortraits + 5, 4, "Data/Wembralose.png"}},
    {5, {kPicWembraAnimation, 0, "Data/Wembra_%03d.png", 11, 0}},
    {5, {kPicWembraAnimation, 11, "Data/CanonBullet.png"}},
    {5, {kPicWembraAnimation, 12, "Data/MinasokoBall.png"}},

    {6, {kPicPortraits + 6, 1, "Data/OrrelSurprise.png"}},
    {6, {kPicPortraits + 6, 2, "Data/orrelSmile2.png"}},
    {6, {kPicPortraits + 6, 3, "Data/OrrelSurprise.png"}},
    {6, {kPicPortraits + 6, 5, "Data/OrrelAngry.png"}},

    {7, {kPicPortraits + 7, 1, "Data/DwylaSurprise.png"}},
    {7, {kPicPortraits + 7, 2, "Data/DwylaSmile.png"}},
    {7, {kPicPortraits + 7, 3, "Data/DwylaSurprise.png"}},
    {7, {kPicPortraits + 7, 6, "Data/DwylaHanme.png"}},
    {7, {kPicPortraits + 7, 7, "Data/DwylaAse.png"}},

    {8, {kPicPortraits + 8, 1, "Data/FrellDenger.png"}},
    {8, {kPicPortraits + 8, 2, "Data/FrellSmile.png"}},
    {8, {kPicPortraits + 8, 3, "Data/FrellSurprise.png"}},
    {8, {kPicPortraits + 8, 4, "Data/Frelllose.png"}},
    {8, {kPicPortraits + 8, 5, "Data/FrellDenger.png"}},

    {9, {kPicPortraits + 9, 1, "Data/GorrinSurprise.png"}},
    {9, {kPicPortraits + 9, 3, "Data/GorrinSurprise.png"}},
    {9, {kPicPortraits + 9, 4, "Data/Gorrinlose.png"}},

    {10, {kPicPortraits + 10, 1, "Data3/ZenthDenger.png"}},
    {11, {kPicPortraits + 11, 1, "Data3/QuessaDenger.png"}},
    {12, {kPicPortraits + 12, 1, "Data3/CadrelDenger.png"}},
};

// The character's own single pictures, one per slot at [character].
struct OwnPicture {
  int32_t slot;
  const char* suffix;
};
constexpr OwnPicture kOwnPictures[] = {
    {kPicFieldArt, "_Field.png"},
    {kPicFace, "_Face.png"},
    {kPicGaugeArt, "_GSCA.png"},
    {kPicSpellStand, "_SDodai.png"},
};

struct OwnSheet {
  int32_t slot;
  const char* suffix;
};
constexpr OwnSheet kOwnSheets[] = {
    {kPicSpellNamesLeft, "_SName.png"},
    {kPicSpellNamesRight, "_SNameR.png"},
};
constexpr int32_t kSheetCells = 5;
constexpr int32_t kSheetCellW = 550;
constexpr int32_t kSheetCellH = 40;

bool has_character(const GameState& game, int32_t character) {
  return character >= 0 && character < kCharacterCount && character < game.edition.character_count;
}

void own_path(char* out, size_t size, int32_t character, const char* suffix) {
  const char* folder = character >= kFirstLaterCharacter ? "Data3" : "Data";
  std::snprintf(out, size, "%s/%s%s", folder, kAssetName[character], suffix);
}

// Calls f(slot, index, path) for every picture of the runs of `character`,
// with slots in the edition's numbering.
template <typename F>
void for_each_run_picture(const GameState& game, int32_t character, F&& f) {
  for (const CharacterSet& set : kCharacterPictures) {
    if (set.character != character) continue;
    const PictureRun& run = set.run;
    const int32_t slot = image_slot(game.edition, run.slot);
    if (run.count == 0) {
      f(slot, run.index, run.path);
      continue;
    }
    for (int32_t i = 0; i < run.count; ++i) {
      char path[64];
      std::snprintf(path, sizeof path, run.path, run.first_number + i);
      f(slot, run.index + i, path);
    }
  }
}

// Calls f(path) for every file load_character_images reads for `character`.
template <typename F>
void for_each_character_file(const GameState& game, int32_t character, F&& f) {
  for_each_run_picture(game, character, [&f](int32_t, int32_t, const char* path) { f(path); });
  char path[64];
  for (const OwnPicture& own : kOwnPictures) {
    own_path(path, sizeof path, character, own.suffix);
    f(path);
  }
  for (const OwnSheet& sheet : kOwnSheets) {
    own_path(path, sizeof path, character, sheet.suffix);
    f(path);
  }
}

void draw_loading_picture(const GameState& game) {
  DrawImage(560, 430, picture(game, kPicLoading, 1), 1);
  DrawImage(580, 520, picture(game, kPicLoading, 0), 1);
  PresentFrame();
  ClearDrawTarget();
}

}  // namespace

int32_t character_spell_family(int32_t character) {
  if (character < 0 || character >= kCharacterCount) return -1;
  return kSpellFamily[character];
}

namespace {
// The character each side's pictures were last asked for ahead of a load,
// -1 when none are waiting: the platform's workers are process-wide, and so is
// this note of what was asked of them.
int32_t g_prefetched[2] = {-1, -1};
}  // namespace

void prefetch_character_images(const GameState& game, int32_t player, int32_t character) {
  if (player < 0 || player > 1) return;
  const int32_t earlier = g_prefetched[player];
  if (earlier >= 0 && earlier != character && earlier != g_prefetched[1 - player])
    for_each_character_file(game, earlier, [](const char* path) { ForgetPrefetchedImage(path); });
  g_prefetched[player] = has_character(game, character) ? character : -1;
  // Asked again every time: a platform restart drops what was asked before,
  // and a file already asked for or loaded costs no more than a look.
  if (g_prefetched[player] >= 0)
    for_each_character_file(game, character, [](const char* path) { PrefetchImageFile(path); });
}

void load_character_images(GameState& game, int32_t player, int32_t character) {
  ClearDrawTarget();
  draw_loading_picture(game);
  if (!has_character(game, character)) return;

  // Every file is asked for first (unless it was asked for ahead), so the
  // platform's workers decode them side by side while the loads below take
  // them in order.
  prefetch_character_images(game, player, character);
  if (player >= 0 && player <= 1) g_prefetched[player] = -1;
  char path[64];
  for_each_run_picture(game, character, [&game](int32_t slot, int32_t index, const char* path) {
    load_image_entry(game, slot, index, path);
  });
  for (const OwnPicture& own : kOwnPictures) {
    own_path(path, sizeof path, character, own.suffix);
    load_image_entry(game, image_slot(game.edition, own.slot), character, path);
  }
  const int32_t family_index = kSheetCells * character_spell_family(character);
  for (const OwnSheet& sheet : kOwnSheets) {
    own_path(path, sizeof path, character, sheet.suffix);
    load_image_grid_entries(game, image_slot(game.edition, sheet.slot), family_index, path, kSheetCells,
                            1, kSheetCells, kSheetCellW, kSheetCellH);
  }
}

void unload_character_images(GameState& game, int32_t /*player*/, int32_t character) {
  draw_loading_picture(game);
  if (!has_character(game, character)) return;

  for_each_run_picture(game, character, [&game](int32_t slot, int32_t index, const char*) {
    free_image_entry(game, slot, index);
  });
  for (const OwnPicture& own : kOwnPictures)
    free_image_entry(game, image_slot(game.edition, own.slot), character);
  const int32_t family_index = kSheetCells * character_spell_family(character);
  for (const OwnSheet& sheet : kOwnSheets)
    for (int32_t i = 0; i < kSheetCells; ++i)
      free_image_entry(game, image_slot(game.edition, sheet.slot), family_index + i);
}
