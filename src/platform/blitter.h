// The software blitter both backends draw with: pictures are shaded once for
// a draw state (brightness, opacity, colour key) into premultiplied layers,
// and layers are blended onto the 800 x 600 frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel_memory.h"

namespace platform_internal {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// How a draw turns a picture's pixels into what it blends: the persistent
// draw state and, for pictures without alpha drawn with the transparency
// flag, the colour key.
struct Shade {
  bool add = false;        // additive instead of alpha blending
  uint8_t opacity = 255;   // multiplies the picture's alpha
  uint8_t bright[3] = {255, 255, 255};
  bool keyed = false;      // pixels of the key colour are transparent
  uint32_t key = 0;        // 0xRRGGBB
  bool operator==(const Shade&) const = default;
  // No brightness, no opacity: the picture's own colours (the key colour,
  // when keyed, still left out).
  bool KeepsColours() const;
};

// A stretch of one row: every pixel opaque (copied as it is when blending)
// or mixed (blended pixel by pixel). Pixels between spans are transparent.
struct Span {
  uint16_t x0 = 0;
  uint16_t x1 = 0;
  bool opaque = false;
};

// Pixels to blend (0xAARRGGBB) and the spans of each row. Shaded layers hold
// premultiplied colour; a picture drawn as it is keeps straight alpha. A
// picture without alpha drawn with its colour key is its own pixels too:
// pixels of the key colour are left out.
struct Layer {
  const uint32_t* pixels = nullptr;
  bool premultiplied = true;
  bool keyed = false;
  uint32_t key = 0;  // 0xRRGGBB, when keyed
  int pitch = 0;     // in pixels
  int w = 0;
  int h = 0;
  std::vector<Span> spans;
  std::vector<uint32_t> row_first;  // spans of row y: [row_first[y], row_first[y + 1])

  // Cuts the rows into spans. With `merge_gaps` short transparent gaps and
  // short opaque stretches go into mixed spans (right only when transparent
  // pixels carry no colour, as in shaded layers; never for a keyed layer).
  // False, the spans left unfinished, when they would be more than `most`.
  bool FindSpans(bool merge_gaps, size_t most = SIZE_MAX);
  size_t Bytes() const;
};

// A layer with pixels of its own, made by shading straight-alpha pixels.
// Shading again reuses the storage when it is large enough.
struct ShadedLayer {
  Layer layer;
  // Not cleared when made: shading writes every pixel, and a new character's
  // first frame shades pictures of a megabyte and more.
  PixelMemory storage;
  size_t Bytes() const { return storage.Bytes() + layer.Bytes(); }
  void Shade(const uint32_t* pixels, int pitch, int w, int h, const platform_internal::Shade& shade);
};

// Takes the calling thread's scratch for finding spans while memory can be
// had (see ReadyThread).
void ReadySpanScratch();

// The frame every draw goes to (ARGB8888, 800 x 600, alpha kept at 255).
void SetTargetFrame(uint32_t* pixels, int pitch_in_pixels);

// `src` is a rectangle of the layer; its top left lands at (dx, dy).
void BlitLayer(const Layer& layer, const Rect& src, int dx, int dy, bool mirrored, bool add);
// `src` fills `dst`, sampled at the nearest pixel; flipped along either axis.
void BlitLayerStretched(const Layer& layer, const Rect& src, const Rect& dst, bool flip_x, bool flip_y, bool add);
// `src` scaled and turned clockwise by `angle` radians about its centre, which
// lands at (cx, cy).
void BlitLayerRotated(const Layer& layer, const Rect& src, double cx, double cy, double scale, double angle,
                      bool add);
// A rectangle of one colour (0xRRGGBB) drawn as a picture of that colour would be.
void FillRect(const Rect& rect, uint32_t colour, const Shade& shade);
void ClearFrame();

}  // namespace platform_internal
