// Lifecycle, clock, input and pictures of the kit. Both backends draw through
// one SDL_Renderer: a window renderer scaled to the 800 x 600 frame, or a
// software renderer over an offscreen surface for the headless backend.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/internal.h"
#include "platform/keymap.h"
#include "platform/platform.h"

namespace {

// The frame's fixed size in pixels: the window renderer's logical size, the headless surfaces, the
// clip rectangle StartPlatform sets and the bounds BlitDirectly clips against.
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
// AppendLog drops the oldest entries once the log holds 200000, keeping the newest 100000, so one
// erase is paid for every 100000 appends rather than one per call.
constexpr size_t kLogKeep = 100000;  // entries kept once the log grows past twice this

// Changed only by SelectBackend while no session has started; almost every entry point reads it to
// choose the headless or the SDL behaviour.
Backend g_backend = Backend::Sdl;

// Kept across starts; StartSdl and WriteStartLog read the title and the windowed flag when a
// session opens.
struct Settings {
  bool windowed = true;
  std::string title;
  int icon = 0;
};
Settings g_settings;

// TearDown resets the whole session to its defaults, both after StopPlatform and after a failed
// start.
struct Session {
  bool started = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* target = nullptr;     // headless drawing surface
  SDL_Surface* presented = nullptr;  // headless: copy of the last presented frame
  // Set by HandleEvent on a quit or window-close event; ProcessMessage returns -1 from then on,
  // until TearDown resets the session.
  bool closed = false;
};
Session g_session;

// Written from the signal handler, hence volatile sig_atomic_t. No shown code clears it, so once a
// signal arrives every later ProcessMessage returns -1.
volatile std::sig_atomic_t g_signalled = 0;

// Headless input and clock.
uint32_t g_virtual_ms = 0;
// Indexed by DirectInput scan code; ReadKeyboardSnapshot copies it out as it stands.
uint8_t g_headless_keys[256] = {};
// Three entries so that pads 1 and 2 index it directly; SetPadBits and ReadJoypadBits accept only
// those two, so entry 0 is never used.
uint32_t g_headless_pads[3] = {};
// Consumed by the next headless ProcessMessage, and cleared by each successful start.
bool g_close_requested = false;
// Counted down by StartHeadless, one failure per start, until it reaches 0.
int g_failing_starts = 0;
std::vector<headless::LogEntry> g_log;

// Draw state, persistent until changed.
int g_blend_mode = 0;
// Alpha, or the additive strength, used in blend modes 1 and 2. Mode 0 ignores it but keeps it.
int g_blend_param = 255;
uint8_t g_bright[3] = {255, 255, 255};
// Read only when a picture without alpha is loaded, so changing it leaves the keyed textures of
// pictures loaded earlier as they are.
SDL_Color g_colour_key = {0, 0, 0, 255};

// When false, headless draws go through the renderer even where a direct blit is possible
// (headless::SetFastBlits).
bool g_fast_blits = true;

// Most of a frame's pictures are large and mostly transparent (frames,
// overlays), and the software renderer blends every one of their pixels.
// The headless backend blits them itself instead, through SDL's own blitter
// so every pixel comes out as the renderer's copy would make it, but only
// over the runs of each row that hold something visible.
struct Run {
  // Columns [x0, x1) in texture coordinates; x1 is one past the last pixel of the run.
  int x0 = 0;
  int x1 = 0;
};
// Neighbouring rows with the same runs share a band: a frame border costs a
// few blits for its whole height rather than one per row.
struct Band {
  // Rows [y0, y1) that share the same list of runs.
  int y0 = 0;
  int y1 = 0;
  size_t first = 0;  // runs[first, last)
  size_t last = 0;
};

// Transparent gaps narrower than this are blitted through: one more call
// costs more than the blitter spends on that many untouched pixels.
constexpr int kRunMergeGap = 32;

// Bands are sorted by y and do not overlap, and within a band the runs are sorted by x;
// BlitDirectly's binary searches rely on both orders. A row with no visible pixel belongs to no
// band.
struct DirectSource {
  SDL_Surface* surface = nullptr;  // the texture's own pixels, or a mirrored copy
  std::vector<Run> runs;
  std::vector<Band> bands;
  // Holds the bytes the mirrored surface is built over, so it must live as long as that surface.
  std::vector<uint8_t> mirrored_pixels;  // owned pixels of a mirrored copy
  DirectSource() = default;
  DirectSource(const DirectSource&) = delete;
  DirectSource& operator=(const DirectSource&) = delete;
  // A surface built over existing pixels does not free them in SDL, so freeing it here leaves the
  // texture's store, or mirrored_pixels, to their owners.
  ~DirectSource() {
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
};

// A texture with the pixels its direct blits read.
struct DrawSource {
  SDL_Texture* texture = nullptr;
  // Null when MakeDirectSource declined the picture; such pictures are always drawn through the
  // renderer.
  std::unique_ptr<DirectSource> direct;
  std::unique_ptr<DirectSource> mirrored;  // made the first time it is drawn mirrored
  DrawSource() = default;
  DrawSource(const DrawSource&) = delete;
  DrawSource& operator=(const DrawSource&) = delete;
  // The direct surfaces point into the texture's pixel store, so they go first and the texture is
  // destroyed last.
  ~DrawSource() {
    direct.reset();
    mirrored.reset();
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
};

// Pictures. Cells of one file share its textures.
struct TextureSet {
  // Drawn when trans is 0, and also when trans is set but no keyed texture was made.
  DrawSource plain;
  DrawSource keyed;  // only for pictures without alpha
};
// Cells and derived pictures hold the same TextureSet through the shared pointer, so its textures
// are freed when the last handle that uses them is erased.
struct Picture {
  std::shared_ptr<TextureSet> textures;
  SDL_Rect rect{};  // the picture's part of the textures
};
// Handles come from g_next_handle, which starts at 1 and is never reset, not even by TearDown, so
// a handle is not given out twice in a run. FindPicture rejects any handle of 0 or below.
std::unordered_map<int, Picture> g_pictures;
int g_next_handle = 1;

// Joypads in connection order.
std::vector<SDL_Joystick*> g_pads;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Only sets the flag: anything more would not be safe inside a signal handler.
void OnSignal(int) { g_signalled = 1; }

// Installs the handlers once per process; later starts find them already in place.
void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Another copy of either edition holds this lock for as long as it runs.
bool TakeInstanceLock() {
  // The descriptor stays open for the rest of the process, so a restarted session keeps the lock
  // it already holds. O_CLOEXEC keeps it out of child processes, and the lock goes when the
  // process exits and the descriptor closes.
  static int lock_fd = -1;
  if (lock_fd >= 0) return true;
  std::string path;
  // Per-user lock file; the /tmp fallback puts the user id in its name so that different users do
  // not block each other.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] != '\0') {
    path = std::string(runtime) + "/kvorn.lock";
  } else {
    path = "/tmp/kvorn-" + std::to_string(getuid()) + ".lock";
  }
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "kvorn: cannot open lock file %s\n", path.c_str());
    return false;
  }
  // LOCK_NB makes a held lock fail at once instead of waiting for the other copy to exit.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    std::fprintf(stderr, "kvorn: the game is already running\n");
    return false;
  }
  lock_fd = fd;
  return true;
}

void WriteStartLog(const char* renderer_name) {
  // Written to the current directory and truncated at every start, so it describes only the latest
  // session.
  FILE* f = std::fopen("Log.txt", "w");
  if (f == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(f, "%s kit start: %s backend, renderer %s, %s\n", when,
               g_backend == Backend::Headless ? "headless" : "SDL",
               renderer_name != nullptr ? renderer_name : "?",
               g_backend == Backend::Headless ? "offscreen 800x600"
               : g_settings.windowed          ? "window 800x600"
                                              : "full screen");
  std::fclose(f);
}

// SDL reports pads already present at start-up through the same added event as later connections;
// the instance-id check stops one pad from being listed twice.
void OpenPad(int device_index) {
  SDL_Joystick* pad = SDL_JoystickOpen(device_index);
  if (pad == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
  for (SDL_Joystick* p : g_pads) {
    if (SDL_JoystickInstanceID(p) == id) {
      SDL_JoystickClose(pad);  // reopening only bumped the reference count
      return;
    }
  }
  g_pads.push_back(pad);
}

// Erasing shifts the later pads down a place, so when pad 1 is unplugged, pad 2 is read as pad 1.
void ClosePad(SDL_JoystickID id) {
  for (auto it = g_pads.begin(); it != g_pads.end(); ++it) {
    if (SDL_JoystickInstanceID(*it) == id) {
      SDL_JoystickClose(*it);
      g_pads.erase(it);
      return;
    }
  }
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      g_session.closed = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) g_session.closed = true;
      break;
    case SDL_JOYDEVICEADDED:
      OpenPad(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      ClosePad(e.jdevice.which);
      break;
    default:
      break;
  }
}

// The order matters. The lock is taken before SDL starts, so a second copy opens no window. The
// hints are set before SDL_Init: scale quality "0" gives nearest-neighbour scaling of the logical
// frame, and background events let the pads be read while the window is out of focus.
int StartSdl() {
  if (!TakeInstanceLock()) return -1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "kvorn: SDL_Init failed: %s\n", SDL_GetError());
    return -1;
  }
  // Desktop full screen keeps the desktop's resolution; the logical size then letterboxes the 800
  // x 600 frame inside it.
  const Uint32 flags = g_settings.windowed ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
  g_session.window = SDL_CreateWindow(g_settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, kScreenW, kScreenH, flags);
  if (g_session.window == nullptr) {
    std::fprintf(stderr, "kvorn: cannot open the window: %s\n", SDL_GetError());
    SDL_Quit();
    return -1;
  }
  // An accelerated renderer is tried first; failing that, whatever renderer SDL offers with no
  // flags.
  g_session.renderer = SDL_CreateRenderer(g_session.window, -1, SDL_RENDERER_ACCELERATED);
  if (g_session.renderer == nullptr) g_session.renderer = SDL_CreateRenderer(g_session.window, -1, 0);
  if (g_session.renderer == nullptr) {
    std::fprintf(stderr, "kvorn: cannot create a renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(g_session.window);
    g_session.window = nullptr;
    SDL_Quit();
    return -1;
  }
  // Every drawing coordinate stays in 800 x 600 whatever size the window or screen has.
  SDL_RenderSetLogicalSize(g_session.renderer, kScreenW, kScreenH);
  if (!g_settings.windowed) SDL_ShowCursor(SDL_DISABLE);
  return 0;
}

// Both surfaces are ARGB8888, which PixelAt depends on when it reads the low 24 bits. Draws land
// on target; PresentFrame copies target to presented.
int StartHeadless() {
  if (g_failing_starts > 0) {
    --g_failing_starts;
    return -1;
  }
  g_session.target = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
  g_session.presented =
      SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
  // When either surface fails, the -1 leads StartPlatform to call TearDown, which frees the one
  // that was made.
  if (g_session.target == nullptr || g_session.presented == nullptr) return -1;
  SDL_FillRect(g_session.target, nullptr, SDL_MapRGB(g_session.target->format, 0, 0, 0));
  SDL_FillRect(g_session.presented, nullptr, SDL_MapRGB(g_session.presented->format, 0, 0, 0));
  g_session.renderer = SDL_CreateSoftwareRenderer(g_session.target);
  return g_session.renderer != nullptr ? 0 : -1;
}

// Textures belong to their renderer, so the pictures are cleared before it is destroyed. TearDown
// also runs after a failed start, so each step allows for a null member.
void TearDown() {
  g_pictures.clear();  // textures die before their renderer
  platform_internal::StopText();
  platform_internal::StopAudio();
  for (SDL_Joystick* pad : g_pads) SDL_JoystickClose(pad);
  g_pads.clear();
  if (g_session.renderer != nullptr) SDL_DestroyRenderer(g_session.renderer);
  if (g_session.window != nullptr) SDL_DestroyWindow(g_session.window);
  if (g_session.target != nullptr) SDL_FreeSurface(g_session.target);
  if (g_session.presented != nullptr) SDL_FreeSurface(g_session.presented);
  // Taken before the session is reset. Only the SDL backend called SDL_Init, so only it calls
  // SDL_Quit.
  const bool was_sdl = g_session.window != nullptr;
  g_session = Session{};
  if (was_sdl) SDL_Quit();
}

// Returns null for every handle while no renderer exists, so draws and size queries after
// StopPlatform do nothing.
const Picture* FindPicture(int handle) {
  if (handle <= 0 || g_session.renderer == nullptr) return nullptr;
  const auto it = g_pictures.find(handle);
  return it == g_pictures.end() ? nullptr : &it->second;
}

// Only pictures without alpha have a keyed texture; for the others trans makes no difference.
DrawSource& SourceFor(const Picture& p, int trans) {
  if (trans != 0 && p.textures->keyed.texture != nullptr) return p.textures->keyed;
  return p.textures->plain;
}

SDL_Texture* TextureFor(const Picture& p, int trans) { return SourceFor(p, trans).texture; }

// Assumes 4 bytes a pixel, which IsDirectFormat guarantees for every direct surface; memcpy avoids
// unaligned reads.
uint8_t AlphaAt(const SDL_Surface* s, int x, int y) {
  Uint32 pixel = 0;
  std::memcpy(&pixel, static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + x * 4, 4);
  return static_cast<uint8_t>((pixel & s->format->Amask) >> s->format->Ashift);
}

// Example row: visible pixels at 5–9, 20–24 and 70–79. The first run is [5,10). At x=20 the gap is
// 10, so it grows to [5,25). At x=70 the gap is 45, so a new run [70,80) starts. The row then
// joins the band above it or starts a new one.
void FindRuns(DirectSource* d) {
  const SDL_Surface* s = d->surface;
  std::vector<Run> row;
  for (int y = 0; y < s->h; ++y) {
    row.clear();
    for (int x = 0; x < s->w;) {
      if (AlphaAt(s, x, y) == 0) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < s->w && AlphaAt(s, end, y) != 0) ++end;
      if (!row.empty() && x - row.back().x1 < kRunMergeGap) {
        row.back().x1 = end;
      } else {
        row.push_back(Run{x, end});
      }
      x = end;
    }
    // The band must end exactly at this row, so an empty row in between always starts a new band.
    // The four-iterator std::equal also requires the same number of runs.
    const bool same_as_above =
        !d->bands.empty() && d->bands.back().y1 == y &&
        std::equal(row.begin(), row.end(), d->runs.begin() + static_cast<ptrdiff_t>(d->bands.back().first),
                   d->runs.begin() + static_cast<ptrdiff_t>(d->bands.back().last),
                   [](const Run& a, const Run& b) { return a.x0 == b.x0 && a.x1 == b.x1; });
    if (same_as_above) {
      d->bands.back().y1 = y + 1;
    } else if (!row.empty()) {
      const size_t first = d->runs.size();
      d->runs.insert(d->runs.end(), row.begin(), row.end());
      d->bands.push_back(Band{y, y + 1, first, d->runs.size()});
    }
  }
}

// All four are 32-bit formats with one byte per channel; AlphaAt and MirroredSource depend on 4
// bytes a pixel.
bool IsDirectFormat(Uint32 format) {
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888 ||
         format == SDL_PIXELFORMAT_RGBA8888 || format == SDL_PIXELFORMAT_BGRA8888;
}

// The software renderer keeps a streaming texture's pixels in one place for
// the texture's life, so the direct blits read them there rather than hold a
// second copy of every picture. Nothing is made when the surface is not one the
// renderer would take as it is; the caller then makes a plain texture.
void MakeDirectSource(SDL_Surface* surface, DrawSource* out) {
  // Only the headless backend blits directly. The surface needs an alpha channel and no colour
  // key, since FindRuns reads visibility from alpha alone; keyed pictures arrive here with the key
  // already turned into alpha.
  if (g_backend != Backend::Headless || surface->format->Amask == 0 || !IsDirectFormat(surface->format->format) ||
      SDL_HasColorKey(surface) == SDL_TRUE) {
    return;
  }
  // A streaming texture, so that locking it hands back a pointer to the renderer's own pixel
  // store.
  SDL_Texture* texture = SDL_CreateTexture(g_session.renderer, surface->format->format, SDL_TEXTUREACCESS_STREAMING,
                                           surface->w, surface->h);
  if (texture == nullptr) return;
  void* pixels = nullptr;
  int pitch = 0;
  // The update copies the picture in. The lock yields where it now lives; that pointer is kept
  // after the unlock, as the note above the function relies on.
  if (SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0 ||
      SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    SDL_DestroyTexture(texture);
    return;
  }
  SDL_UnlockTexture(texture);
  // Set so that the renderer paths (stretched, rotated, mirrored cells) blend this texture's alpha
  // as well.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  auto direct = std::make_unique<DirectSource>();
  direct->surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, surface->w, surface->h, 32, pitch, surface->format->format);
  if (direct->surface == nullptr) {
    SDL_DestroyTexture(texture);
    return;
  }
  FindRuns(direct.get());
  out->texture = texture;
  out->direct = std::move(direct);
}

// The renderer flips a whole texture into a copy of the same format and
// blits that; a cell of a larger texture goes through a converted copy
// instead, whose blend rounds differently, so cells keep the renderer path.
DirectSource* MirroredSource(DrawSource& source) {
  if (source.mirrored) return source.mirrored.get();
  const SDL_Surface* s = source.direct->surface;
  auto mirrored = std::make_unique<DirectSource>();
  const size_t row_bytes = static_cast<size_t>(s->w) * 4;
  mirrored->mirrored_pixels.resize(row_bytes * static_cast<size_t>(s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* from = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    uint8_t* to = mirrored->mirrored_pixels.data() + row_bytes * static_cast<size_t>(y);
    for (int x = 0; x < s->w; ++x) std::memcpy(to + (s->w - 1 - x) * 4, from + x * 4, 4);
  }
  mirrored->surface = SDL_CreateRGBSurfaceWithFormatFrom(mirrored->mirrored_pixels.data(), s->w, s->h, 32,
                                                         static_cast<int>(row_bytes), s->format->format);
  // Nothing is cached on failure, so the caller falls back to the renderer and the next mirrored
  // draw tries again.
  if (mirrored->surface == nullptr) return nullptr;
  FindRuns(mirrored.get());
  source.mirrored = std::move(mirrored);
  return source.mirrored.get();
}

bool CanBlitDirectly(const DrawSource& source) {
  return g_fast_blits && source.direct && g_session.target != nullptr;
}

// Blits `src` (texture coordinates) with its top left at (dx, dy), as the
// renderer's unscaled copy would.
void BlitDirectly(const DirectSource& d, const SDL_Rect& src, int dx, int dy) {
  const int cx0 = std::max(dx, 0);
  const int cy0 = std::max(dy, 0);
  const int cx1 = std::min(dx + src.w, kScreenW);
  const int cy1 = std::min(dy + src.h, kScreenH);
  if (cx1 <= cx0 || cy1 <= cy0) return;
  const int sx0 = src.x + (cx0 - dx);
  const int sx1 = src.x + (cx1 - dx);
  const int sy0 = src.y + (cy0 - dy);
  const int sy1 = src.y + (cy1 - dy);
  // Whatever the renderer still holds must reach the frame first.
  SDL_RenderFlush(g_session.renderer);
  // The settings ApplyDrawState gives the texture, so the blitter is the one
  // the renderer would pick; a fully transparent pixel leaves the frame as it
  // is under every one of them.
  SDL_SetSurfaceBlendMode(d.surface, g_blend_mode == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(d.surface, static_cast<Uint8>(g_blend_mode == 0 ? 255 : g_blend_param));
  SDL_SetSurfaceColorMod(d.surface, g_bright[0], g_bright[1], g_bright[2]);
  // First band whose y1 lies past sy0, that is, the first band that can touch the clipped rows.
  auto band = std::lower_bound(d.bands.begin(), d.bands.end(), sy0,
                               [](const Band& b, int y) { return b.y1 <= y; });
  for (; band != d.bands.end() && band->y0 < sy1; ++band) {
    const int y0 = std::max(band->y0, sy0);
    const int y1 = std::min(band->y1, sy1);
    const auto runs_end = d.runs.begin() + static_cast<ptrdiff_t>(band->last);
    // First run whose right end lies past sx0; the loop below stops at the first run starting at
    // or past sx1.
    auto run = std::lower_bound(d.runs.begin() + static_cast<ptrdiff_t>(band->first), runs_end, sx0,
                                [](const Run& r, int x) { return r.x1 <= x; });
    for (; run != runs_end && run->x0 < sx1; ++run) {
      const int x0 = std::max(run->x0, sx0);
      const int x1 = std::min(run->x1, sx1);
      SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
      SDL_Rect to{dx + (x0 - src.x), dy + (y0 - src.y), x1 - x0, y1 - y0};
      // SDL_LowerBlit does no clipping, which is why both rectangles were kept inside the texture
      // and the frame above.
      SDL_LowerBlit(d.surface, &from, g_session.target, &to);
    }
  }
}

// Each call takes a new handle, so a grid of n cells uses n consecutive handles.
int AddPicture(const std::shared_ptr<TextureSet>& textures, const SDL_Rect& rect) {
  const int handle = g_next_handle++;
  g_pictures[handle] = Picture{textures, rect};
  return handle;
}

// Loads a file into textures; the size of the whole picture goes to w, h.
std::shared_ptr<TextureSet> LoadTextures(const char* path, int* w, int* h) {
  if (path == nullptr || g_session.renderer == nullptr) return nullptr;
  SDL_Surface* surface = IMG_Load(path);
  if (surface == nullptr) return nullptr;
  auto set = std::make_shared<TextureSet>();
  // A colour key stored in the file counts as alpha too, so such pictures get no keyed texture.
  const bool has_alpha = surface->format->Amask != 0 || SDL_HasColorKey(surface) == SDL_TRUE;
  MakeDirectSource(surface, &set->plain);
  if (set->plain.texture == nullptr) set->plain.texture = SDL_CreateTextureFromSurface(g_session.renderer, surface);
  if (!has_alpha && set->plain.texture != nullptr) {
    // Converted to ARGB8888 so that mapping the key colour, and the alpha conversion below, work
    // in a known format.
    SDL_Surface* keyed = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (keyed != nullptr) {
      SDL_SetColorKey(keyed, SDL_TRUE,
                      SDL_MapRGB(keyed->format, g_colour_key.r, g_colour_key.g, g_colour_key.b));
      // Made from the key the way the renderer makes its texture: converting
      // turns the keyed colour into transparent pixels.
      SDL_Surface* alpha = SDL_ConvertSurfaceFormat(keyed, SDL_PIXELFORMAT_ARGB8888, 0);
      if (alpha != nullptr) {
        // The key is cleared because MakeDirectSource refuses keyed surfaces; the transparency now
        // sits in the alpha channel.
        SDL_SetColorKey(alpha, SDL_FALSE, 0);
        MakeDirectSource(alpha, &set->keyed);
        SDL_FreeSurface(alpha);
      }
      // When no direct source was made, the renderer builds the keyed texture from the keyed
      // surface itself.
      if (set->keyed.texture == nullptr) set->keyed.texture = SDL_CreateTextureFromSurface(g_session.renderer, keyed);
      SDL_FreeSurface(keyed);
    }
  }
  *w = surface->w;
  *h = surface->h;
  SDL_FreeSurface(surface);
  if (set->plain.texture == nullptr) return nullptr;
  return set;
}

void AppendLog(headless::LogEntry entry) {
  if (g_log.size() >= 2 * kLogKeep) g_log.erase(g_log.begin(), g_log.end() - kLogKeep);
  g_log.push_back(std::move(entry));
}

// Draw state is global and textures are shared between pictures, so it is applied before every
// copy. A null centre makes SDL rotate about the centre of dst.
void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double degrees,
          SDL_RendererFlip flip) {
  platform_internal::ApplyDrawState(texture);
  SDL_RenderCopyExF(g_session.renderer, texture, &src, &dst, degrees, nullptr, flip);
}

}  // namespace

namespace platform_internal {

bool IsHeadless() { return g_backend == Backend::Headless; }
SDL_Renderer* Renderer() { return g_session.renderer; }
uint32_t ClockMs() { return timeGetTime(); }

// Does nothing outside the headless backend. The entry keeps a string_view of op, so op must
// outlive the log, as a string literal does.
void Record(const char* op, int handle, int x, int y, int a, int b) {
  if (g_backend != Backend::Headless) return;
  AppendLog(headless::LogEntry{op, handle, x, y, a, b});
}

// Mode 0 still uses BLEND with alpha mod 255, so a picture's own alpha keeps working; mode 1
// scales alpha by the parameter; mode 2 adds, scaled by the parameter.
void ApplyDrawState(SDL_Texture* texture) {
  SDL_SetTextureBlendMode(texture, g_blend_mode == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(g_blend_mode == 0 ? 255 : g_blend_param));
  SDL_SetTextureColorMod(texture, g_bright[0], g_bright[1], g_bright[2]);
}

}  // namespace platform_internal

// ---- Backend selection ------------------------------------------------------

void SelectBackend(Backend backend) {
  // Ignored once a session has started; the backend can change only between sessions.
  if (!g_session.started) g_backend = backend;
}
Backend CurrentBackend() { return g_backend; }

// ---- Lifecycle --------------------------------------------------------------

void SetScreenMode(int, int, int, int) {
  // The frame is always 800 x 600 at 32 bits; nothing else is offered.
}
void SetWindowIcon(int resource) { g_settings.icon = resource; }
void SetWindowTitle(const char* title) { g_settings.title = title != nullptr ? title : ""; }
void ChangeWindowMode(int windowed) { g_settings.windowed = windowed != 0; }

// A second start stops the running session first. After a successful start the draw state returns
// to its defaults (no blend, full brightness), the frame is cleared and the generator is seeded.
int StartPlatform() {
  if (g_session.started) StopPlatform();
  InstallSignalHandlers();
  const int result = g_backend == Backend::Headless ? StartHeadless() : StartSdl();
  if (result != 0) {
    TearDown();
    return -1;
  }
  g_session.started = true;
  // A close requested before this start does not end the new session.
  g_close_requested = false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(g_session.renderer, &info);
  WriteStartLog(info.name);
  platform_internal::StartAudio(g_backend == Backend::Sdl);
  SetBlendMode(0, 255);
  SetDrawBrightness(255, 255, 255);
  // Keeps full screen's letterbox bars black whatever is drawn off the frame.
  const SDL_Rect frame{0, 0, kScreenW, kScreenH};
  SDL_RenderSetClipRect(g_session.renderer, &frame);
  ClearDrawTarget();
  // Under the headless backend this is the virtual clock, which carries over between sessions, so
  // runs that start at the same virtual time draw the same numbers.
  SeedRandom(timeGetTime());
  return 0;
}

void StopPlatform() {
  TearDown();
}

// The headless backend polls no events. A requested close ends one call, while a signal ends every
// call from then on.
int ProcessMessage() {
  if (g_backend == Backend::Headless) {
    if (g_signalled != 0) return -1;
    if (g_close_requested) {
      g_close_requested = false;
      return -1;
    }
    return 0;
  }
  // Before a start, only a signal counts.
  if (!g_session.started) return g_signalled != 0 ? -1 : 0;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  // A minimised game waits here rather than running frames nobody sees.
  while (!g_session.closed && g_signalled == 0 &&
         (SDL_GetWindowFlags(g_session.window) & SDL_WINDOW_MINIMIZED) != 0) {
    if (SDL_WaitEventTimeout(&event, 100) != 0) HandleEvent(event);
  }
  return (g_session.closed || g_signalled != 0) ? -1 : 0;
}

// ---- Clock ------------------------------------------------------------------

uint32_t timeGetTime() {
  if (g_backend == Backend::Headless) return g_virtual_ms;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds since an arbitrary monotonic start, cut to 32 bits: the value wraps after 2^32
  // ms, about 49.7 days.
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

// The headless sleep returns at once and only moves the virtual clock.
void Sleep(uint32_t ms) {
  if (g_backend == Backend::Headless) {
    g_virtual_ms += ms;
    return;
  }
  SDL_Delay(ms);
}

// ---- Input ------------------------------------------------------------------

void ReadKeyboardSnapshot(uint8_t* keys) {
  // Zeroed first, so keys the map does not cover read 0, and before an SDL start the snapshot is
  // all zeros.
  if (keys == nullptr) return;
  std::fill(keys, keys + 256, uint8_t{0});
  if (g_backend == Backend::Headless) {
    std::copy(g_headless_keys, g_headless_keys + 256, keys);
    return;
  }
  if (!g_session.started) return;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int sc = 0; sc < count; ++sc) {
    if (state[sc] == 0) continue;
    const int dik = platform_internal::SdlScancodeToDik(sc);
    // Only codes the key map returns as positive are set; the map decides which SDL keys have a
    // DirectInput code.
    if (dik > 0) keys[dik] = 1;
  }
}

// Takes a full snapshot to answer for one key.
bool IsKeyDown(int scan_code) {
  if (scan_code < 0 || scan_code > 255) return false;
  uint8_t keys[256];
  ReadKeyboardSnapshot(keys);
  return keys[scan_code] != 0;
}

uint32_t ReadJoypadBits(int pad) {
  if (pad < 1 || pad > 2) return 0;
  if (g_backend == Backend::Headless) return g_headless_pads[pad];
  if (!g_session.started || static_cast<size_t>(pad) > g_pads.size()) return 0;
  SDL_Joystick* joy = g_pads[static_cast<size_t>(pad - 1)];
  uint32_t bits = 0;
  // Half of the axis range: a stick pushed more than halfway counts as a direction. For example,
  // y=20000 sets the down bit (bit 0).
  constexpr int kHalf = 16384;
  if (SDL_JoystickNumAxes(joy) >= 2) {
    const int x = SDL_JoystickGetAxis(joy, 0);
    const int y = SDL_JoystickGetAxis(joy, 1);
    if (y > kHalf) bits |= 1u;
    if (x < -kHalf) bits |= 2u;
    if (x > kHalf) bits |= 4u;
    if (y < -kHalf) bits |= 8u;
  }
  // Hat bits are ORed with the stick's, so either one moves the player.
  if (SDL_JoystickNumHats(joy) >= 1) {
    const Uint8 hat = SDL_JoystickGetHat(joy, 0);
    if ((hat & SDL_HAT_DOWN) != 0) bits |= 1u;
    if ((hat & SDL_HAT_LEFT) != 0) bits |= 2u;
    if ((hat & SDL_HAT_RIGHT) != 0) bits |= 4u;
    if ((hat & SDL_HAT_UP) != 0) bits |= 8u;
  }
  // 28 buttons fill bits 4 to 31, the top of the 32-bit result.
  const int buttons = std::min(SDL_JoystickNumButtons(joy), 28);
  for (int b = 0; b < buttons; ++b) {
    if (SDL_JoystickGetButton(joy, b) != 0) bits |= 1u << (4 + b);
  }
  return bits;
}

void GetLocalDateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                      int32_t* second) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (year != nullptr) *year = local.tm_year + 1900;
  if (month != nullptr) *month = local.tm_mon + 1;
  if (day != nullptr) *day = local.tm_mday;
  if (hour != nullptr) *hour = local.tm_hour;
  if (minute != nullptr) *minute = local.tm_min;
  if (second != nullptr) *second = local.tm_sec;
}

// ---- Pictures ---------------------------------------------------------------

int LoadImageFile(const char* path) {
  int w = 0;
  int h = 0;
  const auto textures = LoadTextures(path, &w, &h);
  // Logs the handle AddPicture is about to take, since nothing between here and there uses
  // g_next_handle.
  platform_internal::Record("LoadImageFile", textures ? g_next_handle : -1, w, h, 0, 0);
  if (!textures) return -1;
  return AddPicture(textures, SDL_Rect{0, 0, w, h});
}

int LoadImageGrid(const char* path, int count, int across, int down, int cell_w, int cell_h,
                  int* handles) {
  int w = 0;
  int h = 0;
  const auto textures = LoadTextures(path, &w, &h);
  // Logs the handle the first cell will get; the arguments are checked only afterwards.
  platform_internal::Record("LoadImageGrid", textures ? g_next_handle : -1, count, across, cell_w,
                            cell_h);
  if (!textures || count <= 0 || across <= 0 || down <= 0 || cell_w <= 0 || cell_h <= 0 ||
      count > across * down || handles == nullptr) {
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    // Row by row. With across=4 and 32 x 32 cells, cell 5 sits at x=(5%4)*32=32, y=(5/4)*32=32.
    const SDL_Rect cell{(i % across) * cell_w, (i / across) * cell_h, cell_w, cell_h};
    handles[i] = AddPicture(textures, cell);
  }
  return 0;
}

// The rectangle is relative to the source picture and must fit inside it, and the result shares
// its textures. Example: a cell at (64,0) of size 32 x 32 with x=8, y=4, w=h=16 yields texture
// rectangle (72,4,16,16).
int DeriveSubImage(int x, int y, int w, int h, int source) {
  const Picture* p = FindPicture(source);
  if (p == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > p->rect.w || y + h > p->rect.h) {
    return -1;
  }
  const SDL_Rect rect{p->rect.x + x, p->rect.y + y, w, h};
  const auto textures = p->textures;
  return AddPicture(textures, rect);
}

int DeleteImage(int handle) {
  // Erasing drops this handle's share of the textures; they are freed once no other cell holds
  // them.
  return g_pictures.erase(handle) != 0 ? 0 : -1;
}

void DeleteAllImages() { g_pictures.clear(); }

bool GetImageSize(int handle, int* w, int* h) {
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return false;
  if (w != nullptr) *w = p->rect.w;
  if (h != nullptr) *h = p->rect.h;
  return true;
}

// ---- Drawing ----------------------------------------------------------------

void SetDrawTarget(int) {
  // Only the back buffer is ever drawn to.
}

// Takes effect for pictures loaded afterwards.
void SetColourKey(int r, int g, int b) {
  g_colour_key = SDL_Color{static_cast<Uint8>(Clamp255(r)), static_cast<Uint8>(Clamp255(g)),
                           static_cast<Uint8>(Clamp255(b)), 255};
}

void ClearDrawTarget() {
  if (g_session.renderer == nullptr) return;
  // NONE, so the clear writes opaque black whatever blend mode a rectangle draw left on the
  // renderer.
  SDL_SetRenderDrawBlendMode(g_session.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(g_session.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_session.renderer);
}

void PresentFrame() {
  if (g_session.renderer == nullptr) return;
  if (g_backend == Backend::Headless) {
    // Queued renderer commands must reach target before it is copied.
    SDL_RenderFlush(g_session.renderer);
    // Presenting is a copy: a pixel whose alpha a blend left below 255 must
    // not mix with what an earlier frame showed there.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(g_session.target, &mode);
    SDL_SetSurfaceBlendMode(g_session.target, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(g_session.target, nullptr, g_session.presented, nullptr);
    // The target keeps its previous blend mode and its contents; the next frame is cleared only
    // when the game clears it.
    SDL_SetSurfaceBlendMode(g_session.target, mode);
    platform_internal::Record("PresentFrame", 0, 0, 0, 0, 0);
    return;
  }
  SDL_RenderPresent(g_session.renderer);
}

void DrawImage(int x, int y, int handle, int trans) {
  // Logged before the handle is checked, so draws of unknown handles still show in the log.
  platform_internal::Record("DrawImage", handle, x, y, trans, 0);
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  const DrawSource& source = SourceFor(*p, trans);
  if (CanBlitDirectly(source)) {
    BlitDirectly(*source.direct, p->rect, x, y);
    return;
  }
  const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(p->rect.w),
                      static_cast<float>(p->rect.h)};
  Copy(source.texture, p->rect, dst, 0.0, SDL_FLIP_NONE);
}

void DrawImageMirrored(int x, int y, int handle, int trans) {
  platform_internal::Record("DrawImageMirrored", handle, x, y, trans, 0);
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  DrawSource& source = SourceFor(*p, trans);
  // Only a picture that covers its whole texture is mirrored directly; cells and derived pictures
  // take the renderer path, as the note above MirroredSource explains.
  if (CanBlitDirectly(source) && p->rect.x == 0 && p->rect.y == 0 && p->rect.w == source.direct->surface->w &&
      p->rect.h == source.direct->surface->h) {
    if (const DirectSource* mirrored = MirroredSource(source)) {
      BlitDirectly(*mirrored, p->rect, x, y);
      return;
    }
  }
  const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(p->rect.w),
                      static_cast<float>(p->rect.h)};
  Copy(source.texture, p->rect, dst, 0.0, SDL_FLIP_HORIZONTAL);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  platform_internal::Record("DrawImageStretched", handle, x1, y1, x2, y2);
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  // A reversed rectangle draws the picture flipped along that axis.
  int flip = SDL_FLIP_NONE;
  if (x2 < x1) {
    std::swap(x1, x2);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (y2 < y1) {
    std::swap(y1, y2);
    flip |= SDL_FLIP_VERTICAL;
  }
  // A rectangle with no width or no height draws nothing.
  if (x2 == x1 || y2 == y1) return;
  const SDL_FRect dst{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
                      static_cast<float>(y2 - y1)};
  Copy(TextureFor(*p, trans), p->rect, dst, 0.0, static_cast<SDL_RendererFlip>(flip));
}

void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, int trans) {
  // Scale and angle are logged times 1000, truncated to int.
  platform_internal::Record("DrawImageRotated", handle, cx, cy, static_cast<int>(scale * 1000.0),
                            static_cast<int>(angle * 1000.0));
  const Picture* p = FindPicture(handle);
  // !(scale > 0.0) also rejects NaN.
  if (p == nullptr || !(scale > 0.0) || !std::isfinite(angle)) return;
  const double w = p->rect.w * scale;
  const double h = p->rect.h * scale;
  // Centred on (cx, cy). Example: a 64 x 32 picture at scale 2 about (400,300) gets dst
  // (336,268,128,64); the angle is in radians and becomes degrees for SDL.
  const SDL_FRect dst{static_cast<float>(cx - w / 2.0), static_cast<float>(cy - h / 2.0),
                      static_cast<float>(w), static_cast<float>(h)};
  Copy(TextureFor(*p, trans), p->rect, dst, angle * 180.0 / M_PI, SDL_FLIP_NONE);
}

void DrawImagePart(int dx, int dy, int sx, int sy, int w, int h, int handle, int trans) {
  platform_internal::Record("DrawImagePart", handle, dx, dy, sx, sy);
  const Picture* p = FindPicture(handle);
  if (p == nullptr || w <= 0 || h <= 0) return;
  // Keep the source inside the picture; the destination moves with the cut.
  int x0 = std::max(sx, 0);
  int y0 = std::max(sy, 0);
  const int x1 = std::min(sx + w, p->rect.w);
  const int y1 = std::min(sy + h, p->rect.h);
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect src{p->rect.x + x0, p->rect.y + y0, x1 - x0, y1 - y0};
  const DrawSource& source = SourceFor(*p, trans);
  if (CanBlitDirectly(source)) {
    BlitDirectly(*source.direct, src, dx + (x0 - sx), dy + (y0 - sy));
    return;
  }
  const SDL_FRect dst{static_cast<float>(dx + (x0 - sx)), static_cast<float>(dy + (y0 - sy)),
                      static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
  Copy(TextureFor(*p, trans), src, dst, 0.0, SDL_FLIP_NONE);
}

void DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  // The colour goes in the handle field of the log.
  platform_internal::Record("DrawRectangle", static_cast<int>(colour & 0xffffffu), x1, y1, x2, y2);
  if (g_session.renderer == nullptr) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 == x1 || y2 == y1) return;
  // Brightness scales each channel with integer division: red 200 at brightness 128 becomes
  // 200*128/255 = 100.
  const int r = static_cast<int>((colour >> 16) & 0xffu) * g_bright[0] / 255;
  const int g = static_cast<int>((colour >> 8) & 0xffu) * g_bright[1] / 255;
  const int b = static_cast<int>(colour & 0xffu) * g_bright[2] / 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  int alpha = 255;
  // Mode 0 leaves the blend mode at NONE, so the rectangle overwrites opaquely.
  if (g_blend_mode == 1) {
    mode = SDL_BLENDMODE_BLEND;
    alpha = g_blend_param;
  } else if (g_blend_mode == 2) {
    mode = SDL_BLENDMODE_ADD;
    alpha = g_blend_param;
  }
  SDL_SetRenderDrawBlendMode(g_session.renderer, mode);
  SDL_SetRenderDrawColor(g_session.renderer, static_cast<Uint8>(r), static_cast<Uint8>(g),
                         static_cast<Uint8>(b), static_cast<Uint8>(alpha));
  const SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
  if (fill != 0) {
    SDL_RenderFillRect(g_session.renderer, &rect);
  } else {
    SDL_RenderDrawRect(g_session.renderer, &rect);
  }
}

void SetBlendMode(int mode, int param) {
  // Any unknown mode becomes 0. The parameter is clamped and kept even then, for a later switch to
  // mode 1 or 2.
  g_blend_mode = (mode == 1 || mode == 2) ? mode : 0;
  g_blend_param = Clamp255(param);
}

void SetDrawBrightness(int r, int g, int b) {
  g_bright[0] = static_cast<uint8_t>(Clamp255(r));
  g_bright[1] = static_cast<uint8_t>(Clamp255(g));
  g_bright[2] = static_cast<uint8_t>(Clamp255(b));
}

// ---- Headless hooks ---------------------------------------------------------

namespace headless {

void SetKey(int scan_code, bool down) {
  // Scan codes outside 0–255 are ignored.
  if (scan_code >= 0 && scan_code < 256) g_headless_keys[scan_code] = down ? 1 : 0;
}
void ClearKeys() { std::fill(std::begin(g_headless_keys), std::end(g_headless_keys), uint8_t{0}); }
void SetPadBits(int pad, uint32_t bits) {
  if (pad >= 1 && pad <= 2) g_headless_pads[pad] = bits;
}
void RequestClose() { g_close_requested = true; }
// A negative count counts as 0.
void FailStarts(int n) { g_failing_starts = std::max(n, 0); }
uint32_t Now() { return g_virtual_ms; }
void AdvanceClock(uint32_t ms) { g_virtual_ms += ms; }
void SetClock(uint32_t ms) { g_virtual_ms = ms; }

bool SaveScreenshot(const std::string& path) {
  // The presented copy exists only during a headless session; before the first PresentFrame it is
  // black.
  if (g_session.presented == nullptr) return false;
  return IMG_SavePNG(g_session.presented, path.c_str()) == 0;
}

const std::vector<LogEntry>& Log() { return g_log; }
void ClearLog() { g_log.clear(); }
// Affects draws from the next call on; no picture needs rebuilding.
void SetFastBlits(bool on) { g_fast_blits = on; }

uint32_t PixelAt(int x, int y) {
  const SDL_Surface* s = g_session.presented;
  // Outside the frame, or with no session, it returns 0, the same as a black pixel.
  if (s == nullptr || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
  return pixel & 0xffffffu;  // ARGB8888: the low 24 bits are RRGGBB
}

}  // namespace headless
