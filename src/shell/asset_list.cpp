#include "shell/asset_list.h"

#include <algorithm>

#include "platform/platform.h"
#include "shell/game_state.h"

namespace {

// Which editions load a row of the list.
enum EditionMask : uint8_t { kFullOnly = 1, kBaseOnly = 2, kBoth = 3 };

struct AssetRow {
  uint8_t editions;
  AssetEntry entry;  // slot in the full edition's numbering
};

constexpr AssetEntry img(int32_t step, const char* path, int32_t slot, int32_t index = 0) {
  AssetEntry e{step, path, AssetKind::Image, slot, index};
  return e;
}

constexpr AssetEntry grid(int32_t step, const char* path, int32_t slot, int32_t index, int32_t count,
                          int32_t across, int32_t down, int32_t cell_w, int32_t cell_h) {
  AssetEntry e{step, path, AssetKind::ImageGrid, slot, index, count, across, down, cell_w, cell_h};
  return e;
}

constexpr AssetEntry se(int32_t step, const char* path, int32_t handle) {
  AssetEntry e{step, path, AssetKind::SoundEffect, -1, handle};
  return e;
}

constexpr AssetEntry music(int32_t step, const char* path, int32_t track) {
  AssetEntry e{step, path, AssetKind::Music, -1, track};
  return e;
}

// The entry also records its slot's picture count (the card and effect
// drawing animate by it).
constexpr AssetEntry counted(AssetEntry e, int32_t count) {
  e.image_count = count;
  return e;
}

constexpr AssetEntry then(AssetEntry e, AssetFollowUp follow_up) {
  e.then = follow_up;
  return e;
}

constexpr AssetEntry looping_from(AssetEntry e, int32_t ms) {
  e.loop_start_ms = ms;
  return e;
}

constexpr AssetEntry in_unlock_order(AssetEntry e) {
  e.by_unlock_order = true;
  return e;
}

constexpr AssetRow both(AssetEntry e) { return {kBoth, e}; }
constexpr AssetRow full(AssetEntry e) { return {kFullOnly, e}; }
constexpr AssetRow base(AssetEntry e) { return {kBaseOnly, e}; }

// Every file of both editions in loading order. Slots are full-edition slots;
// the base edition's list renumbers them with image_slot.
constexpr AssetRow kAssetRows[] = {
    both(img(0, "Data/NowLoading.png", 147, 0)),
    both(grid(0, "Data/kobbel.png", 148, 0, 8, 4, 2, 64, 128)),

    both(img(1, "Data/waku.png", 0)),
    both(img(1, "Data/next.png", 1)),
    both(img(2, "Data/dot.png", 2)),
    both(img(2, "Data/ChargeBer.png", 3)),
    both(img(3, "Data/MPMirrorLeft.png", 4)),
    both(img(3, "Data/MPMirrorRight.png", 5)),
    both(img(4, "Data/MPGageLv0.png", 6)),
    both(img(4, "Data/MPGageLv1.png", 7)),
    both(img(4, "Data/MPGageLv2.png", 8)),
    both(img(5, "Data/MPGageLv3.png", 9)),
    both(img(5, "Data/MPGageLv4.png", 10)),
    both(img(6, "Data/MPGageLv5.png", 11)),
    both(img(6, "Data/MPGageLv6.png", 12)),
    both(img(6, "Data/MPGageLv7.png", 13)),
    both(img(7, "Data/MPGageLv8.png", 14)),
    both(img(7, "Data/MPGageLv9.png", 15)),
    both(img(7, "Data/MPGageLv10.png", 16)),
    both(img(8, "Data/Num0Tr.png", 17)),
    both(img(8, "Data/Num1Tr.png", 18)),
    both(img(8, "Data/Num2Tr.png", 19)),
    both(img(9, "Data/Num3Tr.png", 20)),
    both(img(9, "Data/Num4Tr.png", 21)),
    both(img(10, "Data/Num5Tr.png", 22)),
    both(img(10, "Data/Num6Tr.png", 23)),
    both(img(10, "Data/Num7Tr.png", 24)),
    both(img(11, "Data/Num8Tr.png", 25)),
    both(img(11, "Data/Num9Tr.png", 26)),

    both(counted(grid(12, "Data/type1.png", 27, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(12, "Data/type2.png", 28, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(12, "Data/type3.png", 29, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(13, "Data/type4.png", 30, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(13, "Data/type5.png", 31, 0, 4, 4, 1, 42, 42), 4)),
    both(counted(grid(13, "Data/type6.png", 33, 0, 2, 2, 1, 42, 42), 2)),
    both(counted(grid(14, "Data/type7.png", 34, 0, 1, 1, 1, 42, 42), 1)),
    both(counted(grid(14, "Data/type8.png", 35, 0, 4, 4, 1, 42, 42), 4)),
    both(grid(15, "Data/CardNumber.png", 50, 0, 16, 16, 1, 42, 42)),
    both(grid(16, "Data/sp_number.png", 51, 0, 36, 36, 1, 8, 16)),
    both(counted(grid(17, "Data/BeamExploed.png", 61, 0, 16, 8, 2, 64, 64), 16)),
    both(counted(img(18, "Data/MagicEnergyRe.png", 63), 1)),
    both(img(18, "Data/MagicEnergyGr.png", 64)),
    both(img(18, "Data/MagicEnergyBl.png", 65)),
    both(img(19, "Data/MagicEnergyYe.png", 66)),
    both(img(19, "Data/MagicEnergyOr.png", 67)),
    both(img(19, "Data/MagicEnergyVi.png", 68)),
    both(img(19, "Data/MagicEnergyWa.png", 69)),
    both(img(20, "Data/attack_line.png", 70)),
    both(img(20, "Data/target_2.png", 53)),
    both(grid(21, "Data/pointtable.png", 71, 0, 18, 2, 10, 210, 42)),
    both(grid(22, "Data/chain_number.png", 72, 0, 10, 10, 1, 16, 32)),
    both(grid(22, "Data/chain_number2.png", 72, 10, 10, 10, 1, 16, 32)),
    both(img(23, "Data/Spell_MPLvX.png", 73, 0)),
    both(img(23, "Data/Spell_MPLv1.png", 73, 1)),
    both(img(23, "Data/Spell_MPLv2.png", 73, 2)),
    both(img(23, "Data/Spell_MPLv3.png", 73, 3)),
    both(img(23, "Data/Spell_MPLv4.png", 73, 4)),
    both(img(23, "Data/Spell_MPLv5.png", 73, 5)),
    both(img(24, "Data/Spell_MPLv6.png", 73, 6)),
    both(img(24, "Data/Spell_MPLv7.png", 73, 7)),
    both(img(24, "Data/Spell_MPLv8.png", 73, 8)),
    both(img(24, "Data/Spell_MPLv9.png", 73, 9)),
    full(grid(25, "Data3/SpellIcon.png", 74, 0, 65, 5, 13, 50, 32)),
    base(grid(25, "Data/SpellIcon.png", 74, 0, 50, 5, 10, 50, 32)),
    full(grid(26, "Data3/SpellExp.png", 77, 0, 65, 5, 13, 250, 100)),
    full(grid(26, "Data3/ExSpellExp.png", 77, 65, 17, 4, 5, 215, 110)),
    base(grid(26, "Data/SpellExp.png", 77, 0, 50, 5, 10, 250, 100)),
    full(grid(27, "Data3/spell_name.png", 75, 0, 65, 5, 13, 210, 42)),
    base(grid(27, "Data/spell_name.png", 75, 0, 50, 5, 10, 210, 42)),
    full(img(28, "Data/spell_name2.png", 75, 82)),
    base(img(28, "Data/spell_name2.png", 75, 50)),
    full(grid(28, "Data3/NewCharaName.png", 114, 0, 14, 2, 7, 290, 80)),
    base(grid(28, "Data/LName.png", 114, 0, 10, 2, 5, 320, 80)),
    full(in_unlock_order(img(29, "Data3/Hollin.png", 115, 0))),
    full(in_unlock_order(img(29, "Data3/Bexa.png", 115, 1))),
    full(in_unlock_order(img(29, "Data3/Lunde.png", 115, 2))),
    full(in_unlock_order(img(29, "Data3/Pesk.png", 115, 3))),
    full(in_unlock_order(img(29, "Data3/Tovi.png", 115, 4))),
    full(in_unlock_order(img(29, "Data3/Wembra.png", 115, 5))),
    full(in_unlock_order(img(29, "Data3/Orrel.png", 115, 6))),
    full(in_unlock_order(img(29, "Data3/Dwyla.png", 115, 7))),
    full(in_unlock_order(img(29, "Data3/Frell.png", 115, 8))),
    full(in_unlock_order(img(29, "Data3/Gorrin.png", 115, 9))),
    full(in_unlock_order(img(29, "Data3/Zenth.png", 115, 10))),
    full(in_unlock_order(img(29, "Data3/Quessa.png", 115, 11))),
    full(in_unlock_order(img(29, "Data3/Cadrel.png", 115, 12))),
    full(img(29, "Data3/Random.png", 115, 13)),
    base(grid(29, "Data/SName.png", 115, 0, 10, 2, 5, 210, 50)),

    both(grid(30, "Data/spell.png", 76, 0, 5, 1, 5, 50, 50)),
    both(grid(31, "Data/player_icon.png", 116, 0, 2, 2, 1, 50, 50)),
    both(grid(31, "Data/HandicapSelect.png", 112, 0, 1, 1, 1, 250, 80)),
    both(grid(31, "Data/HandicapExp.png", 117, 0, 7, 2, 4, 300, 100)),
    both(grid(32, "Data/HandicapLv.png", 118, 0, 7, 3, 3, 200, 80)),
    full(grid(32, "Data3/TitleIcon.png", 60, 0, 9, 1, 9, 200, 50)),
    base(grid(32, "Data/TitleIcon.png", 60, 0, 7, 1, 7, 200, 50)),
    full(img(32, "Data3/SousaExp.png", 119)),
    base(img(32, "Data/CharSeleExp.png", 119)),
    both(grid(33, "Data/ChargeLv.png", 113, 0, 5, 5, 1, 42, 42)),
    both(img(34, "Data/Ready.png", 106, 0)),
    both(img(34, "Data/RakkaL.png", 106, 1)),
    both(img(34, "Data/RakkaR.png", 106, 2)),
    both(img(34, "Data/Caution.png", 106, 3)),
    both(img(35, "Data/Rakka.png", 106, 4)),
    both(img(35, "Data/Go.png", 107)),
    both(img(35, "Data/WIN.png", 108)),
    both(img(35, "Data/LOSE.png", 109)),
    both(img(35, "Data/DemoPlay.png", 140)),
    both(grid(36, "Data/SystemMenu.png", 110, 0, 12, 1, 12, 400, 50)),
    both(grid(36, "Data/SystemMenu2.png", 111, 0, 12, 1, 12, 400, 50)),
    both(counted(img(37, "Data/joker00.png", 36), 1)),
    both(counted(img(37, "Data/joker01.png", 37), 1)),
    both(counted(img(37, "Data/joker02.png", 38), 1)),
    both(counted(img(38, "Data/joker05.png", 39), 1)),
    both(counted(img(38, "Data/joker08.png", 40), 1)),
    both(counted(img(38, "Data/joker06.png", 42), 1)),
    both(counted(img(39, "Data/joker09.png", 43), 1)),
    both(counted(img(39, "Data/joker07.png", 41), 1)),
    both(counted(img(39, "Data/joker03.png", 44), 1)),
    both(counted(img(40, "Data/joker04.png", 45, 0), 1)),
    both(img(40, "Data/joker042.png", 45, 1)),
    both(img(40, "Data/star.png", 49)),
    both(img(41, "Data/beam00.png", 120, 0)),
    both(img(41, "Data/beam01.png", 120, 1)),
    both(img(41, "Data/beam02.png", 120, 2)),
    both(img(41, "Data/beam03.png", 120, 3)),
    both(img(41, "Data/shoot00.png", 120, 4)),
    both(img(42, "Data/shoot01.png", 120, 5)),
    both(img(42, "Data/shoot02.png", 120, 6)),
    both(img(42, "Data/shoot03.png", 120, 7)),
    both(img(42, "Data/shoot04.png", 120, 8)),
    both(img(42, "Data/shoot05.png", 120, 6)),

    both(img(43, "Data/homing.png", 121)),
    both(grid(43, "Data/kero.png", 124, 0, 2, 2, 1, 42, 42)),
    both(img(44, "Data/back01.png", 54)),
    both(img(44, "Data/w_back.png", 56)),
    both(img(44, "Data/b_back.png", 57)),
    both(img(44, "Data/mossGRAYtitle.png", 58)),
    both(img(44, "Data/Title.png", 59)),
    full(grid(45, "Data3/title_exp.png", 131, 0, 9, 1, 9, 400, 60)),
    base(grid(45, "Data/title_exp.png", 131, 0, 7, 1, 7, 400, 60)),
    both(img(45, "Data/window.png", 125)),
    both(grid(46, "Data/config_icon.png", 126, 0, 12, 1, 12, 400, 50)),
    both(grid(47, "Data/config_icon2.png", 127, 0, 12, 1, 12, 100, 50)),
    both(grid(48, "Data/config_icon3.png", 128, 0, 12, 1, 12, 400, 50)),
    both(grid(49, "Data/Alpha.png", 130, 0, 80, 10, 8, 30, 42)),
    both(img(50, "Data/Stage1.png", 137, 0)),
    both(img(50, "Data/Stage2.png", 137, 1)),
    both(img(50, "Data/Stage3.png", 137, 2)),
    both(img(50, "Data/Stage4.png", 137, 3)),
    both(img(51, "Data/Stage5.png", 137, 4)),
    both(img(51, "Data/Stage6.png", 137, 5)),
    both(img(51, "Data/Stage7.png", 137, 6)),
    both(img(52, "Data/Stage8.png", 137, 7)),
    both(img(52, "Data/Stage9.png", 137, 8)),
    both(img(53, "Data/Easy.png", 132, 0)),
    both(img(53, "Data/Normal.png", 132, 1)),
    both(img(53, "Data/Hard.png", 132, 2)),
    both(img(53, "Data/Lunatic.png", 132, 3)),
    full(img(53, "Data3/Extra.png", 132, 4)),
    full(img(53, "Data3/Phantasm.png", 132, 5)),
    both(img(54, "Data/Easys.png", 133, 0)),
    both(img(54, "Data/Normals.png", 133, 1)),
    both(img(54, "Data/Hards.png", 133, 2)),
    both(img(54, "Data/Lunatics.png", 133, 3)),
    full(img(54, "Data3/Extras.png", 133, 4)),
    full(img(54, "Data3/Phantasms.png", 133, 5)),
    both(img(55, "Data/Zanki.png", 141)),
    full(grid(55, "Data3/bonus.png", 143, 0, 20, 1, 20, 210, 30)),
    full(grid(55, "Data/bonus2.png", 143, 20, 11, 1, 11, 210, 30)),
    base(grid(55, "Data/bonus.png", 143, 0, 18, 1, 18, 210, 30)),
    base(grid(55, "Data/bonus2.png", 143, 18, 11, 1, 11, 210, 30)),
    both(grid(55, "Data/bonus_number.png", 144, 0, 10, 10, 1, 20, 30)),
    both(img(56, "Data/BakeBake.png", 146, 0)),
    both(img(56, "Data/Doll.png", 146, 1)),
    both(img(56, "Data/Fairy.png", 146, 2)),
    both(img(56, "Data/Kedama.png", 146, 3)),

    both(img(57, "Data/HollinStand.png", 78)),
    both(img(57, "Data/PeskStand.png", 81)),
    both(img(57, "Data/WembraStand.png", 83)),
    both(img(57, "Data/FrellStand.png", 86)),
    both(img(57, "Data/ToviStand.png", 82)),
    both(img(57, "Data/GorrinStand.png", 87)),
    both(img(58, "Data/LundeStand.png", 80)),
    both(img(58, "Data/BexaStand.png", 79)),
    both(img(58, "Data/OrrelStand2.png", 84)),
    full(img(59, "Data/Reigeki.png", 153, 82)),
    full(img(59, "Data/Reigeki.png", 154, 82)),
    base(img(59, "Data/Reigeki.png", 153, 50)),
    base(img(59, "Data/Reigeki.png", 154, 50)),
    both(img(59, "Data/DwylaStand.png", 85)),
    // Step 60 loads nothing.
    both(img(61, "Data/Stage1and9.jpg", 55, 0)),
    both(img(61, "Data/Stage2and7.jpg", 55, 1)),
    both(img(61, "Data/Stage3.jpg", 55, 2)),
    both(img(61, "Data/Stage2and7.jpg", 55, 3)),
    both(img(62, "Data/Stage5.jpg", 55, 4)),
    both(img(62, "Data/Stage6.jpg", 55, 5)),
    both(img(62, "Data/Stage7.jpg", 55, 6)),
    both(img(62, "Data/Stage8.jpg", 55, 7)),
    both(img(63, "Data/Stage1and9.jpg", 55, 8)),
    both(img(63, "Data/epBack.png", 155)),
    both(img(63, "Data/epCG1.png", 156, 0)),
    both(img(64, "Data/epCG2.png", 156, 1)),
    both(img(64, "Data/epCG3.png", 156, 2)),
    both(img(64, "Data/epComent.png", 157)),

    both(se(65, "Data/buble02.wav", 0)),
    both(se(65, "Data/cursor16.wav", 1)),
    both(se(65, "Data/pos01.wav", 2)),
    both(se(65, "Data/gun14_c.wav", 3)),
    both(se(66, "Data/cursor05.wav", 4)),
    both(se(66, "Data/vanish.wav", 5)),
    both(se(66, "Data/cancel.wav", 6)),
    both(se(66, "Data/select.wav", 7)),
    both(se(67, "Data/warning.wav", 8)),
    both(se(67, "Data/pipipi.wav", 9)),
    both(se(67, "Data/ok.wav", 10)),
    both(se(67, "Data/MP.wav", 11)),
    both(se(67, "Data/charge.wav", 12)),
    both(se(68, "Data/spell.wav", 13)),
    both(se(68, "Data/dead.wav", 14)),
    both(se(68, "Data/extend.wav", 15)),
    both(se(68, "Data/bomm.wav", 16)),
    both(se(69, "Data/fall.wav", 17)),
    both(se(69, "Data/tm2_bush001.wav", 18)),
    both(se(69, "Data/onaka.wav", 19)),
    both(music(70, "Data/sentou.ogg", 0)),
    both(music(71, "Data/pinch.ogg", 1)),
    both(music(72, "Data2/lastspell.ogg", 2)),
    both(music(73, "Data/shin_opening.ogg", 3)),
    both(music(74, "Data/opening.ogg", 7)),
    both(looping_from(music(75, "Data/LastBattle.ogg", 5), 8500)),
    both(music(76, "Data/Story.ogg", 4)),
    both(then(music(77, "Data/ep.wav", 6), AssetFollowUp::ApplyVolumes)),

    both(img(78, "Data/ChargeTypeSelect0.png", 134)),
    both(grid(78, "Data/ChargeTypeSelect1.png", 135, 0, 3, 3, 1, 200, 80)),
    both(grid(78, "Data/ChargeTypeSetsumei.png", 136, 0, 3, 1, 3, 300, 100)),
    both(img(79, "Data/MomijiRed.png", 142, 0)),
    both(img(79, "Data/MomijiYerrow.png", 142, 1)),
    both(img(79, "Data/MomijiBlue.png", 142, 2)),
    both(img(79, "Data/MomijiGreen.png", 142, 3)),
    both(img(80, "Data/aki.png", 147, 1)),
    both(grid(80, "Data/config_exp.png", 129, 0, 6, 1, 6, 700, 40)),
    both(img(81, "Data/StageTitle1.png", 138, 0)),
    both(img(81, "Data/StageTitle2.png", 138, 1)),
    both(img(81, "Data/StageTitle3.png", 138, 2)),
    both(img(81, "Data/StageTitle4.png", 138, 3)),
    both(img(82, "Data/StageTitle5.png", 138, 4)),
    both(img(82, "Data/StageTitle6.png", 138, 5)),
    both(img(82, "Data/StageTitle7.png", 138, 6)),
    both(img(82, "Data/StageTitle8.png", 138, 7)),
    both(img(83, "Data/StageTitle9.png", 138, 8)),
    both(then(se(84, "Data/MS2.wav", 20), AssetFollowUp::OwnSeVolume)),
    both(grid(85, "Data/artcle.png", 122, 0, 16, 8, 2, 64, 64)),
    both(grid(86, "Data/frost.png", 123, 0, 16, 8, 2, 64, 64)),
    // A second handle of the same file, so two explosions can overlap.
    both(then(se(87, "Data/bomm.wav", 21), AssetFollowUp::OwnSeVolume)),

    full(img(88, "Data3/CadrelStand.png", 90)),
    full(img(88, "Data3/QuessaStand.png", 89)),
    full(img(88, "Data3/ZenthStand.png", 88)),
    full(counted(img(89, "Data3/joker12.png", 46), 1)),
    full(counted(img(89, "Data3/joker11.png", 47), 1)),
    full(counted(img(89, "Data3/joker10.png", 48), 1)),
    full(img(90, "Data3/EX_EnemyAttack.png", 164, 0)),
    full(img(90, "Data3/EX_spellField.png", 164, 1)),
    full(img(90, "Data3/EnemyPower.png", 164, 2)),
    full(img(90, "Data3/NextAttack.png", 164, 3)),
    full(img(90, "Data3/SpellCardBonus.png", 164, 4)),
    full(grid(91, "Data3/Ex_SName.png", 153, 65, 17, 1, 17, 550, 40)),
    full(grid(91, "Data3/Ex_SNameR.png", 154, 65, 17, 1, 17, 550, 40)),
    full(img(92, "Data3/boder.png", 163)),
};

std::vector<AssetEntry> build_list(const Edition& edition) {
  const uint8_t mask = edition.full() ? kFullOnly : kBaseOnly;
  std::vector<AssetEntry> list;
  for (const AssetRow& row : kAssetRows) {
    if ((row.editions & mask) == 0) continue;
    AssetEntry e = row.entry;
    if (e.kind == AssetKind::Image || e.kind == AssetKind::ImageGrid) e.slot = image_slot(edition, e.slot);
    list.push_back(e);
  }
  return list;
}

}  // namespace

const std::vector<AssetEntry>& loader_asset_list(const Edition& edition) {
  static const std::vector<AssetEntry> full_list = build_list(kFullEdition);
  static const std::vector<AssetEntry> base_list = build_list(kBaseEdition);
  return edition.full() ? full_list : base_list;
}

int32_t loader_step_count(const Edition& edition) {
  int32_t last = -1;
  for (const AssetEntry& e : loader_asset_list(edition)) last = std::max(last, e.step);
  return last + 1;
}

int32_t image_slot(const Edition& edition, int32_t full_slot) {
  if (full_slot < 0 || full_slot >= kImageSlots) return -1;
  if (edition.full()) return full_slot;
  if (full_slot <= 45) return full_slot;
  if (full_slot >= 49 && full_slot <= 87) return full_slot - 3;
  if (full_slot >= 106 && full_slot <= 162) return full_slot - 11;
  return -1;
}

int32_t image_count_or_one(const GameState& game, int32_t slot) {
  if (slot < 0 || slot >= kImageSlots) return 1;
  const int32_t count = game.image_counts[slot];
  return count > 0 ? count : 1;
}

namespace {

bool valid_entry(int32_t slot, int32_t index) {
  return slot >= 0 && slot < kImageSlots && index >= 0 && index < kImageIndexes;
}

// Handles above 0 are pictures the platform holds; 0 (empty) and -1 (failed
// load) hold nothing.
void release(int32_t& entry) {
  if (entry > 0) DeleteImage(entry);
  entry = 0;
}

}  // namespace

void free_image_entry(GameState& game, int32_t slot, int32_t index) {
  if (!valid_entry(slot, index)) return;
  release(game.images[slot][index]);
}

void load_image_entry(GameState& game, int32_t slot, int32_t index, const char* path) {
  if (!valid_entry(slot, index)) return;
  int32_t& entry = game.images[slot][index];
  release(entry);
  entry = LoadImageFile(path);
}

void load_image_grid_entries(GameState& game, int32_t slot, int32_t index, const char* path,
                             int32_t count, int32_t across, int32_t down, int32_t cell_w,
                             int32_t cell_h) {
  if (!valid_entry(slot, index) || count <= 0) return;
  const int32_t n = std::min(count, kImageIndexes - index);
  int32_t* entries = &game.images[slot][index];
  for (int32_t i = 0; i < n; ++i) release(entries[i]);
  int cells[kImageIndexes];
  std::fill(cells, cells + kImageIndexes, -1);
  // The platform writes all count cells, so cut into a buffer large enough
  // for the whole sheet and keep the cells that fit the slot.
  const int result = count <= kImageIndexes
                         ? LoadImageGrid(path, count, across, down, cell_w, cell_h, cells)
                         : -1;
  for (int32_t i = 0; i < n; ++i) entries[i] = result == -1 ? -1 : cells[i];
  if (result != -1)
    for (int32_t i = n; i < count; ++i)
      if (cells[i] > 0) DeleteImage(cells[i]);
}
