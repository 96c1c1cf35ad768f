#include "platform/image_decoder.h"

#include <SDL_image.h>
#include <strings.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/jpeg_reader.h"
#include "platform/picture_file.h"
#include "platform/png_reader.h"

namespace platform_internal {

namespace {

enum class PictureFormat { Png, Jpeg, Other };

// A file is read only as the format its name gives: a decoder that guesses
// from the content would take a few bytes of any format it knows at the size
// they declare.
PictureFormat FormatOfName(const std::string& path) {
  const auto ends_with = [&](const char* suffix) {
    const size_t n = std::strlen(suffix);
    return path.size() >= n && strncasecmp(path.c_str() + path.size() - n, suffix, n) == 0;
  };
  if (ends_with(".png")) return PictureFormat::Png;
  if (ends_with(".jpg") || ends_with(".jpeg")) return PictureFormat::Jpeg;
  return PictureFormat::Other;
}

// The file's pixels into the source; false for a file that is missing,
// refused or damaged.
bool ReadPixels(const std::string& path, Source& source) {
  const PictureFormat format = FormatOfName(path);
  std::vector<uint8_t> file;
  if (format == PictureFormat::Other || ReadFileUpTo(path, kMostPictureFileBytes, file) != FileRead::Read) return false;
  DecodedPicture picture;
  if (!(format == PictureFormat::Png ? ReadPng(file, &picture) : ReadJpeg(file, &picture))) return false;
  source.w = picture.w;
  source.h = picture.h;
  source.has_alpha = picture.has_alpha;
  source.own = std::move(picture.pixels);
  source.pixels = source.own.get();
  source.pitch = picture.w;
  return true;
}

std::shared_ptr<Source> DecodeFile(const std::string& path, uint32_t key) {
  auto source = std::make_shared<Source>();
  if (!ReadPixels(path, *source)) return nullptr;
  source->key = key;
  for (Layer* layer : {&source->as_is, &source->keyed}) {
    layer->pixels = source->Pixels();
    layer->premultiplied = false;
    layer->pitch = source->Pitch();
    layer->w = source->w;
    layer->h = source->h;
  }
  source->as_is.FindSpans(false);
  if (!source->has_alpha) {
    source->keyed.keyed = true;
    source->keyed.key = key;
    source->keyed.FindSpans(false);
  }
  return source;
}

// A picture whose memory cannot be had is missing, like one that cannot be
// read; on the worker, an escaping failure would end the game.
std::shared_ptr<Source> Decode(const std::string& path, uint32_t key) {
  try {
    return DecodeFile(path, key);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<void> DecodeOnWorker(const std::string& path, uint32_t key) { return Decode(path, key); }

}  // namespace

bool PictureIdentity(const char* path, uint32_t key, FileIdentity* out) {
  return IdentityOf(path, Made::Picture, key, out);
}

void DecodeAhead(const char* path, const FileIdentity& identity) {
  // Before a second thread decodes: the image library sets itself up once.
  IMG_Init(IMG_INIT_JPG);
  MakeAhead(path, identity, DecodeOnWorker);
}

std::shared_ptr<Source> TakeDecoded(const char* path, const FileIdentity& identity) {
  std::shared_ptr<void> made;
  switch (TakeMade(path, identity, &made)) {
    case TakeOutcome::Ready:
      return std::static_pointer_cast<Source>(made);
    case TakeOutcome::Ending:
      return nullptr;
    case TakeOutcome::NotAsked:
      break;
  }
  return Decode(path, identity.variant);
}

}  // namespace platform_internal
