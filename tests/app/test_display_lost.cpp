// The display taken away under a running game (the X server killed, as a
// dropped remote session does) ends it as a close does: the sound thread
// stopped before anything goes, the change the player made written, one line
// saying the display was lost, a status that is not a normal end's, and never
// a crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/program.h"
#include "support/bounded_child.h"
#include "support/screenshot_session.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

constexpr int kTries = 20;
constexpr int kTriesAtOnce = 5;
constexpr int kDisplayLostStatus = 1;
// Options' music volume, one step (51) down from the full 255.
constexpr uint8_t kChangedMusicVolume = 204;
// Past the loader (93 frames): the logo skipped, the title's cursor moved to
// the options (Down to 3, Right twice to 5), the options entered, its cursor
// moved to the music volume and the volume lowered one step. Each key held
// for one frame: a frame without input lets the menus act again at once.
constexpr const char* kChangeTheMusicVolume =
    "94 Space\n96 Down\n98 Right\n100 Right\n102 Z\n104 Down\n106 Down\n108 Left\n";
constexpr const char* kVolumeChanged = "\"at_frame\":120,";

std::string SocketOf(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }
std::string LockOf(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }

// An X server of the test's own on a display nobody else uses.
class OwnDisplay {
 public:
  OwnDisplay() {
    for (int n = 120 + static_cast<int>(getpid() % 200); n < 1000; ++n) {
      const std::string socket = SocketOf(n);
      if (std::filesystem::exists(socket) || std::filesystem::exists(LockOf(n))) continue;
      number_ = n;
      name_ = ":" + std::to_string(n);
      server_ = std::make_unique<SpawnedProgram>(
          SpawnOptions{{"/usr/bin/Xvfb", name_, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {}, {}, false, false});
      for (int i = 0; i < 100 && server_->started(); ++i) {
        if (std::filesystem::exists(socket)) return;
        if (waitpid(server_->pid(), nullptr, WNOHANG) != 0) break;  // another test took the number first
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      server_.reset();
    }
    name_.clear();
  }
  ~OwnDisplay() {
    if (server_ == nullptr) return;
    server_.reset();  // killed, if it was not, and reaped
    RemoveWhatItLeft();
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  bool ready() const { return server_ != nullptr; }
  const std::string& name() const { return name_; }
  // As a crash or a dropped session ends it: at once, with nothing said. Back
  // once it has ended, its connections closed; the display is then no longer
  // ready, and its number free for others.
  void Kill() {
    kill(server_->pid(), SIGKILL);
    server_->Wait(30);
    server_.reset();
    RemoveWhatItLeft();
  }

 private:
  // A server killed leaves its socket and lock behind, which would keep its
  // number from every later run on this machine: they go with it.
  void RemoveWhatItLeft() const {
    std::error_code ec;
    std::filesystem::remove(SocketOf(number_), ec);
    std::filesystem::remove(LockOf(number_), ec);
  }

  int number_ = 0;
  std::string name_;
  std::unique_ptr<SpawnedProgram> server_;
};

struct Try {
  TempFolder folder;
  OwnDisplay display;
  std::unique_ptr<SpawnedProgram> game;
};

void Start(Try& t) {
  const std::filesystem::path& dir = t.folder.path();
  for (const char* assets : {"Data", "Data2", "Data3"})
    std::filesystem::create_directory_symlink(stand_in_assets() / assets, dir / assets);
  std::filesystem::create_directory(dir / "runtime");
  std::ofstream(dir / "change.keys") << kChangeTheMusicVolume;
  if (!t.display.ready()) return;
  t.game = std::make_unique<SpawnedProgram>(SpawnOptions{
      {KVORN_HEADLESS_BIN, "--window", "--workdir", dir.string(), "--input", (dir / "change.keys").string(), "--dump",
       "120"},
      // The sound thread mixes the title music all along, on a device that
      // plays nowhere.
      {"DISPLAY=" + t.display.name(), "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + (dir / "runtime").string()},
      {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
      false,
      false});
}

TEST(DisplayLostTest, TheGameEndsAsACloseDoesWithItsChangeWrittenAndOneLineSaidEveryTime) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "the setup script installs Xvfb for this test";
  ASSERT_FALSE(stand_in_assets().empty());
  for (int first = 0; first < kTries; first += kTriesAtOnce) {
    std::vector<std::unique_ptr<Try>> tries;
    for (int i = first; i < first + kTriesAtOnce; ++i) {
      tries.push_back(std::make_unique<Try>());
      Start(*tries.back());
    }
    for (size_t i = 0; i < tries.size(); ++i) {
      Try& t = *tries[i];
      const std::string row = "try " + std::to_string(first + static_cast<int>(i) + 1);
      ASSERT_TRUE(t.display.ready()) << row << ": no display could be started";
      ASSERT_TRUE(t.game && t.game->started()) << row;
      ASSERT_TRUE(t.game->WaitForOutput(kVolumeChanged, 60)) << row << ": " << t.game->err();
      // Lost at a different moment of the frame each time.
      std::this_thread::sleep_for(std::chrono::milliseconds(7 * static_cast<int>(i)));
      t.display.Kill();
      const int status = t.game->Wait(30);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kDisplayLostStatus)
          << row << ": " << describe_status(status) << "; stderr: " << t.game->err();
      EXPECT_EQ(t.game->err(), "kvorn: the display " + t.display.name() + " was lost; the game ends\n") << row;
      std::vector<uint8_t> config;
      ASSERT_TRUE(read_whole_file((t.folder.path() / "config.dat").string(), config)) << row;
      ASSERT_EQ(config.size(), 143u) << row;
      EXPECT_EQ(config[1], kChangedMusicVolume) << row;
    }
  }
}

// The restart a new window mode asks for, asked as the options ask for it
// (the mode taken, the loop ended) on a frame of the loader, with the display
// lost before that frame's events are read.
struct RestartAskedAsTheDisplayGoes : FrameHooks {
  explicit RestartAskedAsTheDisplayGoes(OwnDisplay& display) : display(display) {}
  void on_game_created(GameState& game) override { game.windowed = true; }
  void end_frame(GameState& game, int64_t frame_number) override {
    if (frame_number != kAskedAtFrame) return;
    game.windowed = false;
    game.restart_requested = true;
    game.quit_requested = true;
    display.Kill();
  }
  static constexpr int64_t kAskedAtFrame = 3;
  OwnDisplay& display;
};

// No second start is tried on a display that is gone: the game ends with the
// lost display's status and its one line, and the start log is the first
// start's, in a window.
TEST(DisplayLostTest, ARestartAskedForAsTheDisplayGoesEndsTheGameInstead) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "the setup script installs Xvfb for this test";
  ASSERT_FALSE(stand_in_assets().empty());
  TempWorkDir dir;
  for (const char* assets : {"Data", "Data2", "Data3"})
    std::filesystem::create_directory_symlink(stand_in_assets() / assets, assets);
  std::filesystem::create_directory("runtime");
  std::unique_ptr<OwnDisplay> display;
  const ChildOutcome outcome = RunBounded(
      ChildLimits{60, uint64_t{16} << 30, uint64_t{4} << 30}, [&] { display = std::make_unique<OwnDisplay>(); },
      [&](std::FILE* report) {
        if (!display->ready()) return 100;
        std::fprintf(report, "%s", display->name().c_str());
        // As a desktop starts the game; the sound thread mixes on a device
        // that plays nowhere.
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_RUNTIME_DIR", (dir.path() / "runtime").c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        SelectBackend(Backend::Sdl);
        RestartAskedAsTheDisplayGoes hooks(*display);
        const int status = run_program(kFullEdition, &hooks);
        display.reset();
        return status;
      });
  const std::string name(outcome.report.begin(), outcome.report.end());
  ASSERT_TRUE(outcome.finished) << outcome.what_ended_it();
  EXPECT_EQ(outcome.result, kDisplayLostStatus) << outcome.what_ended_it();
  EXPECT_EQ(outcome.stderr_text, "kvorn: the display " + name + " was lost; the game ends\n");
  std::vector<uint8_t> log;
  ASSERT_TRUE(read_whole_file("Log.txt", log));
  const std::string started(log.begin(), log.end());
  EXPECT_NE(started.find(" kit start: SDL backend, renderer "), std::string::npos) << started;
  EXPECT_TRUE(started.ends_with(", window 800x600\n")) << started;
}

}  // namespace
