// A game of an edition on the headless platform over the stand-in pictures
// and sounds, in a working folder of its own, its loader run to the end: the
// screen tests draw scenes with it and read back what the frame shows.
// KVORN_SCREENSHOT_OUT names a folder to keep the frames in as PNGs, for a
// person to look at; the tests run the same without it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "assetgen/generate.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "support/temp_dir.h"

// The stand-in set: the one the test run makes in the build tree when it is of
// this generator's version, else one made here, once per test program.
inline const std::filesystem::path& stand_in_assets() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path made(KVORN_STAND_IN_ASSETS);
    std::ifstream stamp(made / assetgen::kStampFile);
    std::string version((std::istreambuf_iterator<char>(stamp)), std::istreambuf_iterator<char>());
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    if (version == assetgen::kAssetsVersion) return made;
    const std::filesystem::path own =
        std::filesystem::temp_directory_path() / ("kvorn-stand-in-" + std::to_string(getpid()));
    if (!assetgen::generate_assets(own.string(), {})) return std::filesystem::path();
    // Taken away when the test program ends.
    static struct Remover {
      std::filesystem::path path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{own};
    return own;
  }();
  return folder;
}

class ScreenshotSession {
 public:
  explicit ScreenshotSession(const Edition& edition = kFullEdition) {
    // The game's own files (config.dat, Score.dat, Replay/) go into the
    // working folder; the pictures and sounds are the set's.
    const std::filesystem::path& assets = stand_in_assets();
    for (const char* folder : {"Data", "Data2", "Data3"}) {
      std::error_code ec;
      std::filesystem::create_directory_symlink(assets / folder, work_.path() / folder, ec);
    }
    SelectBackend(Backend::Headless);
    headless::ClearKeys();
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
    started_ = !assets.empty() && StartPlatform() == 0;
    if (!started_) return;
    game_ = std::make_unique<GameState>(edition);
    for (int i = 0; i < 400 && game_->in_scene(Scene::Loader); ++i) frame();
    loaded_ = !game_->in_scene(Scene::Loader);
  }
  ~ScreenshotSession() {
    game_.reset();
    if (started_) StopPlatform();
  }
  ScreenshotSession(const ScreenshotSession&) = delete;
  ScreenshotSession& operator=(const ScreenshotSession&) = delete;

  // The platform started and the loader through.
  bool started() const { return started_ && loaded_; }
  GameState& game() { return *game_; }

  // One drawn and presented frame of the current scene.
  void frame() {
    ReadKeyboardSnapshot(game_->keys);
    game_->draw_frame = true;
    ClearDrawTarget();
    const SceneHandler handler = game_->scene_handlers[game_->scene];
    ((*game_).*handler)();
    PresentFrame();
  }
  // Presents the dimmed scene background the menus draw first, as the next
  // frame will draw it: the counter it moves is set back.
  void present_menu_background() {
    const int32_t counter = game_->bg_counter;
    ClearDrawTarget();
    menu::draw_dimmed_background(*game_);
    PresentFrame();
    game_->bg_counter = counter;
  }
  // Keeps the frame last presented as a PNG of that name, when a folder for
  // them is named.
  void keep(const std::string& name) const {
    const char* out = std::getenv("KVORN_SCREENSHOT_OUT");
    if (out != nullptr) headless::SaveScreenshot((std::filesystem::path(out) / name).string());
  }

 private:
  TempWorkDir work_;
  bool started_ = false;
  bool loaded_ = false;
  std::unique_ptr<GameState> game_;
};
