// The names of the pictures and sounds: image-table slots and sound-effect
// handles, as the loader's table fills them and every drawing and playing
// routine reads them; and the look-ups that work in both editions.
#pragma once

#include <cstdint>

#include "platform/edition.h"

struct BattleContext;

// Size of the image table: slots of picture handles by index.
constexpr int32_t kImageSlots = 512;
constexpr int32_t kImageIndexes = 128;

// Image-table slots in the full edition's numbering (image_slot maps them to
// the base edition's tighter table). A slot holds one picture at index 0, a
// family of pictures at fixed indexes, or the cells of a cut picture.
enum PictureSlot : int32_t {
  kPicFrame = 0,
  kPicQueueFrame = 1,
  kPicDot = 2,
  kPicChargeBarFrame = 3,
  kPicGaugeMirrorLeft = 4,
  kPicGaugeMirrorRight = 5,
  kPicGaugeLevel0 = 6,  // + gauge level 0..10
  kPicBigDigit0 = 17,   // + digit
  kPicSuitCards = 27,   // + suit - 1, suits 1..4
  kPicWildCard = 31,    // 31..35 by suit 6..10; 32 (the vanishing card) holds nothing
  kPicMarkedCard = 33,
  kPicBlockerCard = 34,
  kPicDisguisedCard = 35,
  kPicGarbageCards = 36,  // + variant (the joker of a CharacterId) 0..12
  kPicStar = 49,
  kPicCardNumbers = 50,  // [number - 1]
  kPicSmallGlyphs = 51,
  kPicGlow = 53,
  kPicTileOverlay = 54,
  kPicStageBackgrounds = 55,  // [bg_image]
  kPicWhiteBack = 56,
  kPicBlackBack = 57,
  kPicBrandLogo = 58,
  kPicGameTitle = 59,
  kPicTitleMenu = 60,
  kPicExplosion = 61,
  kPicMagicEnergy = 63,  // 63..69, seven colours
  kPicSpark = 70,
  kPicHandNames = 71,       // [HandId], [17] the chain label
  kPicCounterDigits = 72,   // two rows of ten digits
  kPicSpellCostBadges = 73,  // [cost]
  kPicSpellIcons = 74,       // [SpellKind]
  kPicSpellNames = 75,       // [SpellKind]
  kPicSpellLabels = 76,
  kPicSpellExplanations = 77,  // [SpellKind]
  kPicPortraits = 78,          // + CharacterId, [expression]
  kPicIntroSheet = 106,        // Ready, the two Rakka halves, the Caution strip, Rakka
  kPicGo = 107,
  kPicWin = 108,
  kPicLose = 109,
  kPicSystemMenu = 110,
  kPicSystemMenu2 = 111,
  kPicHandicapTitle = 112,
  kPicChargeLabels = 113,
  kPicNamePlates = 114,
  kPicSelectGrid = 115,  // [CharacterId], [13] the random square
  kPicPlayerIcons = 116,
  kPicHandicapExplanations = 117,
  kPicHandicaps = 118,
  kPicControls = 119,
  kPicBeams = 120,
  kPicHoming = 121,
  kPicBlast = 122,
  kPicFrost = 123,
  kPicFrog = 124,
  kPicTextWindow = 125,
  kPicOptionsMenu = 126,
  kPicVolumes = 127,
  kPicKeyConfigMenu = 128,
  kPicOptionsHelp = 129,
  kPicGlyphs = 130,  // the name-entry glyph sheet
  kPicTitleHelp = 131,
  kPicDifficulty = 132,       // [Difficulty]
  kPicDifficultySmall = 133,  // [Difficulty]
  kPicChargeTitle = 134,
  kPicChargeType = 135,
  kPicChargeExplanation = 136,
  kPicStageBanners = 137,  // [stage - 1]
  kPicStageTitles = 138,   // [stage - 1]
  kPicEnding = 139,        // loaded and freed by the ending roll
  kPicDemoCaption = 140,
  kPicLifeIcon = 141,
  kPicLeaves = 142,
  kPicBonusLabels = 143,
  kPicBonusDigits = 144,
  kPicThrown = 146,
  kPicLoading = 147,  // [0] the caption, [1] the picture of a character load
  kPicLoadingAnimation = 148,
  // 149..154 and 158..162 hold the pictures of the characters in play.
  kPicFieldArt = 149,
  kPicFace = 150,
  kPicGaugeArt = 151,
  kPicSpellStand = 152,
  kPicSpellNamesLeft = 153,
  kPicSpellNamesRight = 154,
  kPicEpilogueBack = 155,
  kPicEpilogueArt = 156,
  kPicEpilogueFrame = 157,
  kPicLundeAnimation = 158,
  kPicHollinAnimation = 159,
  kPicPeskAnimation = 160,
  kPicBexaAnimation = 161,
  kPicWembraAnimation = 162,
  kPicLimitLine = 163,
  kPicBossDisplay = 164,
};

// Sound-effect handles, by the file each holds.
enum SoundEffect : int32_t {
  kSoundMove = 0,          // a cursor or spawn-column move
  kSoundSwitch = 1,        // control handed on; the menus' spell list and ranking browse
  kSoundLand = 2,
  kSoundBurst = 3,         // card bursts and gunfire
  kSoundOrbArrives = 4,
  kSoundSparkArrives = 5,
  kSoundBack = 6,
  kSoundChoose = 7,        // also a thrown sprite's bounce
  kSoundWarning = 8,       // the match intro's warning
  kSoundDanger = 9,        // a column reached 10 cards
  kSoundCharged = 10,
  kSoundLevelUp = 11,
  kSoundCharge = 12,
  kSoundSpell = 13,
  kSoundDead = 14,         // also the options' volume sample
  kSoundExtend = 15,
  kSoundBomm = 16,
  kSoundFall = 17,
  kSoundBush = 18,
  kSoundStomach = 19,
  kSoundBeam = 20,         // looped by the field beam and the spark stream
  kSoundBommEcho = 21,     // a second handle of the same file, for the message sequence
};
constexpr int32_t kSoundEffectCount = 22;

// Pictures are named by their full-edition slot everywhere in the game; the
// base edition lacks the three extra characters and the Extra pictures, so its
// table is packed tighter. -1 for a slot the edition does not have.
int32_t image_slot(const Edition& edition, int32_t full_slot);

// Picture handle of a full-edition (slot, index) in this edition's table; 0
// (draws nothing) for a slot the edition lacks or an index outside the table.
int32_t picture(const BattleContext& game, int32_t full_slot, int32_t index);

// Number of pictures recorded for a slot of the edition's table, never below
// 1: slots that hold no picture (or whose count the loader does not record)
// must not end up as a divisor or modulus of 0.
int32_t image_count_or_one(const BattleContext& game, int32_t slot);

// Plays a sound effect once in the background, restarting it.
void play_sound(const BattleContext& game, int32_t sound);
