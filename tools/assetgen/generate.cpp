/*
 * Generates every asset in the manifest under an output folder: sounds are synthesised and written
 * as WAV or Ogg, and pictures are rendered onto a Canvas and saved as PNG or JPEG. When contact
 * sheets are asked for, each picture's thumbnail is collected under a folder-and-origin group, and
 * after the whole manifest succeeds the groups are drawn as pages into contact/. Fonts are started
 * first and stopped at the end. The first failure stops the run, and the stamp file is written
 * only when nothing failed.
 */
#include "assetgen/generate.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/manifest.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;

// Each contact tile is 160 x 150: a 152 x 120 thumbnail area inset 4 columns and 2 rows, then a
// name line and a size line below it; pages hold 10 tiles across and at most 80 tiles.
constexpr int kTileW = 160, kTileH = 150, kThumbH = 120, kSheetAcross = 10, kSheetTiles = 80;

// Indexed by the spec's origin cast to int, so the order must follow AssetOrigin's values.
constexpr const char* kGroupNames[] = {"loader", "characters", "ending"};

struct Thumb {
  std::string name;
  std::string size;
  Canvas picture;
};

// Grid cells are painted one by one and copied to column cell % across and row cell / across, e.g.
// cell 7 of a 5-across sheet of 50 x 32 cells lands at (100, 32). Grid specs get labels resized to
// count by the builder, so labels[cell] exists.
Canvas render(const AssetSpec& spec) {
  if (spec.type != AssetType::Grid) {
    Canvas c(spec.cell_w, spec.cell_h);
    spec.paint(c, 0, spec.labels.empty() ? std::string() : spec.labels[0]);
    return c;
  }
  Canvas sheet(spec.width(), spec.height());
  for (int cell = 0; cell < spec.count; ++cell) {
    Canvas c(spec.cell_w, spec.cell_h);
    spec.paint(c, cell, spec.labels[cell]);
    const int ox = cell % spec.across * spec.cell_w, oy = cell / spec.across * spec.cell_h;
    for (int y = 0; y < spec.cell_h; ++y)
      for (int x = 0; x < spec.cell_w; ++x) sheet.set_pixel(ox + x, oy + y, c.pixel(x, y));
  }
  return sheet;
}

// Never enlarges, and shrinks to fit 152 x 120: a 1024 x 30 picture scales by 0.1484375 to 152 x
// 4. The max(1, ...) keeps very thin pictures from reaching zero size.
Canvas thumbnail(const Canvas& picture) {
  const double scale = std::min({1.0, static_cast<double>(kTileW - 8) / picture.width(),
                                 static_cast<double>(kThumbH) / picture.height()});
  const int w = std::max(1, static_cast<int>(picture.width() * scale));
  const int h = std::max(1, static_cast<int>(picture.height() * scale));
  Canvas out(w, h);
  out.blit_scaled(picture, 0, 0, w, h);
  return out;
}

bool write_contact_sheet(const std::string& path, const std::vector<Thumb>& thumbs) {
  // The row count rounds up, and an empty list still gives a one-row sheet.
  const int rows = (static_cast<int>(thumbs.size()) + kSheetAcross - 1) / kSheetAcross;
  Canvas sheet(kTileW * kSheetAcross, std::max(1, rows) * kTileH, rgb(0x303038));
  for (size_t i = 0; i < thumbs.size(); ++i) {
    const int x = static_cast<int>(i % kSheetAcross) * kTileW, y = static_cast<int>(i / kSheetAcross) * kTileH;
    // A checkerboard shows what is transparent.
    for (int cy = 0; cy < kThumbH; cy += 8)
      for (int cx = 0; cx < kTileW - 8; cx += 8)
        sheet.fill_rect(x + 4 + cx, y + 2 + cy, 8, 8, ((cx + cy) / 8) % 2 ? rgb(0x9A9AA0) : rgb(0x6A6A70));
    const Canvas& t = thumbs[i].picture;
    // Centres the thumbnail inside the checkerboard area.
    sheet.blit(t, x + 4 + (kTileW - 8 - t.width()) / 2, y + 2 + (kThumbH - t.height()) / 2);
    TextStyle style;
    style.size = 10;
    style.bold = false;
    style.colour = rgb(0xF0F0F0);
    sheet.text_fit(x + 2, y + kThumbH + 2, kTileW - 4, 13, thumbs[i].name, style);
    sheet.text_fit(x + 2, y + kThumbH + 15, kTileW - 4, 12, thumbs[i].size, style);
  }
  return sheet.save_png(path);
}

bool fail(const std::string& what) {
  std::fprintf(stderr, "kvorn-assetgen: %s\n", what.c_str());
  return false;
}

}  // namespace

bool generate_assets(const std::string& out_dir, const GenerateOptions& options) {
  // Painters draw text, so the fonts must be open before any picture is rendered.
  if (!start_fonts()) return fail(std::string("cannot open the DejaVu fonts: ") + SDL_GetError());
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  bool ok = true;
  std::map<std::string, std::vector<Thumb>> sheets;
  std::error_code ec;
  for (const AssetSpec& spec : asset_manifest()) {
    const fs::path target = fs::path(out_dir) / spec.path;
    fs::create_directories(target.parent_path(), ec);
    bool written = false;
    if (spec.type == AssetType::Wav) {
      written = write_wav(target.string(), spec.sound());
    } else if (spec.type == AssetType::Ogg) {
      written = write_ogg(target.string(), spec.sound(), 0.0f);
    } else {
      const Canvas picture = render(spec);
      written = spec.type == AssetType::Jpeg ? picture.save_jpg(target.string(), 85) : picture.save_png(target.string());
      if (options.contact_sheets) {
        // "Data/waku.png" from the loader group becomes group "Data-loader" with the thumbnail
        // named "waku.png". The map keeps groups sorted by this key.
        const std::string dir = spec.path.substr(0, spec.path.find('/'));
        const std::string group = dir + "-" + kGroupNames[static_cast<int>(spec.origin)];
        const std::string size = std::to_string(spec.width()) + "x" + std::to_string(spec.height()) +
                                 (spec.type == AssetType::Grid ? " (" + std::to_string(spec.count) + " cells)" : "");
        sheets[group].push_back(Thumb{spec.path.substr(dir.size() + 1), size, thumbnail(picture)});
      }
    }
    // Stops at the first failed write, which also skips the contact sheets and the stamp.
    if (!written) {
      ok = fail("cannot write " + target.string());
      break;
    }
  }
  if (ok && options.contact_sheets) {
    const fs::path contact = fs::path(out_dir) / "contact";
    fs::create_directories(contact, ec);
    // One sheet per folder and group, in pages small enough to look at.
    for (const auto& [group, thumbs] : sheets) {
      // Page 1 takes thumbnails 0..79 and is named group.png; page 2 takes 80..159 and is named
      // group-2.png, and so on.
      for (size_t first = 0, page = 1; first < thumbs.size() && ok; first += kSheetTiles, ++page) {
        const std::vector<Thumb> part(thumbs.begin() + first,
                                      thumbs.begin() + std::min(thumbs.size(), first + kSheetTiles));
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
        // one chained concatenation of temporaries here.
        std::string name = group;
        if (page > 1) {
          name += '-';
          name += std::to_string(page);
        }
        name += ".png";
        if (!write_contact_sheet((contact / name).string(), part)) ok = fail("cannot write contact sheet " + name);
      }
    }
  }
  stop_fonts();
  if (!ok) return false;
  std::ofstream stamp(fs::path(out_dir) / kStampFile, std::ios::binary | std::ios::trunc);
  stamp << kAssetsVersion << "\n";
  // The stamp is written last, so its presence marks a finished run. fail() returns false, so a
  // bad write yields false.
  return stamp.good() || fail("cannot write the stamp file");
}

}  // namespace assetgen
