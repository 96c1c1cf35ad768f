// Lifecycle, window and events, clock and input of the kit, for both
// backends: a window over SDL, or an offscreen 800 x 600 frame driven by the
// headless hooks.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "platform/ahead.h"
#include "platform/file_access.h"
#include "platform/internal.h"
#include "platform/keymap.h"
#include "platform/platform.h"

namespace {

using platform_internal::kFrameH;
using platform_internal::kFrameW;
constexpr size_t kLogKeep = 100000;  // entries kept once the log grows past twice this
constexpr const char* kStartLogName = "Log.txt";

Backend g_backend = Backend::Sdl;

struct Settings {
  bool windowed = true;
  std::string title;
  int icon = 0;
  bool display_required = false;
};
Settings g_settings;

struct Session {
  bool started = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // window only: shows the frame
  SDL_Texture* shown = nullptr;      // window only: the frame's copy the renderer scales
  SDL_Surface* target = nullptr;     // the frame every draw goes to
  SDL_Surface* presented = nullptr;  // headless: copy of the last presented frame
  bool closed = false;
};
Session g_session;

// Set by the signal handler, on whichever thread the signal lands (a loading
// worker as well as the frame's), and read by the frame's thread and the
// workers.
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free flag");

// Set on the frame's thread, inside the X call that found the connection
// gone; stays set after the kit stops, for the program's exit status.
bool g_display_lost = false;
std::string g_display_name;

// Headless input and clock.
uint32_t g_virtual_ms = 0;
uint8_t g_headless_keys[256] = {};
uint32_t g_headless_pads[3] = {};
bool g_close_requested = false;
int g_failing_starts = 0;
std::vector<headless::LogEntry> g_log;

// Joypads in connection order.
std::vector<SDL_Joystick*> g_pads;

void OnSignal(int) { g_signalled.store(true, std::memory_order_relaxed); }

// A closed terminal (SIGHUP) ends the game as a close does, so that what the
// player changed is written; a write to a pipe nobody reads any more (SIGPIPE)
// fails instead of ending the game.
void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int ending : {SIGINT, SIGTERM, SIGHUP}) sigaction(ending, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit then fails the write that reaches it (EFBIG), which the
  // writer reports and recovers from, instead of ending the game on the spot.
  signal(SIGXFSZ, SIG_IGN);
}

// The runtime folder is the player's alone. Without one the lock lies in
// /tmp among every other user's files, where only a file of the player's own
// that nobody else may write is trusted.
std::string InstanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] != '\0') return std::string(runtime) + "/kvorn.lock";
  return "/tmp/kvorn-" + std::to_string(getuid()) + ".lock";
}

// Why an opened lock file is not to be trusted; null when it is.
const char* UntrustedLockFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_uid != geteuid()) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may write it";
  return nullptr;
}

// Another copy of either edition holds this lock for as long as it runs; only
// that refuses the start. A lock that cannot be taken for any other reason
// (no runtime folder any more, a folder or a link at its name, a file of
// somebody else's) is said once and the game plays on without it: nobody can
// keep the player from playing by putting something there. Never follows a
// link, so nothing is created at a link's target.
enum class LockOutcome { Held, AnotherCopyRuns, PlayOnWithout };

LockOutcome TakeInstanceLock() {
  const std::string path = InstanceLockPath();
  const auto play_on = [&path](const char* reason) {
    std::fprintf(stderr, "kvorn: cannot take the one-copy lock %s (%s); playing on without it\n", path.c_str(),
                 reason);
    return LockOutcome::PlayOnWithout;
  };
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return play_on(std::strerror(errno));
  if (const char* untrusted = UntrustedLockFile(fd)) {
    close(fd);
    return play_on(untrusted);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error != EWOULDBLOCK) return play_on(std::strerror(error));
    std::fprintf(stderr, "kvorn: the game is already running\n");
    return LockOutcome::AnotherCopyRuns;
  }
  return LockOutcome::Held;  // through the descriptor left open, until the process ends
}

// Once a start has held the lock or gone on without it, a restart keeps to that.
bool MayStart() {
  static bool decided = false;
  if (!decided) decided = TakeInstanceLock() != LockOutcome::AnotherCopyRuns;
  return decided;
}

// Xlib's own handling of a broken connection prints two lines and exits on
// the spot, from inside whichever call found it, while the sound thread still
// mixes. Here the call returns instead (Xlib then answers every later call on
// the dead connection at once), and the frame loop ends the game as a close
// does: sound stopped, what changed written.
int OnDisplayLost(Display*) {
  if (!g_display_lost) {
    g_display_lost = true;
    std::fprintf(stderr, "kvorn: the display %s was lost; the game ends\n", g_display_name.c_str());
  }
  return 0;
}

void GoOnAfterDisplayLost(Display*, void*) {}

void WatchForLostDisplay() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(g_session.window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* const display = info.info.x11.display;
  g_display_name = DisplayString(display);
  XSetIOErrorHandler(OnDisplayLost);
  XSetIOErrorExitHandler(display, GoOnAfterDisplayLost, nullptr);
}

// Written like every other file: a pipe, a link or anything but a regular
// file at the name is replaced, never waited on or written through, and a
// log that cannot be written (said on stderr) never stops the game.
void WriteStartLog(const char* renderer_name) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%s kit start: %s backend, renderer %s, %s\n", when,
                              g_backend == Backend::Headless ? "headless" : "SDL",
                              renderer_name != nullptr ? renderer_name : "?",
                              g_backend == Backend::Headless ? "offscreen 800x600"
                              : g_settings.windowed          ? "window 800x600"
                                                             : "full screen");
  if (n <= 0) return;
  try {
    const std::vector<uint8_t> bytes(line, line + std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
    (void)WriteFileAtomically(kStartLogName, bytes);
  } catch (const std::bad_alloc&) {
  }
}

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

SDL_Surface* NewFrame() {
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (frame == nullptr) return nullptr;
  SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 0, 0, 0));
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);  // presenting copies it
  return frame;
}

SDL_Window* OpenWindow() {
  if (g_settings.windowed) {
    return SDL_CreateWindow(g_settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameW,
                            kFrameH, 0);
  }
  // Made at the desktop's size from the start: without a window manager
  // that honours the full-screen request, the window would otherwise stay
  // 800 x 600 while the renderer draws for the whole desktop (a cropped,
  // enlarged picture).
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
    desktop.w = kFrameW;
    desktop.h = kFrameH;
  }
  return SDL_CreateWindow(g_settings.title.c_str(), 0, 0, desktop.w, desktop.h,
                          SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
}

// A GPU shows itself as a device node; without one, GL would be a CPU
// rasteriser.
bool MachineHasGpu() {
  constexpr const char* kGpuNodes[] = {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/nvidiactl"};
  for (const char* node : kGpuNodes) {
    if (access(node, F_OK) == 0) return true;
  }
  return false;
}

// Whether the renderer's GL draws on the CPU (Mesa's llvmpipe and softpipe,
// its older software rasteriser): scaling one texture a frame through one
// costs several times what SDL's software renderer does, on every core, and
// its compiler adds some 60 MB to the program.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (name == nullptr) return false;
  constexpr const char* kCpuRasterisers[] = {"llvmpipe", "softpipe", "Software Rasterizer"};
  for (const char* cpu : kCpuRasterisers) {
    if (SDL_strstr(name, cpu) != nullptr) return true;
  }
  return false;
}

// A GPU's renderer where there is one, SDL's software renderer otherwise (or
// when SDL_RENDER_DRIVER asks for a renderer by name).
bool OpenWindowAndRenderer() {
  g_session.window = OpenWindow();
  if (g_session.window == nullptr) {
    std::fprintf(stderr, "kvorn: cannot open the window: %s\n", SDL_GetError());
    return false;
  }
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool named = asked != nullptr && asked[0] != '\0';
  if (named || MachineHasGpu()) {
    g_session.renderer = SDL_CreateRenderer(g_session.window, -1, named ? 0 : SDL_RENDERER_ACCELERATED);
  }
  if (g_session.renderer != nullptr && !named && DrawsOnTheCpu(g_session.renderer)) {
    // The window was remade for GL: a fresh one keeps GL out entirely.
    SDL_DestroyRenderer(g_session.renderer);
    SDL_DestroyWindow(g_session.window);
    g_session.renderer = nullptr;
    g_session.window = OpenWindow();
    if (g_session.window == nullptr) {
      std::fprintf(stderr, "kvorn: cannot open the window: %s\n", SDL_GetError());
      return false;
    }
  }
  if (g_session.renderer == nullptr) {
    // The window's own pixels, shown through X's shared memory: SDL would
    // otherwise back them with a GL texture of their own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    g_session.renderer = SDL_CreateRenderer(g_session.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (g_session.renderer == nullptr) {
    std::fprintf(stderr, "kvorn: cannot create a renderer: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// With no display to reach, SDL falls back to a driver that draws nowhere:
// the game would run unseen until killed. Whoever names such a driver in
// SDL_VIDEODRIVER asked for it.
bool OnlyAStandInDisplay() {
  if (EnvironmentSet("SDL_VIDEODRIVER")) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  constexpr const char* kStandIns[] = {"offscreen", "dummy"};
  for (const char* stand_in : kStandIns) {
    if (driver != nullptr && SDL_strcmp(driver, stand_in) == 0) return true;
  }
  return false;
}

void SayThereIsNoDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!EnvironmentSet(name)) continue;
    std::fprintf(stderr, "kvorn: no display to open the window on (%s %s cannot be reached)\n", name,
                 std::getenv(name));
    return;
  }
  std::fprintf(stderr, "kvorn: no display to open the window on (DISPLAY is not set)\n");
}

// The window shows the frame the blitter draws, uploaded once a frame and
// scaled by the renderer.
int StartSdl() {
  platform_internal::AskForShortSlices();
  if (!MayStart()) return -1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "kvorn: SDL_Init failed: %s\n", SDL_GetError());
    return -1;
  }
  if (g_settings.display_required && OnlyAStandInDisplay()) {
    SayThereIsNoDisplay();
    return -1;
  }
  if (!OpenWindowAndRenderer()) return -1;
  WatchForLostDisplay();
  g_session.shown = SDL_CreateTexture(g_session.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      kFrameW, kFrameH);
  g_session.target = NewFrame();
  if (g_session.shown == nullptr || g_session.target == nullptr) {
    std::fprintf(stderr, "kvorn: cannot make the frame: %s\n", SDL_GetError());
    return -1;
  }
  if (!g_settings.windowed) SDL_ShowCursor(SDL_DISABLE);
  // A first present sets the renderer up (a GL driver compiles its shaders
  // here), so the first frame of the loader does not pay for it.
  SDL_RenderClear(g_session.renderer);
  SDL_RenderCopy(g_session.renderer, g_session.shown, nullptr, nullptr);
  SDL_RenderPresent(g_session.renderer);
  return 0;
}

int StartHeadless() {
  if (g_failing_starts > 0) {
    --g_failing_starts;
    return -1;
  }
  g_session.target = NewFrame();
  g_session.presented = NewFrame();
  g_log.reserve(2 * kLogKeep);  // logging a frame never allocates
  return g_session.target != nullptr && g_session.presented != nullptr ? 0 : -1;
}

// Where the frame goes in the window: as large as fits with its shape kept,
// centred, the rest black.
SDL_Rect ShownArea() {
  int w = kFrameW;
  int h = kFrameH;
  if (SDL_GetRendererOutputSize(g_session.renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
    return SDL_Rect{0, 0, kFrameW, kFrameH};
  }
  // Scale by whichever side is tighter, in integers so no pixel row is lost.
  int shown_w = w;
  int shown_h = h;
  if (static_cast<int64_t>(w) * kFrameH > static_cast<int64_t>(h) * kFrameW) {
    shown_w = static_cast<int>(static_cast<int64_t>(h) * kFrameW / kFrameH);
  } else {
    shown_h = static_cast<int>(static_cast<int64_t>(w) * kFrameH / kFrameW);
  }
  return SDL_Rect{(w - shown_w) / 2, (h - shown_h) / 2, shown_w, shown_h};
}

void TearDown() {
  // The sound thread mixes until its device closes: first, before anything
  // it could still reach goes.
  platform_internal::StopAudio();
  platform_internal::StopPictures();
  platform_internal::StopText();
  platform_internal::StopWorker();  // after everything that hands it work
  platform_internal::SetTargetFrame(nullptr, 0);
  for (SDL_Joystick* pad : g_pads) SDL_JoystickClose(pad);
  g_pads.clear();
  if (g_session.target != nullptr) SDL_FreeSurface(g_session.target);
  if (g_session.presented != nullptr) SDL_FreeSurface(g_session.presented);
  const bool was_sdl = g_backend == Backend::Sdl && SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (g_display_lost) {
    // Taking the window down waits for the display to confirm it, which a
    // lost display never does: what is left of it stays until the process
    // ends, which follows at once, held here so that it is still reachable
    // then rather than a leak.
    static Session abandoned;
    abandoned = g_session;
    g_session = Session{};
    if (was_sdl) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return;
  }
  if (g_session.shown != nullptr) SDL_DestroyTexture(g_session.shown);
  if (g_session.renderer != nullptr) SDL_DestroyRenderer(g_session.renderer);
  if (g_session.window != nullptr) SDL_DestroyWindow(g_session.window);
  g_session = Session{};
  if (was_sdl) SDL_Quit();
}

void AppendLog(headless::LogEntry entry) {
  if (g_log.size() >= 2 * kLogKeep) g_log.erase(g_log.begin(), g_log.end() - kLogKeep);
  g_log.push_back(std::move(entry));
}

}  // namespace

namespace platform_internal {

bool IsHeadless() { return g_backend == Backend::Headless; }
SDL_Surface* FrameSurface() { return g_session.target; }
SDL_Surface* PresentedSurface() { return g_session.presented; }
uint32_t ClockMs() { return timeGetTime(); }
bool SignalledToEnd() { return g_signalled.load(std::memory_order_relaxed); }

// What a thread takes on its first use of each, where a failure to take it
// later would end the game: SDL keeps the thread's error message in memory it
// takes at its first error (when that cannot be had, saying so is an error
// of its own, and SDL recurses until the stack is gone), and the C library
// registers the destructor of the thread's span scratch. Taken while memory
// can be.
void ReadyThread() {
  SDL_ClearError();
  ReadySpanScratch();
}

void Record(const char* op, int handle, int x, int y, int a, int b) {
  if (g_backend != Backend::Headless) return;
  AppendLog(headless::LogEntry{op, handle, x, y, a, b});
}

bool ReadSchedAttr(SchedAttr& attr) {
  attr = SchedAttr{};
  return syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0;
}

// The frame loop sleeps out most of every frame. On a core shared with
// programs that never sleep, a waking thread waits for the running one's time
// slice (3 ms on an 8-core machine) to end, and the game lost about 2 ms of
// every frame that way beside two such programs. A slice shorter than the
// others' lets the waking frame run at once; the thread's share of the core
// stays what its niceness gives it. Threads started later take the same slice.
// Whoever started the game under another policy (batch, idle, real time) or
// with reset-on-fork chose how it runs: that stays, only the slice changes.
void AskForShortSlices() {
  constexpr uint64_t kSliceNs = 500000;
  SchedAttr attr;
  if (!ReadSchedAttr(attr) || attr.policy != SCHED_OTHER) return;
  attr.size = sizeof attr;
  attr.runtime = kSliceNs;
  syscall(SYS_sched_setattr, 0, &attr, 0);  // older kernels ignore the slice; failing costs nothing
}

}  // namespace platform_internal

// ---- Backend selection ------------------------------------------------------

void SelectBackend(Backend backend) {
  if (!g_session.started) g_backend = backend;
}
Backend CurrentBackend() { return g_backend; }

// ---- Lifecycle --------------------------------------------------------------

bool PrepareProcess() {
  InstallSignalHandlers();
  return platform_internal::FitsAddressSpaceLimit();
}

void SetScreenMode(int, int, int, int) {
  // The frame is always 800 x 600 at 32 bits; nothing else is offered.
}
void SetWindowIcon(int resource) { g_settings.icon = resource; }
void SetWindowTitle(const char* title) { g_settings.title = title != nullptr ? title : ""; }
void ChangeWindowMode(int windowed) { g_settings.windowed = windowed != 0; }
void RequireDisplay(bool required) { g_settings.display_required = required; }

int StartPlatform() {
  if (g_session.started) StopPlatform();
  InstallSignalHandlers();
  platform_internal::ReadyThread();
  const int result = g_backend == Backend::Headless ? StartHeadless() : StartSdl();
  if (result != 0) {
    TearDown();
    return -1;
  }
  g_session.started = true;
  g_close_requested = false;
  SDL_RendererInfo info{};
  if (g_session.renderer != nullptr) SDL_GetRendererInfo(g_session.renderer, &info);
  WriteStartLog(g_session.renderer != nullptr ? info.name : "software");
  platform_internal::StartAudio(g_backend == Backend::Sdl);
  platform_internal::SetTargetFrame(static_cast<uint32_t*>(g_session.target->pixels), g_session.target->pitch / 4);
  SetBlendMode(0, 255);
  SetDrawBrightness(255, 255, 255);
  ClearDrawTarget();
  SeedRandom(timeGetTime());
  return 0;
}

void StopPlatform() {
  TearDown();
}

namespace {

// The window closed, a signal to end, or the display gone.
bool Ending() { return g_session.closed || platform_internal::SignalledToEnd() || g_display_lost; }

}  // namespace

int ProcessMessage() {
  if (g_backend == Backend::Headless) {
    if (platform_internal::SignalledToEnd()) return -1;
    if (g_close_requested) {
      g_close_requested = false;
      return -1;
    }
    return 0;
  }
  if (!g_session.started) return platform_internal::SignalledToEnd() ? -1 : 0;
  if (g_close_requested) {
    g_close_requested = false;
    return -1;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  // A minimised game waits here rather than running frames nobody sees.
  while (!Ending() && (SDL_GetWindowFlags(g_session.window) & SDL_WINDOW_MINIMIZED) != 0) {
    if (SDL_WaitEventTimeout(&event, 100) != 0) HandleEvent(event);
  }
  return Ending() ? -1 : 0;
}

bool DisplayLost() { return g_display_lost; }

void PresentFrame() {
  if (g_session.target == nullptr) return;
  if (g_backend == Backend::Headless) {
    SDL_BlitSurface(g_session.target, nullptr, g_session.presented, nullptr);
    platform_internal::Record("PresentFrame", 0, 0, 0, 0, 0);
    return;
  }
  SDL_UpdateTexture(g_session.shown, nullptr, g_session.target->pixels, g_session.target->pitch);
  SDL_SetRenderDrawColor(g_session.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_session.renderer);
  const SDL_Rect area = ShownArea();
  SDL_RenderCopy(g_session.renderer, g_session.shown, nullptr, &area);
  SDL_RenderPresent(g_session.renderer);
}

// ---- Clock ------------------------------------------------------------------

uint32_t timeGetTime() {
  if (g_backend == Backend::Headless) return g_virtual_ms;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void Sleep(uint32_t ms) {
  if (g_backend == Backend::Headless) {
    g_virtual_ms += ms;
    return;
  }
  SDL_Delay(ms);
}

// ---- Input ------------------------------------------------------------------

void ReadKeyboardSnapshot(uint8_t* keys) {
  if (keys == nullptr) return;
  std::fill(keys, keys + 256, uint8_t{0});
  if (g_backend == Backend::Headless) {
    std::copy(g_headless_keys, g_headless_keys + 256, keys);
    return;
  }
  if (!g_session.started) return;
  // Keys a script holds (the headless runner measuring a window) add to the real ones.
  std::copy(g_headless_keys, g_headless_keys + 256, keys);
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int sc = 0; sc < count; ++sc) {
    if (state[sc] == 0) continue;
    const int dik = platform_internal::SdlScancodeToDik(sc);
    if (dik > 0) keys[dik] = 1;
  }
}

bool IsKeyDown(int scan_code) {
  if (scan_code < 0 || scan_code > 255) return false;
  uint8_t keys[256];
  ReadKeyboardSnapshot(keys);
  return keys[scan_code] != 0;
}

uint32_t ReadJoypadBits(int pad) {
  if (pad < 1 || pad > 2) return 0;
  if (g_backend == Backend::Headless) return g_headless_pads[pad];
  if (!g_session.started || static_cast<size_t>(pad) > g_pads.size()) return g_headless_pads[pad];
  SDL_Joystick* joy = g_pads[static_cast<size_t>(pad - 1)];
  uint32_t bits = g_headless_pads[pad];
  constexpr int kHalf = 16384;
  if (SDL_JoystickNumAxes(joy) >= 2) {
    const int x = SDL_JoystickGetAxis(joy, 0);
    const int y = SDL_JoystickGetAxis(joy, 1);
    if (y > kHalf) bits |= 1u;
    if (x < -kHalf) bits |= 2u;
    if (x > kHalf) bits |= 4u;
    if (y < -kHalf) bits |= 8u;
  }
  if (SDL_JoystickNumHats(joy) >= 1) {
    const Uint8 hat = SDL_JoystickGetHat(joy, 0);
    if ((hat & SDL_HAT_DOWN) != 0) bits |= 1u;
    if ((hat & SDL_HAT_LEFT) != 0) bits |= 2u;
    if ((hat & SDL_HAT_RIGHT) != 0) bits |= 4u;
    if ((hat & SDL_HAT_UP) != 0) bits |= 8u;
  }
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

// ---- Headless hooks ---------------------------------------------------------

namespace headless {

void SetKey(int scan_code, bool down) {
  if (scan_code >= 0 && scan_code < 256) g_headless_keys[scan_code] = down ? 1 : 0;
}
void ClearKeys() { std::fill(std::begin(g_headless_keys), std::end(g_headless_keys), uint8_t{0}); }
void SetPadBits(int pad, uint32_t bits) {
  if (pad >= 1 && pad <= 2) g_headless_pads[pad] = bits;
}
void RequestClose() { g_close_requested = true; }
void FailStarts(int n) { g_failing_starts = std::max(n, 0); }
uint32_t Now() { return g_virtual_ms; }
void AdvanceClock(uint32_t ms) { g_virtual_ms += ms; }
void SetClock(uint32_t ms) { g_virtual_ms = ms; }

const std::vector<LogEntry>& Log() { return g_log; }
void ClearLog() { g_log.clear(); }

}  // namespace headless

// ---- SDL backend: test hook -------------------------------------------------

namespace window {

bool ReadShownPixels(std::vector<uint32_t>* pixels, int* w, int* h) {
  if (g_session.renderer == nullptr || pixels == nullptr) return false;
  int out_w = 0;
  int out_h = 0;
  if (SDL_GetRendererOutputSize(g_session.renderer, &out_w, &out_h) != 0) return false;
  pixels->assign(static_cast<size_t>(out_w) * static_cast<size_t>(out_h), 0);
  if (SDL_RenderReadPixels(g_session.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), out_w * 4) != 0) {
    return false;
  }
  for (uint32_t& p : *pixels) p &= 0xffffffu;
  if (w != nullptr) *w = out_w;
  if (h != nullptr) *h = out_h;
  return true;
}

}  // namespace window
