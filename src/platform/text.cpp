// Text lines in a Japanese-capable font found among the usual Debian font
// packages; the game's strings are Shift-JIS.
#include <SDL.h>
#include <SDL_ttf.h>
#include <iconv.h>

#include <cerrno>
#include <map>
#include <new>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJKjp-Regular.otf",
    "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

int g_text_size = 16;
bool g_ttf_ready = false;
bool g_font_searched = false;
std::string g_font_path;
// Fonts by size; the outline setting is part of a TTF_Font, so outlined
// glyphs have their own fonts.
std::map<int, TTF_Font*> g_fonts;
std::map<int, TTF_Font*> g_outline_fonts;

bool EnsureTtf() {
  if (g_ttf_ready) return true;
  if (TTF_Init() != 0) return false;
  g_ttf_ready = true;
  return true;
}

const std::string& FontPath() {
  if (!g_font_searched) {
    g_font_searched = true;
    for (const char* candidate : kFontCandidates) {
      SDL_RWops* rw = SDL_RWFromFile(candidate, "rb");
      if (rw != nullptr) {
        SDL_RWclose(rw);
        g_font_path = candidate;
        break;
      }
    }
  }
  return g_font_path;
}

TTF_Font* FontFor(int size, bool outline) {
  auto& cache = outline ? g_outline_fonts : g_fonts;
  const auto it = cache.find(size);
  if (it != cache.end()) return it->second;
  TTF_Font* font = nullptr;
  if (!FontPath().empty()) {
    font = TTF_OpenFont(FontPath().c_str(), size);
    if (font != nullptr && outline) TTF_SetFontOutline(font, 1);
  }
  cache[size] = font;  // a failure is remembered so it is not retried every frame
  return font;
}

std::string ShiftJisToUtf8(const char* text) {
  // Everything that may fail to allocate comes before the converter, which
  // would otherwise be left open.
  std::string in(text);
  std::string out(in.size() * 3 + 4, '\0');
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  char* src = in.data();
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen with 3 bytes per input byte
    // Skip an invalid or cut byte and carry on with the rest of the line.
    ++src;
    --src_left;
  }
  out.resize(out.size() - dst_left);
  iconv_close(cd);
  return out;
}

void Blit(TTF_Font* font, const std::string& text, uint32_t colour, int x, int y) {
  const SDL_Color c{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                    static_cast<Uint8>(colour), 255};
  const platform_internal::SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), c));
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  static platform_internal::ShadedLayer line;  // kept for its storage
  line.Shade(static_cast<const uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h,
             platform_internal::DrawShade());
  platform_internal::BlitLayer(line.layer, platform_internal::Rect{0, 0, surface->w, surface->h}, x, y, false,
                               platform_internal::DrawShade().add);
}

}  // namespace

namespace platform_internal {

void StopText() {
  for (auto& [size, font] : g_fonts) {
    if (font != nullptr) TTF_CloseFont(font);
  }
  for (auto& [size, font] : g_outline_fonts) {
    if (font != nullptr) TTF_CloseFont(font);
  }
  g_fonts.clear();
  g_outline_fonts.clear();
  if (g_ttf_ready) TTF_Quit();
  g_ttf_ready = false;
}

}  // namespace platform_internal

void SetTextSize(int size) {
  if (size > 0 && size <= 200) g_text_size = size;
}

void SetTextStyle(int) {
  // Text is always drawn anti-aliased with its outline.
}

void DrawTextLine(int x, int y, const char* sjis_text, uint32_t colour, uint32_t edge_colour) {
  platform_internal::Record("DrawTextLine", 0, x, y, static_cast<int>(colour & 0xffffffu),
                            static_cast<int>(edge_colour & 0xffffffu));
  if (sjis_text == nullptr || sjis_text[0] == '\0' || platform_internal::FrameSurface() == nullptr) return;
  if (!EnsureTtf()) return;
  // A line whose memory cannot be had is not drawn, as a missing picture is not.
  try {
    TTF_Font* font = FontFor(g_text_size, false);
    if (font == nullptr) return;
    const std::string text = ShiftJisToUtf8(sjis_text);
    if (text.empty()) return;
    TTF_Font* outline = FontFor(g_text_size, true);
    if (outline != nullptr) Blit(outline, text, edge_colour, x - 1, y - 1);
    Blit(font, text, colour, x, y);
  } catch (const std::bad_alloc&) {
  }
}
