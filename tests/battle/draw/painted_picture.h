// Pictures with known pixels for draw tests that read the screen back.
#pragma once

#include <string>

#include "platform/platform.h"

// Paints colour_at(x, y) into a frame pixel by pixel, keeps it as a screenshot
// and loads it back as a width x height picture (-1 when it cannot be saved).
template <typename ColourAt>
int load_painted_picture(const std::string& path, int width, int height, ColourAt colour_at) {
  ClearDrawTarget();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) DrawRectangle(x, y, x + 1, y + 1, colour_at(x, y), 1);
  PresentFrame();
  if (!headless::SaveScreenshot(path)) return -1;
  return DeriveSubImage(0, 0, width, height, LoadImageFile(path.c_str()));
}
