#include "shell/save_notice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "shell/game_state.h"

namespace {

// The files by SavedFile, as the player knows them.
constexpr const char* kSavedFileWords[] = {"the replay", "the ranking", "the settings"};

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int32_t kTextSize = 24;
constexpr int32_t kTextStyleSmooth = 2;
// The default font's Latin letters are half as wide as it is tall.
constexpr int32_t kLetterWidth = kTextSize / 2;
constexpr int32_t kLineHeight = 32;
constexpr int32_t kPadX = 24;
constexpr int32_t kPadY = 16;
constexpr int32_t kScreenMargin = 16;
constexpr int32_t kWidestLine = kScreenWidth - 2 * (kScreenMargin + kPadX);
constexpr uint32_t kBoxColour = 0x101018;
constexpr uint32_t kBorderColour = 0xD0D0D0;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kTextEdgeColour = 0x000000;
// Where a text too wide for one line is broken: after the colon.
constexpr const char* kLineBreakAfter = ": ";

KeysAndPads down_now(const GameState& game) {
  KeysAndPads now{{}, {ReadJoypadBits(1), ReadJoypadBits(2)}};
  for (int32_t k = 0; k < kKeyboardKeys; ++k) now.keys[static_cast<size_t>(k)] = game.keys[k] != 0;
  return now;
}

bool any_down(const KeysAndPads& in) { return in.keys.any() || (in.pads[0] | in.pads[1]) != 0; }

KeysAndPads down_in_both(const KeysAndPads& a, const KeysAndPads& b) {
  return KeysAndPads{a.keys & b.keys, {a.pads[0] & b.pads[0], a.pads[1] & b.pads[1]}};
}

KeysAndPads up_in(const KeysAndPads& in) { return KeysAndPads{~in.keys, {~in.pads[0], ~in.pads[1]}}; }

int32_t text_width(size_t letters) { return static_cast<int32_t>(letters) * kLetterWidth; }

uint32_t file_bit(SavedFile file) { return 1u << static_cast<uint32_t>(file); }

// Gone from the screen; what the visit has told stays noted.
void take_down(SaveNotice& notice) {
  const ToldInVisit told = notice.told;
  notice = SaveNotice{};
  notice.told = told;
}

}  // namespace

bool saved_or_noticed(GameState& game, SavedFile file, const WriteResult& result) {
  if (result.ok()) return true;
  SaveNotice& notice = game.save_notice;
  if ((notice.told.files & file_bit(file)) != 0) return true;
  take_down(notice);
  notice.file = file;
  notice.told.files |= file_bit(file);
  const int head = std::snprintf(notice.text, sizeof notice.text, "Could not save %s: ",
                                 kSavedFileWords[static_cast<int32_t>(file)]);
  std::snprintf(notice.text + head, sizeof notice.text - static_cast<size_t>(head), "%s", result.reason());
  // The system's words start a sentence; here they follow a colon.
  notice.text[head] = static_cast<char>(std::tolower(static_cast<unsigned char>(notice.text[head])));
  // The keys of the action that saved are still down: only a new press counts.
  notice.seen = down_now(game);
  return false;
}

void note_scene_visit(GameState& game) {
  ToldInVisit& told = game.save_notice.told;
  if (told.scene != game.scene) told = ToldInVisit{game.scene, 0};
}

SaveNoticeStep step_save_notice(GameState& game) {
  SaveNotice& notice = game.save_notice;
  if (notice.text[0] == '\0') return SaveNoticeStep::None;
  // Put up in the frame that left another scene, it is told in this one.
  notice.told.files |= file_bit(notice.file);
  const KeysAndPads now = down_now(game);
  if (!notice.dismissed) {
    const KeysAndPads fresh = down_in_both(now, up_in(notice.seen));
    notice.seen = now;
    if (!any_down(fresh)) return SaveNoticeStep::Holding;
    notice.dismissed = true;
    // A key held since the save counts as much as the press: the scene that
    // goes on must not take either for its own.
    notice.to_release = now;
  }
  if (any_down(down_in_both(now, notice.to_release))) return SaveNoticeStep::Holding;
  take_down(notice);
  return SaveNoticeStep::Ended;
}

bool free_of_save_notice(GameState& game, void (*go_on)(GameState&)) {
  switch (step_save_notice(game)) {
    case SaveNoticeStep::None:
      return true;
    case SaveNoticeStep::Ended:
      go_on(game);
      return false;
    case SaveNoticeStep::Holding:
      return false;
  }
  return false;
}

void draw_save_notice(const GameState& game) {
  const SaveNotice& notice = game.save_notice;
  if (!game.draw_frame || notice.text[0] == '\0' || notice.dismissed) return;
  // One line, or two broken after the colon when one would not fit.
  const char* const colon = std::strstr(notice.text, kLineBreakAfter);
  const int32_t line_count = text_width(std::strlen(notice.text)) > kWidestLine && colon != nullptr ? 2 : 1;
  char lines[2][kSaveNoticeTextCapacity] = {};
  if (line_count == 1) {
    std::snprintf(lines[0], sizeof lines[0], "%s", notice.text);
  } else {
    std::snprintf(lines[0], sizeof lines[0], "%.*s", static_cast<int>(colon - notice.text) + 1, notice.text);
    std::snprintf(lines[1], sizeof lines[1], "%s", colon + std::strlen(kLineBreakAfter));
  }
  size_t longest = 0;
  for (int32_t i = 0; i < line_count; ++i) longest = std::max(longest, std::strlen(lines[i]));
  const int32_t width = std::min(text_width(longest), kWidestLine) + 2 * kPadX;
  const int32_t height = line_count * kLineHeight + 2 * kPadY;
  const int32_t left = (kScreenWidth - width) / 2;
  const int32_t top = (kScreenHeight - height) / 2;
  DrawRectangle(left, top, left + width, top + height, kBoxColour, 1);
  DrawRectangle(left, top, left + width, top + height, kBorderColour, 0);
  SetTextStyle(kTextStyleSmooth);
  SetTextSize(kTextSize);
  for (int32_t i = 0; i < line_count; ++i) {
    const int32_t x = left + (width - text_width(std::strlen(lines[i]))) / 2;
    const int32_t y = top + kPadY + i * kLineHeight + (kLineHeight - kTextSize) / 2;
    DrawTextLine(std::max(x, left + kPadX), y, lines[i], kTextColour, kTextEdgeColour);
  }
}
