/*
 * Turns one constant table of asset rows into each edition's loading list, and writes picture
 * handles into game.images. Rows are built by the small constexpr constructors img, grid, se and
 * music, adjusted by the copy-and-return modifiers (counted, then, looping_from, in_unlock_order),
 * and tagged by both, full or base with the editions that load them. build_list keeps the rows
 * whose tag matches one edition and maps image slots into that edition's numbering.
 * loader_asset_list builds both lists once and hands out references, and loader_step_count is
 * derived from them. The entry writers check slot and index, free whatever handle an entry still
 * holds before storing a new one, and mark failed loads with -1.
 */
#include "shell/asset_list.h"

#include <algorithm>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/music.h"

namespace {

// Which editions load a row of the list.
enum EditionMask : uint8_t { kFullOnly = 1, kBaseOnly = 2, kBoth = 3 };

// One table row: the editions that load the entry, plus the entry itself as the full edition would
// load it.
struct AssetRow {
  // An EditionMask value. build_list tests it against a single edition's bit, so kBoth (both bits
  // set) passes for either edition.
  uint8_t editions;
  AssetEntry entry;  // slot in the full edition's numbering
};

// Builds a single-picture entry. The fields not listed here (count 1, across 1, down 1, cell size
// 0, no image_count, no follow-up) keep AssetEntry's default member initializers.
constexpr AssetEntry img(int32_t step, const char* path, int32_t slot, int32_t index = 0) {
  // Aggregate initialisation in member order: step, path, kind, slot, index.
  AssetEntry e{step, path, AssetKind::Image, slot, index};
  return e;
}

// Builds an entry that cuts one sheet into count cells of cell_w x cell_h, laid out across columns
// by down rows and stored from (slot, index) onward. For example, kobbel.png gives 8 cells in 4
// columns and 2 rows of 64x128.
constexpr AssetEntry grid(int32_t step, const char* path, int32_t slot, int32_t index, int32_t count,
                          int32_t across, int32_t down, int32_t cell_w, int32_t cell_h) {
  // Every field up to cell_h is set here, so only image_count, loop_start_ms, then and
  // by_unlock_order keep their defaults.
  AssetEntry e{step, path, AssetKind::ImageGrid, slot, index, count, across, down, cell_w, cell_h};
  return e;
}

// Sound effects take no image slot, so slot is -1 and index carries the handle index. build_list
// never passes a non-image slot to image_slot, so the -1 is never remapped.
constexpr AssetEntry se(int32_t step, const char* path, int32_t handle) {
  AssetEntry e{step, path, AssetKind::SoundEffect, -1, handle};
  return e;
}

// Music entries follow the same layout as sound effects: slot -1, and the track number in index.
constexpr AssetEntry music(int32_t step, const char* path, int32_t track) {
  AssetEntry e{step, path, AssetKind::Music, -1, track};
  return e;
}

// The entry also records its slot's picture count (the card and effect
// drawing animate by it).
constexpr AssetEntry counted(AssetEntry e, int32_t count) {
  // Each modifier takes the entry by value and returns the changed copy, so they can wrap any
  // constructor inside a constant expression, as in counted(grid(...), 2).
  e.image_count = count;
  return e;
}

// Sets the follow-up action. In the table, ep.wav (the last music row) gets ApplyVolumes and the
// two late sound effects get OwnSeVolume.
constexpr AssetEntry then(AssetEntry e, AssetFollowUp follow_up) {
  e.then = follow_up;
  return e;
}

// Only music rows use this. LastBattle.ogg is given 8500, so its loop restarts 8.5 seconds in.
constexpr AssetEntry looping_from(AssetEntry e, int32_t ms) {
  e.loop_start_ms = ms;
  return e;
}

// In the table only the full edition's character pictures in kPicSelectGrid indexes 0 to 12 carry
// this flag; Random.png at index 13 loads as listed.
constexpr AssetEntry in_unlock_order(AssetEntry e) {
  e.by_unlock_order = true;
  return e;
}

// Tags an entry for both editions.
constexpr AssetRow both(AssetEntry e) { return {kBoth, e}; }
// Full edition only. Often paired with a base row of the same step and slot that loads a smaller
// sheet.
constexpr AssetRow full(AssetEntry e) { return {kFullOnly, e}; }
// Base edition only. The slot is still written in full-edition numbering and is remapped in
// build_list.
constexpr AssetRow base(AssetEntry e) { return {kBaseOnly, e}; }

// Every file of both editions in loading order. Slots are full-edition slots;
// the base edition's list renumbers them with image_slot.
constexpr AssetRow kAssetRows[] = {
    both(img(0, "Data/NowLoading.png", kPicLoading, 0)),
    both(grid(0, "Data/kobbel.png", kPicLoadingAnimation, 0, 8, 4, 2, 64, 128)),

    both(img(1, "Data/waku.png", kPicFrame)),
    both(img(1, "Data/next.png", kPicQueueFrame)),
    both(img(2, "Data/dot.png", kPicDot)),
    both(img(2, "Data/ChargeBer.png", kPicChargeBarFrame)),
    both(img(3, "Data/MPMirrorLeft.png", kPicGaugeMirrorLeft)),
    both(img(3, "Data/MPMirrorRight.png", kPicGaugeMirrorRight)),
    both(img(4, "Data/MPGageLv0.png", kPicGaugeLevel0)),
    both(img(4, "Data/MPGageLv1.png", kPicGaugeLevel0 + 1)),
    both(img(4, "Data/MPGageLv2.png", kPicGaugeLevel0 + 2)),
    both(img(5, "Data/MPGageLv3.png", kPicGaugeLevel0 + 3)),
    both(img(5, "Data/MPGageLv4.png", kPicGaugeLevel0 + 4)),
    both(img(6, "Data/MPGageLv5.png", kPicGaugeLevel0 + 5)),
    both(img(6, "Data/MPGageLv6.png", kPicGaugeLevel0 + 6)),
    both(img(6, "Data/MPGageLv7.png", kPicGaugeLevel0 + 7)),
    both(img(7, "Data/MPGageLv8.png", kPicGaugeLevel0 + 8)),
    both(img(7, "Data/MPGageLv9.png", kPicGaugeLevel0 + 9)),
    both(img(7, "Data/MPGageLv10.png", kPicGaugeLevel0 + 10)),
    both(img(8, "Data/Num0Tr.png", kPicBigDigit0)),
    both(img(8, "Data/Num1Tr.png", kPicBigDigit0 + 1)),
    both(img(8, "Data/Num2Tr.png", kPicBigDigit0 + 2)),
    both(img(9, "Data/Num3Tr.png", kPicBigDigit0 + 3)),
    both(img(9, "Data/Num4Tr.png", kPicBigDigit0 + 4)),
    both(img(10, "Data/Num5Tr.png", kPicBigDigit0 + 5)),
    both(img(10, "Data/Num6Tr.png", kPicBigDigit0 + 6)),
    both(img(10, "Data/Num7Tr.png", kPicBigDigit0 + 7)),
    both(img(11, "Data/Num8Tr.png", kPicBigDigit0 + 8)),
    both(img(11, "Data/Num9Tr.png", kPicBigDigit0 + 9)),

    both(counted(grid(12, "Data/type1.png", kPicSuitCards, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(12, "Data/type2.png", kPicSuitCards + 1, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(12, "Data/type3.png", kPicSuitCards + 2, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(13, "Data/type4.png", kPicSuitCards + 3, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(13, "Data/type5.png", kPicWildCard, 0, 4, 4, 1, 42, 42), 4)),
    both(counted(grid(13, "Data/type6.png", kPicMarkedCard, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(14, "Data/type7.png", kPicBlockerCard, 0, 1, 1, 1, 42, 42), 1)),
    both(counted(grid(14, "Data/type8.png", kPicDisguisedCard, 0, 4, 4, 1, 42, 42), 4)),
    both(grid(15, "Data/CardNumber.png", kPicCardNumbers, 0, 16, 16, 1, 42, 42)),
    both(grid(16, "Data/sp_number.png", kPicSmallGlyphs, 0, 36, 36, 1, 8, 16)),
    both(counted(grid(17, "Data/BeamExploed.png", kPicExplosion, 0, 16, 8, 2, 64, 64), 16)),
    both(counted(img(18, "Data/MagicEnergyRe.png", kPicMagicEnergy), 1)),
    both(img(18, "Data/MagicEnergyGr.png", kPicMagicEnergy + 1)),
    both(img(18, "Data/MagicEnergyBl.png", kPicMagicEnergy + 2)),
    both(img(19, "Data/MagicEnergyYe.png", kPicMagicEnergy + 3)),
    both(img(19, "Data/MagicEnergyOr.png", kPicMagicEnergy + 4)),
    both(img(19, "Data/MagicEnergyVi.png", kPicMagicEnergy + 5)),
    both(img(19, "Data/MagicEnergyWa.png", kPicMagicEnergy + 6)),
    both(img(20, "Data/attack_line.png", kPicSpark)),
    both(img(20, "Data/target_2.png", kPicGlow)),
    both(grid(21, "Data/pointtable.png", kPicHandNames, 0, 18, 2, 10, 210, 42)),
    both(grid(22, "Data/chain_number.png", kPicCounterDigits, 0, 10, 10, 1, 16, 32)),
    both(grid(22, "Data/chain_number2.png", kPicCounterDigits, 10, 10, 10, 1, 16, 32)),
    both(img(23, "Data/Spell_MPLvX.png", kPicSpellCostBadges, 0)),
    both(img(23, "Data/Spell_MPLv1.png", kPicSpellCostBadges, 1)),
    both(img(23, "Data/Spell_MPLv2.png", kPicSpellCostBadges, 2)),
    both(img(23, "Data/Spell_MPLv3.png", kPicSpellCostBadges, 3)),
    both(img(23, "Data/Spell_MPLv4.png", kPicSpellCostBadges, 4)),
    both(img(23, "Data/Spell_MPLv5.png", kPicSpellCostBadges, 5)),
    both(img(24, "Data/Spell_MPLv6.png", kPicSpellCostBadges, 6)),
    both(img(24, "Data/Spell_MPLv7.png", kPicSpellCostBadges, 7)),
    both(img(24, "Data/Spell_MPLv8.png", kPicSpellCostBadges, 8)),
    both(img(24, "Data/Spell_MPLv9.png", kPicSpellCostBadges, 9)),
    full(grid(25, "Data3/SpellIcon.png", kPicSpellIcons, 0, 65, 5, 13, 50, 32)),
    base(grid(25, "Data/SpellIcon.png", kPicSpellIcons, 0, 50, 5, 10, 50, 32)),
    full(grid(26, "Data3/SpellExp.png", kPicSpellExplanations, 0, 65, 5, 13, 250, 100)),
    full(grid(26, "Data3/ExSpellExp.png", kPicSpellExplanations, 65, 17, 4, 5, 215, 110)),
    base(grid(26, "Data/SpellExp.png", kPicSpellExplanations, 0, 50, 5, 10, 250, 100)),
    full(grid(27, "Data3/spell_name.png", kPicSpellNames, 0, 65, 5, 13, 210, 42)),
    base(grid(27, "Data/spell_name.png", kPicSpellNames, 0, 50, 5, 10, 210, 42)),
    full(img(28, "Data/spell_name2.png", kPicSpellNames, 82)),
    base(img(28, "Data/spell_name2.png", kPicSpellNames, 50)),
    full(grid(28, "Data3/NewCharaName.png", kPicNamePlates, 0, 14, 2, 7, 290, 80)),
    base(grid(28, "Data/LName.png", kPicNamePlates, 0, 10, 2, 5, 320, 80)),
    full(in_unlock_order(img(29, "Data3/Hollin.png", kPicSelectGrid, 0))),
    full(in_unlock_order(img(29, "Data3/Bexa.png", kPicSelectGrid, 1))),
    full(in_unlock_order(img(29, "Data3/Lunde.png", kPicSelectGrid, 2))),
    full(in_unlock_order(img(29, "Data3/Pesk.png", kPicSelectGrid, 3))),
    full(in_unlock_order(img(29, "Data3/Tovi.png", kPicSelectGrid, 4))),
    full(in_unlock_order(img(29, "Data3/Wembra.png", kPicSelectGrid, 5))),
    full(in_unlock_order(img(29, "Data3/Orrel.png", kPicSelectGrid, 6))),
    full(in_unlock_order(img(29, "Data3/Dwyla.png", kPicSelectGrid, 7))),
    full(in_unlock_order(img(29, "Data3/Frell.png", kPicSelectGrid, 8))),
    full(in_unlock_order(img(29, "Data3/Gorrin.png", kPicSelectGrid, 9))),
    full(in_unlock_order(img(29, "Data3/Zenth.png", kPicSelectGrid, 10))),
    full(in_unlock_order(img(29, "Data3/Quessa.png", kPicSelectGrid, 11))),
    full(in_unlock_order(img(29, "Data3/Cadrel.png", kPicSelectGrid, 12))),
    full(img(29, "Data3/Random.png", kPicSelectGrid, 13)),
    base(grid(29, "Data/SName.png", kPicSelectGrid, 0, 10, 2, 5, 210, 50)),

    both(grid(30, "Data/spell.png", kPicSpellLabels, 0, 5, 1, 5, 50, 50)),
    both(grid(31, "Data/player_icon.png", kPicPlayerIcons, 0, 2, 2, 1, 50, 50)),
    both(grid(31, "Data/HandicapSelect.png", kPicHandicapTitle, 0, 1, 1, 1, 250, 80)),
    both(grid(31, "Data/HandicapExp.png", kPicHandicapExplanations, 0, 7, 2, 4, 300, 100)),
    both(grid(32, "Data/HandicapLv.png", kPicHandicaps, 0, 7, 3, 3, 200, 80)),
    full(grid(32, "Data3/TitleIcon.png", kPicTitleMenu, 0, 9, 1, 9, 200, 50)),
    base(grid(32, "Data/TitleIcon.png", kPicTitleMenu, 0, 7, 1, 7, 200, 50)),
    full(img(32, "Data3/SousaExp.png", kPicControls)),
    base(img(32, "Data/CharSeleExp.png", kPicControls)),
    both(grid(33, "Data/ChargeLv.png", kPicChargeLabels, 0, 5, 5, 1, 42, 42)),
    both(img(34, "Data/Ready.png", kPicIntroSheet, 0)),
    both(img(34, "Data/RakkaL.png", kPicIntroSheet, 1)),
    both(img(34, "Data/RakkaR.png", kPicIntroSheet, 2)),
    both(img(34, "Data/Caution.png", kPicIntroSheet, 3)),
    both(img(35, "Data/Rakka.png", kPicIntroSheet, 4)),
    both(img(35, "Data/Go.png", kPicGo)),
    both(img(35, "Data/WIN.png", kPicWin)),
    both(img(35, "Data/LOSE.png", kPicLose)),
    both(img(35, "Data/DemoPlay.png", kPicDemoCaption)),
    both(grid(36, "Data/SystemMenu.png", kPicSystemMenu, 0, 12, 1, 12, 400, 50)),
    both(grid(36, "Data/SystemMenu2.png", kPicSystemMenu2, 0, 12, 1, 12, 400, 50)),
    both(counted(img(37, "Data/joker00.png", kPicGarbageCards), 1)),
    both(counted(img(37, "Data/joker01.png", kPicGarbageCards + 1), 1)),
    both(counted(img(37, "Data/joker02.png", kPicGarbageCards + 2), 1)),
    both(counted(img(38, "Data/joker05.png", kPicGarbageCards + 3), 1)),
    both(counted(img(38, "Data/joker08.png", kPicGarbageCards + 4), 1)),
    both(counted(img(38, "Data/joker06.png", kPicGarbageCards + 6), 1)),
    both(counted(img(39, "Data/joker09.png", kPicGarbageCards + 7), 1)),
    both(counted(img(39, "Data/joker07.png", kPicGarbageCards + 5), 1)),
    both(counted(img(39, "Data/joker03.png", kPicGarbageCards + 8), 1)),
    both(counted(img(40, "Data/joker04.png", kPicGarbageCards + 9, 0), 1)),
    both(img(40, "Data/joker042.png", kPicGarbageCards + 9, 1)),
    both(img(40, "Data/star.png", kPicStar)),
    both(img(41, "Data/beam00.png", kPicBeams, 0)),
    both(img(41, "Data/beam01.png", kPicBeams, 1)),
    both(img(41, "Data/beam02.png", kPicBeams, 2)),
    both(img(41, "Data/beam03.png", kPicBeams, 3)),
    both(img(41, "Data/shoot00.png", kPicBeams, 4)),
    both(img(42, "Data/shoot01.png", kPicBeams, 5)),
    both(img(42, "Data/shoot02.png", kPicBeams, 6)),
    both(img(42, "Data/shoot03.png", kPicBeams, 7)),
    both(img(42, "Data/shoot04.png", kPicBeams, 8)),
    both(img(42, "Data/shoot05.png", kPicBeams, 6)),

    both(img(43, "Data/homing.png", kPicHoming)),
    both(grid(43, "Data/kero.png", kPicFrog, 0, 2, 2, 1, 42, 42)),
    both(img(44, "Data/back01.png", kPicTileOverlay)),
    both(img(44, "Data/w_back.png", kPicWhiteBack)),
    both(img(44, "Data/b_back.png", kPicBlackBack)),
    both(img(44, "Data/mossGRAYtitle.png", kPicBrandLogo)),
    both(img(44, "Data/Title.png", kPicGameTitle)),
    full(grid(45, "Data3/title_exp.png", kPicTitleHelp, 0, 9, 1, 9, 400, 60)),
    base(grid(45, "Data/title_exp.png", kPicTitleHelp, 0, 7, 1, 7, 400, 60)),
    both(img(45, "Data/window.png", kPicTextWindow)),
    both(grid(46, "Data/config_icon.png", kPicOptionsMenu, 0, 12, 1, 12, 400, 50)),
    both(grid(47, "Data/config_icon2.png", kPicVolumes, 0, 12, 1, 12, 100, 50)),
    both(grid(48, "Data/config_icon3.png", kPicKeyConfigMenu, 0, 12, 1, 12, 400, 50)),
    both(grid(49, "Data/Alpha.png", kPicGlyphs, 0, 80, 10, 8, 30, 42)),
    both(img(50, "Data/Stage1.png", kPicStageBanners, 0)),
    both(img(50, "Data/Stage2.png", kPicStageBanners, 1)),
    both(img(50, "Data/Stage3.png", kPicStageBanners, 2)),
    both(img(50, "Data/Stage4.png", kPicStageBanners, 3)),
    both(img(51, "Data/Stage5.png", kPicStageBanners, 4)),
    both(img(51, "Data/Stage6.png", kPicStageBanners, 5)),
    both(img(51, "Data/Stage7.png", kPicStageBanners, 6)),
    both(img(52, "Data/Stage8.png", kPicStageBanners, 7)),
    both(img(52, "Data/Stage9.png", kPicStageBanners, 8)),
    both(img(53, "Data/Easy.png", kPicDifficulty, 0)),
    both(img(53, "Data/Normal.png", kPicDifficulty, 1)),
    both(img(53, "Data/Hard.png", kPicDifficulty, 2)),
    both(img(53, "Data/Lunatic.png", kPicDifficulty, 3)),
    full(img(53, "Data3/Extra.png", kPicDifficulty, 4)),
    full(img(53, "Data3/Phantasm.png", kPicDifficulty, 5)),
    both(img(54, "Data/Easys.png", kPicDifficultySmall, 0)),
    both(img(54, "Data/Normals.png", kPicDifficultySmall, 1)),
    both(img(54, "Data/Hards.png", kPicDifficultySmall, 2)),
    both(img(54, "Data/Lunatics.png", kPicDifficultySmall, 3)),
    full(img(54, "Data3/Extras.png", kPicDifficultySmall, 4)),
    full(img(54, "Data3/Phantasms.png", kPicDifficultySmall, 5)),
    both(img(55, "Data/Zanki.png", kPicLifeIcon)),
    full(grid(55, "Data3/bonus.png", kPicBonusLabels, 0, 20, 1, 20, 210, 30)),
    full(grid(55, "Data/bonus2.png", kPicBonusLabels, 20, 11, 1, 11, 210, 30)),
    base(grid(55, "Data/bonus.png", kPicBonusLabels, 0, 18, 1, 18, 210, 30)),
    base(grid(55, "Data/bonus2.png", kPicBonusLabels, 18, 11, 1, 11, 210, 30)),
    both(grid(55, "Data/bonus_number.png", kPicBonusDigits, 0, 10, 10, 1, 20, 30)),
    both(img(56, "Data/BakeBake.png", kPicThrown, 0)),
    both(img(56, "Data/Doll.png", kPicThrown, 1)),
    both(img(56, "Data/Fairy.png", kPicThrown, 2)),
    both(img(56, "Data/Kedama.png", kPicThrown, 3)),

    both(img(57, "Data/HollinStand.png", kPicPortraits)),
    both(img(57, "Data/PeskStand.png", kPicPortraits + 3)),
    both(img(57, "Data/WembraStand.png", kPicPortraits + 5)),
    both(img(57, "Data/FrellStand.png", kPicPortraits + 8)),
    both(img(57, "Data/ToviStand.png", kPicPortraits + 4)),
    both(img(57, "Data/GorrinStand.png", kPicPortraits + 9)),
    both(img(58, "Data/LundeStand.png", kPicPortraits + 2)),
    both(img(58, "Data/BexaStand.png", kPicPortraits + 1)),
    both(img(58, "Data/OrrelStand2.png", kPicPortraits + 6)),
    full(img(59, "Data/Reigeki.png", kPicSpellNamesLeft, 82)),
    full(img(59, "Data/Reigeki.png", kPicSpellNamesRight, 82)),
    base(img(59, "Data/Reigeki.png", kPicSpellNamesLeft, 50)),
    base(img(59, "Data/Reigeki.png", kPicSpellNamesRight, 50)),
    both(img(59, "Data/DwylaStand.png", kPicPortraits + 7)),
    // Step 60 loads nothing.
    both(img(61, "Data/Stage1and9.jpg", kPicStageBackgrounds, 0)),
    both(img(61, "Data/Stage2and7.jpg", kPicStageBackgrounds, 1)),
    both(img(61, "Data/Stage3.jpg", kPicStageBackgrounds, 2)),
    both(img(61, "Data/Stage2and7.jpg", kPicStageBackgrounds, 3)),
    both(img(62, "Data/Stage5.jpg", kPicStageBackgrounds, 4)),
    both(img(62, "Data/Stage6.jpg", kPicStageBackgrounds, 5)),
    both(img(62, "Data/Stage7.jpg", kPicStageBackgrounds, 6)),
    both(img(62, "Data/Stage8.jpg", kPicStageBackgrounds, 7)),
    both(img(63, "Data/Stage1and9.jpg", kPicStageBackgrounds, 8)),
    both(img(63, "Data/epBack.png", kPicEpilogueBack)),
    both(img(63, "Data/epCG1.png", kPicEpilogueArt, 0)),
    both(img(64, "Data/epCG2.png", kPicEpilogueArt, 1)),
    both(img(64, "Data/epCG3.png", kPicEpilogueArt, 2)),
    both(img(64, "Data/epComent.png", kPicEpilogueFrame)),

    both(se(65, "Data/buble02.wav", kSoundMove)),
    both(se(65, "Data/cursor16.wav", kSoundSwitch)),
    both(se(65, "Data/pos01.wav", kSoundLand)),
    both(se(65, "Data/gun14_c.wav", kSoundBurst)),
    both(se(66, "Data/cursor05.wav", kSoundOrbArrives)),
    both(se(66, "Data/vanish.wav", kSoundSparkArrives)),
    both(se(66, "Data/cancel.wav", kSoundBack)),
    both(se(66, "Data/select.wav", kSoundChoose)),
    both(se(67, "Data/warning.wav", kSoundWarning)),
    both(se(67, "Data/pipipi.wav", kSoundDanger)),
    both(se(67, "Data/ok.wav", kSoundCharged)),
    both(se(67, "Data/MP.wav", kSoundLevelUp)),
    both(se(67, "Data/charge.wav", kSoundCharge)),
    both(se(68, "Data/spell.wav", kSoundSpell)),
    both(se(68, "Data/dead.wav", kSoundDead)),
    both(se(68, "Data/extend.wav", kSoundExtend)),
    both(se(68, "Data/bomm.wav", kSoundBomm)),
    both(se(69, "Data/fall.wav", kSoundFall)),
    both(se(69, "Data/tm2_bush001.wav", kSoundBush)),
    both(se(69, "Data/onaka.wav", kSoundStomach)),
    both(music(70, "Data/sentou.ogg", kTrackBattle)),
    both(music(71, "Data/pinch.ogg", kTrackPinch)),
    both(music(72, "Data2/lastspell.ogg", kTrackLastSpell)),
    both(music(73, "Data/shin_opening.ogg", kTrackTitle)),
    both(music(74, "Data/opening.ogg", kTrackEnding)),
    both(looping_from(music(75, "Data/LastBattle.ogg", kTrackLastBattle), 8500)),
    both(music(76, "Data/Story.ogg", kTrackStory)),
    both(then(music(77, "Data/ep.wav", kTrackEpilogue), AssetFollowUp::ApplyVolumes)),

    both(img(78, "Data/ChargeTypeSelect0.png", kPicChargeTitle)),
    both(grid(78, "Data/ChargeTypeSelect1.png", kPicChargeType, 0, 3, 3, 1, 200, 80)),
    both(grid(78, "Data/ChargeTypeSetsumei.png", kPicChargeExplanation, 0, 3, 1, 3, 300, 100)),
    both(img(79, "Data/MomijiRed.png", kPicLeaves, 0)),
    both(img(79, "Data/MomijiYerrow.png", kPicLeaves, 1)),
    both(img(79, "Data/MomijiBlue.png", kPicLeaves, 2)),
    both(img(79, "Data/MomijiGreen.png", kPicLeaves, 3)),
    both(img(80, "Data/aki.png", kPicLoading, 1)),
    both(grid(80, "Data/config_exp.png", kPicOptionsHelp, 0, 6, 1, 6, 700, 40)),
    both(img(81, "Data/StageTitle1.png", kPicStageTitles, 0)),
    both(img(81, "Data/StageTitle2.png", kPicStageTitles, 1)),
    both(img(81, "Data/StageTitle3.png", kPicStageTitles, 2)),
    both(img(81, "Data/StageTitle4.png", kPicStageTitles, 3)),
    both(img(82, "Data/StageTitle5.png", kPicStageTitles, 4)),
    both(img(82, "Data/StageTitle6.png", kPicStageTitles, 5)),
    both(img(82, "Data/StageTitle7.png", kPicStageTitles, 6)),
    both(img(82, "Data/StageTitle8.png", kPicStageTitles, 7)),
    both(img(83, "Data/StageTitle9.png", kPicStageTitles, 8)),
    both(then(se(84, "Data/MS2.wav", kSoundBeam), AssetFollowUp::OwnSeVolume)),
    both(grid(85, "Data/artcle.png", kPicBlast, 0, 16, 8, 2, 64, 64)),
    both(grid(86, "Data/frost.png", kPicFrost, 0, 16, 8, 2, 64, 64)),
    // A second handle of the same file, so two explosions can overlap.
    both(then(se(87, "Data/bomm.wav", kSoundBommEcho), AssetFollowUp::OwnSeVolume)),

    full(img(88, "Data3/CadrelStand.png", kPicPortraits + 12)),
    full(img(88, "Data3/QuessaStand.png", kPicPortraits + 11)),
    full(img(88, "Data3/ZenthStand.png", kPicPortraits + 10)),
    full(counted(img(89, "Data3/joker12.png", kPicGarbageCards + 10), 1)),
    full(counted(img(89, "Data3/joker11.png", kPicGarbageCards + 11), 1)),
    full(counted(img(89, "Data3/joker10.png", kPicGarbageCards + 12), 1)),
    full(img(90, "Data3/EX_EnemyAttack.png", kPicBossDisplay, 0)),
    full(img(90, "Data3/EX_spellField.png", kPicBossDisplay, 1)),
    full(img(90, "Data3/EnemyPower.png", kPicBossDisplay, 2)),
    full(img(90, "Data3/NextAttack.png", kPicBossDisplay, 3)),
    full(img(90, "Data3/SpellCardBonus.png", kPicBossDisplay, 4)),
    full(grid(91, "Data3/Ex_SName.png", kPicSpellNamesLeft, 65, 17, 1, 17, 550, 40)),
    full(grid(91, "Data3/Ex_SNameR.png", kPicSpellNamesRight, 65, 17, 1, 17, 550, 40)),
    full(img(92, "Data3/boder.png", kPicLimitLine)),
};

// Filters kAssetRows for one edition and keeps table order, so the loader sees steps in the order
// the table lists them.
std::vector<AssetEntry> build_list(const Edition& edition) {
  // The mask holds just one bit. For the base edition it is 2: a full row (1) gives 1 & 2 = 0 and
  // is skipped, while a both row (3) gives 3 & 2 = 2 and is kept.
  const uint8_t mask = edition.full() ? kFullOnly : kBaseOnly;
  std::vector<AssetEntry> list;
  for (const AssetRow& row : kAssetRows) {
    // Rows whose editions bits miss the mask are dropped entirely; nothing is left in their place.
    if ((row.editions & mask) == 0) continue;
    // Copied so the constexpr table itself stays in full-edition numbering.
    AssetEntry e = row.entry;
    // Only picture kinds have a real slot. Sound and music rows keep slot -1 and are never passed
    // to image_slot.
    if (e.kind == AssetKind::Image || e.kind == AssetKind::ImageGrid) e.slot = image_slot(edition, e.slot);
    // A row is pushed once for each time it appears, so rows listed twice (such as the two
    // Reigeki.png rows for left and right names) load twice.
    list.push_back(e);
  }
  // Returned by value; callers keep it in the statics below.
  return list;
}

}  // namespace

// Both lists are built on the first call, whichever edition asks. Function-local statics are
// initialised once, and that initialisation is thread-safe in C++11 and later.
const std::vector<AssetEntry>& loader_asset_list(const Edition& edition) {
  // Built from kFullEdition and kBaseEdition rather than from the argument, so the only use of the
  // argument is choosing which cached list to return.
  static const std::vector<AssetEntry> full_list = build_list(kFullEdition);
  static const std::vector<AssetEntry> base_list = build_list(kBaseEdition);
  // The returned reference stays valid for the rest of the program, because it points at a static.
  return edition.full() ? full_list : base_list;
}

// Takes the highest step present plus one, so a step that loads nothing (such as 60) still counts
// as long as a later step exists.
int32_t loader_step_count(const Edition& edition) {
  int32_t last = -1;
  // Worked from the table: the full list's highest step is 92, giving 93. Steps 88 to 92 hold only
  // full rows, so the base list ends at step 87 and gives 88.
  for (const AssetEntry& e : loader_asset_list(edition)) last = std::max(last, e.step);
  // An empty list leaves last at -1 and returns 0.
  return last + 1;
}

namespace {

// Bounds check for game.images[slot][index]. Every writer below calls it first and does nothing on
// out-of-range input.
bool valid_entry(int32_t slot, int32_t index) {
  return slot >= 0 && slot < kImageSlots && index >= 0 && index < kImageIndexes;
}

// Handles above 0 are pictures the platform holds; 0 (empty) and -1 (failed
// load) hold nothing.
void release(int32_t& entry) {
  // Handles 0 and -1 are skipped, so releasing an entry that is empty or failed calls no platform
  // function.
  if (entry > 0) DeleteImage(entry);
  // Resetting to 0 makes a second release of the same entry harmless.
  entry = 0;
}

}  // namespace

// Leaves the entry 0, whereas a failed load leaves -1, so callers can tell "never loaded or freed"
// apart from "failed".
void free_image_entry(GameState& game, int32_t slot, int32_t index) {
  // An out-of-range slot or index is ignored silently rather than reported.
  if (!valid_entry(slot, index)) return;
  release(game.images[slot][index]);
}

// Reloading the same entry frees the earlier picture first, so repeating a load does not pile up
// handles.
void load_image_entry(GameState& game, int32_t slot, int32_t index, const char* path) {
  if (!valid_entry(slot, index)) return;
  int32_t& entry = game.images[slot][index];
  // Release comes before the load, so the entry is briefly 0; on a failed load it ends up holding
  // whatever LoadImageFile returned.
  release(entry);
  // The stored value is the platform's return value as is; release treats -1 as a failed load.
  entry = LoadImageFile(path);
}

// Loads the cells of one sheet into consecutive indexes of a slot, clipping at the end of the
// slot.
void load_image_grid_entries(GameState& game, int32_t slot, int32_t index, const char* path,
                             int32_t count, int32_t across, int32_t down, int32_t cell_w,
                             int32_t cell_h) {
  // A count of zero or less returns before any entry is touched, so the existing handles survive.
  if (!valid_entry(slot, index) || count <= 0) return;
  // n is the number of cells that fit between index and the end of the slot. For example, index
  // kImageIndexes - 4 with count 10 gives n = 4.
  const int32_t n = std::min(count, kImageIndexes - index);
  // Points at the first entry to write; only entries[0] to entries[n - 1] are touched below.
  int32_t* entries = &game.images[slot][index];
  // Frees only the n entries about to be overwritten. Entries past n, and indexes before index,
  // keep their pictures.
  for (int32_t i = 0; i < n; ++i) release(entries[i]);
  // A stack buffer the size of a whole slot, so any sheet that passes the check below fits in it.
  int cells[kImageIndexes];
  // Starting at -1 means cells the platform leaves unwritten read as failed rather than as stale
  // stack values.
  std::fill(cells, cells + kImageIndexes, -1);
  // The platform writes all count cells, so cut into a buffer large enough
  // for the whole sheet and keep the cells that fit the slot.
  const int result = count <= kImageIndexes
                         ? LoadImageGrid(path, count, across, down, cell_w, cell_h, cells)
                         : -1;
  // A result of -1 covers both a failed load and a sheet with more than kImageIndexes cells, which
  // is never cut. In either case every kept entry gets -1.
  for (int32_t i = 0; i < n; ++i) entries[i] = result == -1 ? -1 : cells[i];
  // Cells past n were created by the platform but have no entry to go in, so each one above 0 is
  // deleted here. With n = 4 and count 10, cells 4 to 9 are deleted.
  if (result != -1)
    for (int32_t i = n; i < count; ++i)
      if (cells[i] > 0) DeleteImage(cells[i]);
}
