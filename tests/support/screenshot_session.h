// Screenshots of scenes with whatever assets lie in the folder named by
// KVORN_SCREENSHOT_ASSETS (for instance the stand-in set of kvorn-assetgen);
// a test that takes them skips without it. The pictures are written into
// KVORN_SCREENSHOT_OUT (default: the asset folder).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "shell/game_state.h"

// The asset folder, or empty when KVORN_SCREENSHOT_ASSETS is not set.
inline std::filesystem::path screenshot_assets() {
  const char* assets = std::getenv("KVORN_SCREENSHOT_ASSETS");
  return assets != nullptr ? std::filesystem::path(assets) : std::filesystem::path();
}

// A game of the edition inside the asset folder on the headless platform,
// its loader run to the end. The folder's own files are the game's files:
// a test restores what it changes in them.
class ScreenshotSession {
 public:
  explicit ScreenshotSession(const std::filesystem::path& assets, const Edition& edition = kFullEdition)
      : previous_(std::filesystem::current_path()) {
    const char* out = std::getenv("KVORN_SCREENSHOT_OUT");
    out_ = out != nullptr ? std::filesystem::path(out) : assets;
    std::filesystem::current_path(assets);
    SelectBackend(Backend::Headless);
    started_ = StartPlatform() == 0;
    if (!started_) return;
    game_ = std::make_unique<GameState>(edition);
    for (int i = 0; i < 400 && game_->in_scene(Scene::Loader); ++i) frame();
  }
  ~ScreenshotSession() {
    game_.reset();
    if (started_) StopPlatform();
    std::filesystem::current_path(previous_);
  }
  ScreenshotSession(const ScreenshotSession&) = delete;
  ScreenshotSession& operator=(const ScreenshotSession&) = delete;

  bool started() const { return started_; }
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
  // The frame last presented, as a PNG of that name in the output folder.
  bool save(const std::string& name) const { return headless::SaveScreenshot((out_ / name).string()); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path out_;
  bool started_ = false;
  std::unique_ptr<GameState> game_;
};
