// The game kit: window, frame buffer, pictures, text, input, sound, clock and
// the random generator. Only src/platform includes SDL; the game sees these
// operations and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Backend selection (before StartPlatform) -------------------------------

enum class Backend { Sdl, Headless };
void SelectBackend(Backend backend);
Backend CurrentBackend();

// ---- Lifecycle --------------------------------------------------------------

// First thing in the program, before the game object is built: SIGTERM,
// SIGINT and SIGHUP end the game as a close does, a write to a closed pipe
// fails instead of ending it, and under an address-space limit (ulimit -v)
// the threads share one heap. False, with one line on stderr saying what the
// game needs and what the limit is, when that limit is too small to run in.
bool PrepareProcess();

// Settings that take effect at the next StartPlatform.
void SetScreenMode(int width, int height, int bits, int hz);
void SetWindowIcon(int resource);
void SetWindowTitle(const char* title);
void ChangeWindowMode(int windowed);  // 1 windowed, 0 full screen
// For the window programs: where SDL finds no display and would fall back to
// a video driver that shows nothing (offscreen, dummy) that SDL_VIDEODRIVER
// did not name, the start fails with one line on stderr naming the display.
void RequireDisplay(bool required);

// 0 on success; -1 on failure or while another copy of either edition runs.
int StartPlatform();
void StopPlatform();
// Pumps events; negative once the window has been closed, a signal has told
// the game to end, or the display has been lost.
int ProcessMessage();
// Whether the connection to the display broke (said on stderr when it did);
// stays true after the kit stops, for the program's exit status.
bool DisplayLost();

// ---- Clock ------------------------------------------------------------------

uint32_t timeGetTime();
void Sleep(uint32_t ms);

// ---- Input ------------------------------------------------------------------

// 256 bytes by DirectInput scan code, 1 while the key is down.
void ReadKeyboardSnapshot(uint8_t* keys);
bool IsKeyDown(int scan_code);
// pad 1 or 2: bit 0 down, 1 left, 2 right, 3 up, bit 4 + n - 1 button n.
uint32_t ReadJoypadBits(int pad);
// Usual key names ("Left", "Z", "Space", "LShift", ...) to DirectInput scan
// codes and back; -1 / "" when unknown. Used by input scripts.
int KeyNameToScanCode(const std::string& name);
std::string ScanCodeToKeyName(int scan_code);

void GetLocalDateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                      int32_t* second);

// ---- Random -----------------------------------------------------------------

// MT19937 with the 1998 reference seeding (not std::mt19937's seeding).
void SeedRandom(uint32_t seed);
// floor(g * (n + 1) / 2^32) of the next tempered output g: one output per call.
int32_t RandomUpTo(int32_t n);
// Number of outputs taken since the last SeedRandom (tests count draws with it).
uint64_t RandomDrawCount();

// ---- Pictures ---------------------------------------------------------------

int LoadImageFile(const char* path);
// Starts decoding the file on the kit's worker thread, so that a later load of
// it finds its pixels ready; changes nothing else (handles come from loads).
void PrefetchImageFile(const char* path);
// Lets go of what a PrefetchImageFile of the file made, or is making, that no
// load has taken: the file was asked for ahead and will not be loaded after all.
void ForgetPrefetchedImage(const char* path);
// Cells are filled row by row into handles[0..count-1]; -1 when the file cannot be loaded.
int LoadImageGrid(const char* path, int count, int across, int down, int cell_w, int cell_h,
                  int* handles);
int DeriveSubImage(int x, int y, int w, int h, int source);
int DeleteImage(int handle);
void DeleteAllImages();
// Size of a loaded picture; false for a handle that holds none.
bool GetImageSize(int handle, int* w, int* h);

// ---- Drawing ----------------------------------------------------------------

constexpr int kBackBuffer = -2;
void SetDrawTarget(int target);
void SetColourKey(int r, int g, int b);
void ClearDrawTarget();
void PresentFrame();

void DrawImage(int x, int y, int handle, int trans);
void DrawImageMirrored(int x, int y, int handle, int trans);
void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans);
void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, int trans);
void DrawImagePart(int dx, int dy, int sx, int sy, int w, int h, int handle, int trans);
// The part (sx, sy, w, h) of the picture drawn as DrawImageStretched draws a
// whole one; nothing when the part reaches outside the picture.
void DrawImagePartStretched(int x1, int y1, int x2, int y2, int sx, int sy, int w, int h, int handle, int trans);
void DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int fill);

// mode 0 none, 1 alpha (param/255), 2 additive; param clamped to 0..255.
void SetBlendMode(int mode, int param);
void SetDrawBrightness(int r, int g, int b);

// ---- Text -------------------------------------------------------------------

void SetTextSize(int size);
void SetTextStyle(int style);
// Shift-JIS text, drawn with a Japanese-capable font, edge colour as outline.
void DrawTextLine(int x, int y, const char* sjis_text, uint32_t colour, uint32_t edge_colour);

// ---- Sound ------------------------------------------------------------------

int LoadSoundFile(const char* path, int buffers);
// Starts reading (and converting, or opening the decoders of) the file on the
// kit's worker thread, so that a later load of it with as many buffers finds
// it ready; changes nothing else.
void PrefetchSoundFile(const char* path, int buffers);
int DeleteSound(int handle);
void DeleteAllSounds();
// play_type 1 once in the background, 3 loop; restart 1 restarts from the start.
int StartSound(int handle, int play_type, int restart);
int HaltSound(int handle);
int IsSoundPlaying(int handle);
int SetSoundVolume(int volume, int handle);
int SetSoundLoopStart(int ms, int handle);

// ---- Headless backend: test and runner hooks --------------------------------

namespace headless {

struct LogEntry {
  // Names a string literal ("DrawImage", "StartSound", ...): logging a busy
  // frame's hundreds of calls must not allocate.
  std::string_view op;
  int handle = 0;
  int x = 0, y = 0, a = 0, b = 0;
};

void SetKey(int scan_code, bool down);
void ClearKeys();
void SetPadBits(int pad, uint32_t bits);
// Makes the next ProcessMessage report the window closed.
void RequestClose();
// Makes the next n StartPlatform calls fail (to test start-up failures).
void FailStarts(int n);
// Virtual clock in ms; only Sleep (and AdvanceClock) move it.
uint32_t Now();
void AdvanceClock(uint32_t ms);
void SetClock(uint32_t ms);
// Picture files asked for ahead that no load has taken yet, by path.
std::vector<std::string> PicturesAskedAhead();
// PNG of the last presented frame.
bool SaveScreenshot(const std::string& path);
const std::vector<LogEntry>& Log();
void ClearLog();
// Colour 0xRRGGBB of a pixel of the last presented frame.
uint32_t PixelAt(int x, int y);

}  // namespace headless

// ---- SDL backend: test hook -------------------------------------------------

namespace window {

// What the window shows after the last PresentFrame, read back from the
// renderer: 0xRRGGBB row by row; false when no window is open.
bool ReadShownPixels(std::vector<uint32_t>* pixels, int* w, int* h);

}  // namespace window
