// Keys are reported by DirectInput scan code because config.dat stores key
// bindings in those numbers; any key a player may bind needs an entry here.
#include "platform/keymap.h"

#include <array>
#include <cctype>

#include "platform/platform.h"

namespace {

// One row pairing an SDL scancode with the DirectInput code a player's binding stores and a
// printable name; several rows may share a code, as the backslash, Kana and PrintScreen rows do.
struct KeyEntry {
  SDL_Scancode sdl;
  uint8_t dik;
  const char* name;  // first entry of a code gives the name reported back
};

// Order matters: name lookups return the first row whose name or code matches, so of two rows with
// the same code the earlier gives the name reported back, and each SDL scancode is kept only from
// its first row.
constexpr KeyEntry kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, "Escape"},
    {SDL_SCANCODE_1, 0x02, "1"},
    {SDL_SCANCODE_2, 0x03, "2"},
    {SDL_SCANCODE_3, 0x04, "3"},
    {SDL_SCANCODE_4, 0x05, "4"},
    {SDL_SCANCODE_5, 0x06, "5"},
    {SDL_SCANCODE_6, 0x07, "6"},
    {SDL_SCANCODE_7, 0x08, "7"},
    {SDL_SCANCODE_8, 0x09, "8"},
    {SDL_SCANCODE_9, 0x0A, "9"},
    {SDL_SCANCODE_0, 0x0B, "0"},
    {SDL_SCANCODE_MINUS, 0x0C, "Minus"},
    {SDL_SCANCODE_EQUALS, 0x0D, "Equals"},
    {SDL_SCANCODE_BACKSPACE, 0x0E, "Backspace"},
    {SDL_SCANCODE_TAB, 0x0F, "Tab"},
    {SDL_SCANCODE_Q, 0x10, "Q"},
    {SDL_SCANCODE_W, 0x11, "W"},
    {SDL_SCANCODE_E, 0x12, "E"},
    {SDL_SCANCODE_R, 0x13, "R"},
    {SDL_SCANCODE_T, 0x14, "T"},
    {SDL_SCANCODE_Y, 0x15, "Y"},
    {SDL_SCANCODE_U, 0x16, "U"},
    {SDL_SCANCODE_I, 0x17, "I"},
    {SDL_SCANCODE_O, 0x18, "O"},
    {SDL_SCANCODE_P, 0x19, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, "LBracket"},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, "RBracket"},
    {SDL_SCANCODE_RETURN, 0x1C, "Return"},
    {SDL_SCANCODE_LCTRL, 0x1D, "LCtrl"},
    {SDL_SCANCODE_A, 0x1E, "A"},
    {SDL_SCANCODE_S, 0x1F, "S"},
    {SDL_SCANCODE_D, 0x20, "D"},
    {SDL_SCANCODE_F, 0x21, "F"},
    {SDL_SCANCODE_G, 0x22, "G"},
    {SDL_SCANCODE_H, 0x23, "H"},
    {SDL_SCANCODE_J, 0x24, "J"},
    {SDL_SCANCODE_K, 0x25, "K"},
    {SDL_SCANCODE_L, 0x26, "L"},
    {SDL_SCANCODE_SEMICOLON, 0x27, "Semicolon"},
    {SDL_SCANCODE_APOSTROPHE, 0x28, "Apostrophe"},
    {SDL_SCANCODE_GRAVE, 0x29, "Grave"},
    {SDL_SCANCODE_LSHIFT, 0x2A, "LShift"},
    {SDL_SCANCODE_BACKSLASH, 0x2B, "Backslash"},
    {SDL_SCANCODE_NONUSHASH, 0x2B, "Backslash"},  // same position, same code
    {SDL_SCANCODE_Z, 0x2C, "Z"},
    {SDL_SCANCODE_X, 0x2D, "X"},
    {SDL_SCANCODE_C, 0x2E, "C"},
    {SDL_SCANCODE_V, 0x2F, "V"},
    {SDL_SCANCODE_B, 0x30, "B"},
    {SDL_SCANCODE_N, 0x31, "N"},
    {SDL_SCANCODE_M, 0x32, "M"},
    {SDL_SCANCODE_COMMA, 0x33, "Comma"},
    {SDL_SCANCODE_PERIOD, 0x34, "Period"},
    {SDL_SCANCODE_SLASH, 0x35, "Slash"},
    {SDL_SCANCODE_RSHIFT, 0x36, "RShift"},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, "KPMultiply"},
    {SDL_SCANCODE_LALT, 0x38, "LAlt"},
    {SDL_SCANCODE_SPACE, 0x39, "Space"},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, "CapsLock"},
    {SDL_SCANCODE_F1, 0x3B, "F1"},
    {SDL_SCANCODE_F2, 0x3C, "F2"},
    {SDL_SCANCODE_F3, 0x3D, "F3"},
    {SDL_SCANCODE_F4, 0x3E, "F4"},
    {SDL_SCANCODE_F5, 0x3F, "F5"},
    {SDL_SCANCODE_F6, 0x40, "F6"},
    {SDL_SCANCODE_F7, 0x41, "F7"},
    {SDL_SCANCODE_F8, 0x42, "F8"},
    {SDL_SCANCODE_F9, 0x43, "F9"},
    {SDL_SCANCODE_F10, 0x44, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, "NumLock"},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, "ScrollLock"},
    {SDL_SCANCODE_KP_7, 0x47, "KP7"},
    {SDL_SCANCODE_KP_8, 0x48, "KP8"},
    {SDL_SCANCODE_KP_9, 0x49, "KP9"},
    {SDL_SCANCODE_KP_MINUS, 0x4A, "KPMinus"},
    {SDL_SCANCODE_KP_4, 0x4B, "KP4"},
    {SDL_SCANCODE_KP_5, 0x4C, "KP5"},
    {SDL_SCANCODE_KP_6, 0x4D, "KP6"},
    {SDL_SCANCODE_KP_PLUS, 0x4E, "KPPlus"},
    {SDL_SCANCODE_KP_1, 0x4F, "KP1"},
    {SDL_SCANCODE_KP_2, 0x50, "KP2"},
    {SDL_SCANCODE_KP_3, 0x51, "KP3"},
    {SDL_SCANCODE_KP_0, 0x52, "KP0"},
    {SDL_SCANCODE_KP_PERIOD, 0x53, "KPPeriod"},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, "OEM102"},
    {SDL_SCANCODE_F11, 0x57, "F11"},
    {SDL_SCANCODE_F12, 0x58, "F12"},
    {SDL_SCANCODE_F13, 0x64, "F13"},
    {SDL_SCANCODE_F14, 0x65, "F14"},
    {SDL_SCANCODE_F15, 0x66, "F15"},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, "Kana"},
    {SDL_SCANCODE_LANG3, 0x70, "Kana"},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, "Ro"},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, "Convert"},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, "NoConvert"},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, "Yen"},
    {SDL_SCANCODE_KP_EQUALS, 0x8D, "KPEquals"},
    {SDL_SCANCODE_AUDIOPREV, 0x90, "PrevTrack"},
    {SDL_SCANCODE_LANG5, 0x94, "Kanji"},
    {SDL_SCANCODE_STOP, 0x95, "Stop"},
    {SDL_SCANCODE_AUDIONEXT, 0x99, "NextTrack"},
    {SDL_SCANCODE_KP_ENTER, 0x9C, "KPEnter"},
    {SDL_SCANCODE_RCTRL, 0x9D, "RCtrl"},
    {SDL_SCANCODE_MUTE, 0xA0, "Mute"},
    {SDL_SCANCODE_CALCULATOR, 0xA1, "Calculator"},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2, "PlayPause"},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4, "MediaStop"},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, "VolumeDown"},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, "VolumeUp"},
    {SDL_SCANCODE_AC_HOME, 0xB2, "WebHome"},
    {SDL_SCANCODE_KP_COMMA, 0xB3, "KPComma"},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, "KPDivide"},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, "PrintScreen"},
    {SDL_SCANCODE_SYSREQ, 0xB7, "PrintScreen"},
    {SDL_SCANCODE_RALT, 0xB8, "RAlt"},
    {SDL_SCANCODE_PAUSE, 0xC5, "Pause"},
    {SDL_SCANCODE_HOME, 0xC7, "Home"},
    {SDL_SCANCODE_UP, 0xC8, "Up"},
    {SDL_SCANCODE_PAGEUP, 0xC9, "PageUp"},
    {SDL_SCANCODE_LEFT, 0xCB, "Left"},
    {SDL_SCANCODE_RIGHT, 0xCD, "Right"},
    {SDL_SCANCODE_END, 0xCF, "End"},
    {SDL_SCANCODE_DOWN, 0xD0, "Down"},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, "PageDown"},
    {SDL_SCANCODE_INSERT, 0xD2, "Insert"},
    {SDL_SCANCODE_DELETE, 0xD3, "Delete"},
    {SDL_SCANCODE_LGUI, 0xDB, "LWin"},
    {SDL_SCANCODE_RGUI, 0xDC, "RWin"},
    {SDL_SCANCODE_APPLICATION, 0xDD, "Menu"},
    {SDL_SCANCODE_POWER, 0xDE, "Power"},
    {SDL_SCANCODE_SLEEP, 0xDF, "Sleep"},
    {SDL_SCANCODE_AC_SEARCH, 0xE5, "WebSearch"},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6, "WebFavorites"},
    {SDL_SCANCODE_AC_REFRESH, 0xE7, "WebRefresh"},
    {SDL_SCANCODE_AC_STOP, 0xE8, "WebStop"},
    {SDL_SCANCODE_AC_FORWARD, 0xE9, "WebForward"},
    {SDL_SCANCODE_AC_BACK, 0xEA, "WebBack"},
    {SDL_SCANCODE_COMPUTER, 0xEB, "MyComputer"},
    {SDL_SCANCODE_MAIL, 0xEC, "Mail"},
    {SDL_SCANCODE_MEDIASELECT, 0xED, "MediaSelect"},
};

// Extra spellings accepted in input scripts.
struct KeyAlias {
  const char* name;
  uint8_t dik;
};
// Read only when turning a name into a code, and only after every name in kKeyTable failed, so an
// alias spelled like a table name (Grave) never decides. ScanCodeToKeyName never returns an alias:
// "PgUp" gives 0xC9, which reads back as "PageUp".
constexpr KeyAlias kKeyAliases[] = {
    {"Esc", 0x01},       {"Enter", 0x1C},     {"LControl", 0x1D}, {"RControl", 0x9D},
    {"LeftShift", 0x2A}, {"RightShift", 0x36}, {"Ctrl", 0x1D},     {"Shift", 0x2A},
    {"Alt", 0x38},       {"PgUp", 0xC9},       {"PgDn", 0xD1},     {"Ins", 0xD2},
    {"Del", 0xD3},       {"BackSpace", 0x0E},  {"Caps", 0x3A},     {"Grave", 0x29},
    {"KPStar", 0x37},    {"KPAdd", 0x4E},      {"KPSubtract", 0x4A}, {"KPDecimal", 0x53},
    {"ArrowLeft", 0xCB}, {"ArrowRight", 0xCD}, {"ArrowUp", 0xC8},  {"ArrowDown", 0xD0},
};

// Built at compile time into a table indexed by SDL scancode; it starts all zero, so a scancode
// with no row reads as 0, the "no DirectInput code" value SdlScancodeToDik reports.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildSdlToDik() {
  std::array<uint8_t, SDL_NUM_SCANCODES> table{};
  for (const KeyEntry& e : kKeyTable) {
    // The zero test keeps the first code given to a scancode if it ever appears in two rows.
    if (table[e.sdl] == 0) table[e.sdl] = e.dik;
  }
  return table;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kSdlToDik = BuildSdlToDik();

// Case-insensitive equality of whole names, compared through unsigned char because std::tolower is
// undefined for negative char values.
bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Both strings must end together: "F1" against "F10" stops the loop at i == 2 with b[2] == '0',
  // so no match; "esc" against "Escape" stops at i == 3 with b[3] == 'a', so it falls through to
  // the alias "Esc".
  return i == a.size() && b[i] == '\0';
}

}  // namespace

namespace platform_internal {

// Zero (SDL's unknown key) and anything outside the table are turned away before indexing, so any
// int is a valid argument; SDL_SCANCODE_A gives 0x1E.
int SdlScancodeToDik(int sdl_scancode) {
  if (sdl_scancode <= 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
  return kSdlToDik[sdl_scancode];
}

}  // namespace platform_internal

// A linear search of the table's names, then of the aliases, case-insensitive: "escape" gives 0x01
// and "pgdn" gives 0xD1 through its alias. Returns -1 for an unknown name, which no code in the
// table can equal since every code is a byte.
int KeyNameToScanCode(const std::string& name) {
  for (const KeyEntry& e : kKeyTable) {
    if (SameName(name, e.name)) return e.dik;
  }
  for (const KeyAlias& a : kKeyAliases) {
    if (SameName(name, a.name)) return a.dik;
  }
  return -1;
}

// Returns the name of the first table row carrying the code, so 0x2B gives "Backslash" and 0x70
// gives "Kana" whichever SDL key produced them. A code with no row, including any value outside 0
// to 255, gives an empty string.
std::string ScanCodeToKeyName(int scan_code) {
  for (const KeyEntry& e : kKeyTable) {
    if (e.dik == scan_code) return e.name;
  }
  return std::string();
}
