// Sound handles with three voices each, mixed by our own SDL audio callback
// because a loop has to restart at a chosen position without a gap. WAV
// files are converted to the device format when loaded; Ogg Vorbis files stay
// compressed in memory and each voice decodes its own stream while it plays,
// so loading all the music costs only reading the files.
#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

constexpr int kVoicesPerSound = 3;
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kFallbackRate = 44100;

struct SoundData {
  bool is_ogg = false;
  std::vector<int16_t> pcm;  // WAV: interleaved stereo at the device rate
  // Ogg: the file mapped into memory, so loading reads nothing but the
  // headers and the voices decode straight from the page cache.
  const uint8_t* ogg = nullptr;
  size_t ogg_size = 0;
  int ogg_rate = 0;
  int ogg_channels = 0;
  int64_t ogg_frames = 0;
  uint32_t length_ms = 0;
  SoundData() = default;
  SoundData(const SoundData&) = delete;
  SoundData& operator=(const SoundData&) = delete;
  ~SoundData() {
    if (ogg != nullptr) munmap(const_cast<uint8_t*>(ogg), ogg_size);
  }
};

// One Ogg stream being decoded for one voice.
struct OggDecoder {
  std::shared_ptr<const SoundData> data;
  size_t read_pos = 0;
  OggVorbis_File file{};
  bool open = false;
  SDL_AudioStream* converter = nullptr;
  bool at_end = false;
  OggDecoder() = default;
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;
  ~OggDecoder() {
    if (open) ov_clear(&file);
    if (converter != nullptr) SDL_FreeAudioStream(converter);
  }
};

size_t OggRead(void* ptr, size_t size, size_t count, void* source) {
  auto* d = static_cast<OggDecoder*>(source);
  const size_t total = d->data->ogg_size;
  if (size == 0 || d->read_pos >= total) return 0;
  const size_t items = std::min(count, (total - d->read_pos) / size);
  std::memcpy(ptr, d->data->ogg + d->read_pos, items * size);
  d->read_pos += items * size;
  return items;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* d = static_cast<OggDecoder*>(source);
  const auto total = static_cast<ogg_int64_t>(d->data->ogg_size);
  ogg_int64_t target = offset;
  if (whence == SEEK_CUR) target += static_cast<ogg_int64_t>(d->read_pos);
  if (whence == SEEK_END) target += total;
  if (target < 0 || target > total) return -1;
  d->read_pos = static_cast<size_t>(target);
  return 0;
}

long OggTell(void* source) { return static_cast<long>(static_cast<OggDecoder*>(source)->read_pos); }

constexpr ov_callbacks kOggCallbacks = {OggRead, OggSeek, nullptr, OggTell};

struct Voice {
  bool active = false;
  bool loop = false;
  uint32_t started_ms = 0;  // timeline start when no device mixes it
  int64_t position = 0;     // WAV: frame position
  std::unique_ptr<OggDecoder> decoder;
};

struct Sound {
  std::shared_ptr<const SoundData> data;
  Voice voices[kVoicesPerSound];
  int voice_count = kVoicesPerSound;
  int next_voice = 0;
  int volume = 255;
  uint32_t loop_start_ms = 0;
};

std::map<int, Sound> g_sounds;
int g_next_handle = 1;
SDL_AudioDeviceID g_device = 0;
int g_rate = kFallbackRate;
std::vector<int32_t> g_mix;
std::vector<int16_t> g_voice_buffer;

// Keeps the audio callback out while the main thread changes voices.
class AudioLock {
 public:
  AudioLock() {
    if (g_device != 0) SDL_LockAudioDevice(g_device);
  }
  ~AudioLock() {
    if (g_device != 0) SDL_UnlockAudioDevice(g_device);
  }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

Sound* Find(int handle) {
  const auto it = g_sounds.find(handle);
  return it == g_sounds.end() ? nullptr : &it->second;
}

bool VoicePlaying(const Sound& s, const Voice& v) {
  if (!v.active) return false;
  if (g_device != 0 || v.loop) return true;
  return platform_internal::ClockMs() - v.started_ms < s.data->length_ms;
}

std::unique_ptr<OggDecoder> OpenDecoder(const std::shared_ptr<const SoundData>& data) {
  auto d = std::make_unique<OggDecoder>();
  d->data = data;
  if (ov_open_callbacks(d.get(), &d->file, nullptr, 0, kOggCallbacks) != 0) return nullptr;
  d->open = true;
  d->converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(data->ogg_channels), data->ogg_rate,
                                    AUDIO_S16SYS, kDeviceChannels, g_rate);
  if (d->converter == nullptr) return nullptr;
  return d;
}

int64_t LoopStartFrame(const Sound& s, int rate, int64_t length) {
  const int64_t frame = static_cast<int64_t>(s.loop_start_ms) * rate / 1000;
  return (frame >= 0 && frame < length) ? frame : 0;
}

// Produces `frames` frames of the voice into out (stereo); returns how many.
int RenderVoice(Sound& s, Voice& v, int16_t* out, int frames) {
  const SoundData& d = *s.data;
  if (!d.is_ogg) {
    const auto length = static_cast<int64_t>(d.pcm.size() / kDeviceChannels);
    int done = 0;
    while (done < frames) {
      if (v.position >= length) {
        if (!v.loop || length == 0) break;
        v.position = LoopStartFrame(s, g_rate, length);
      }
      const int n = static_cast<int>(std::min<int64_t>(frames - done, length - v.position));
      std::memcpy(out + done * kDeviceChannels, d.pcm.data() + v.position * kDeviceChannels,
                  static_cast<size_t>(n) * kDeviceChannels * sizeof(int16_t));
      v.position += n;
      done += n;
    }
    return done;
  }
  OggDecoder* dec = v.decoder.get();
  if (dec == nullptr) return 0;
  const int wanted_bytes = frames * kDeviceChannels * static_cast<int>(sizeof(int16_t));
  char chunk[4096];
  bool rewound = false;
  while (!dec->at_end && SDL_AudioStreamAvailable(dec->converter) < wanted_bytes) {
    int section = 0;
    const long got = ov_read(&dec->file, chunk, sizeof chunk, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0,
                             2, 1, &section);
    if (got > 0) {
      SDL_AudioStreamPut(dec->converter, chunk, static_cast<int>(got));
      rewound = false;
    } else if (got == OV_HOLE) {
      continue;
    } else if (v.loop && !rewound &&
               ov_pcm_seek(&dec->file, LoopStartFrame(s, d.ogg_rate, d.ogg_frames)) == 0) {
      rewound = true;  // a second end in a row means nothing decodes: give up
    } else {
      SDL_AudioStreamFlush(dec->converter);
      dec->at_end = true;
    }
  }
  const int got = SDL_AudioStreamGet(dec->converter, out, wanted_bytes);
  return std::max(got, 0) / (kDeviceChannels * static_cast<int>(sizeof(int16_t)));
}

void MixCallback(void*, Uint8* stream, int len) {
  const int frames = len / (kDeviceChannels * static_cast<int>(sizeof(int16_t)));
  const auto samples = static_cast<size_t>(frames) * kDeviceChannels;
  if (g_mix.size() < samples) g_mix.resize(samples);
  if (g_voice_buffer.size() < samples) g_voice_buffer.resize(samples);
  std::fill(g_mix.begin(), g_mix.begin() + static_cast<ptrdiff_t>(samples), 0);
  for (auto& [handle, sound] : g_sounds) {
    for (Voice& v : sound.voices) {
      if (!v.active) continue;
      const int got = RenderVoice(sound, v, g_voice_buffer.data(), frames);
      if (got < frames) v.active = false;
      const int volume = sound.volume;
      if (volume == 0) continue;
      for (size_t i = 0; i < static_cast<size_t>(got) * kDeviceChannels; ++i) {
        g_mix[i] += g_voice_buffer[i] * volume / 255;
      }
    }
  }
  auto* out = reinterpret_cast<int16_t*>(stream);
  for (size_t i = 0; i < samples; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(g_mix[i], -32768, 32767));
  }
}

std::shared_ptr<SoundData> LoadWav(const char* path) {
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path, &spec, &buffer, &length) == nullptr) return nullptr;
  auto data = std::make_shared<SoundData>();
  const int frame_bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  const int64_t frames = frame_bytes > 0 ? length / frame_bytes : 0;
  data->length_ms = spec.freq > 0 ? static_cast<uint32_t>(frames * 1000 / spec.freq) : 0;
  const bool plain_pcm = spec.freq > 0 && (spec.channels == 1 || spec.channels == 2) &&
                         (spec.format == AUDIO_S16SYS || spec.format == AUDIO_U8);
  if (plain_pcm) {
    // The usual case is widened and resampled by hand (linear interpolation):
    // SDL's own converter takes tens of milliseconds on a long track, which
    // would make a loader step miss its frame.
    auto sample_at = [&](int64_t f, int c) -> int32_t {
      const int64_t at = f * spec.channels + (spec.channels == 1 ? 0 : c);
      if (spec.format == AUDIO_U8) return (buffer[at] - 128) * 256;
      int16_t sample = 0;
      std::memcpy(&sample, buffer + at * 2, sizeof sample);
      return sample;
    };
    const int64_t out_frames = frames * g_rate / spec.freq;
    data->pcm.resize(static_cast<size_t>(out_frames) * kDeviceChannels);
    for (int64_t f = 0; f < out_frames; ++f) {
      // Source position in 1/65536 frames.
      const int64_t pos = f * spec.freq * 65536 / g_rate;
      const int64_t f0 = pos >> 16;
      const int64_t f1 = std::min<int64_t>(f0 + 1, frames - 1);
      const int64_t frac = pos & 0xFFFF;
      for (int c = 0; c < kDeviceChannels; ++c) {
        const int32_t a = sample_at(f0, c);
        const int32_t b = sample_at(f1, c);
        data->pcm[static_cast<size_t>(f * kDeviceChannels + c)] =
            static_cast<int16_t>(a + static_cast<int32_t>((b - a) * frac / 65536));
      }
    }
  } else {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kDeviceChannels,
                          g_rate) < 0) {
      SDL_FreeWAV(buffer);
      return nullptr;
    }
    std::vector<uint8_t> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
      SDL_FreeWAV(buffer);
      return nullptr;
    }
    const int out_bytes = cvt.needed != 0 ? cvt.len_cvt : static_cast<int>(length);
    data->pcm.resize(static_cast<size_t>(out_bytes) / sizeof(int16_t));
    std::memcpy(data->pcm.data(), work.data(), data->pcm.size() * sizeof(int16_t));
  }
  SDL_FreeWAV(buffer);
  return data;
}

std::shared_ptr<SoundData> LoadOgg(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info_stat {};
  void* map = MAP_FAILED;
  if (fstat(fd, &info_stat) == 0 && info_stat.st_size > 0) {
    map = mmap(nullptr, static_cast<size_t>(info_stat.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  close(fd);
  if (map == MAP_FAILED) return nullptr;
  auto data = std::make_shared<SoundData>();
  data->is_ogg = true;
  data->ogg = static_cast<const uint8_t*>(map);
  data->ogg_size = static_cast<size_t>(info_stat.st_size);
  OggDecoder probe;
  probe.data = data;
  if (ov_open_callbacks(&probe, &probe.file, nullptr, 0, kOggCallbacks) != 0) return nullptr;
  probe.open = true;
  const vorbis_info* info = ov_info(&probe.file, -1);
  if (info == nullptr || info->channels <= 0 || info->rate <= 0) return nullptr;
  data->ogg_rate = static_cast<int>(info->rate);
  data->ogg_channels = info->channels;
  data->ogg_frames = std::max<int64_t>(ov_pcm_total(&probe.file, -1), 0);
  data->length_ms = static_cast<uint32_t>(data->ogg_frames * 1000 / data->ogg_rate);
  return data;
}

bool LooksLikeOgg(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char magic[4] = {};
  const size_t n = std::fread(magic, 1, 4, f);
  std::fclose(f);
  return n == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

}  // namespace

namespace platform_internal {

void StartAudio(bool open_device) {
  StopAudio();
  if (!open_device) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "kvorn: no audio (%s); sounds play silently\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = 1024;
  want.callback = MixCallback;
  SDL_AudioSpec have{};
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_device == 0) {
    std::fprintf(stderr, "kvorn: no audio device (%s); sounds play silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  g_rate = have.freq;
  SDL_PauseAudioDevice(g_device, 0);
}

void MixAudio(int16_t* out, int frames) {
  const AudioLock lock;
  MixCallback(nullptr, reinterpret_cast<Uint8*>(out),
              frames * kDeviceChannels * static_cast<int>(sizeof(int16_t)));
}

void StopAudio() {
  DeleteAllSounds();
  if (g_device != 0) {
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  g_rate = kFallbackRate;
}

}  // namespace platform_internal

int LoadSoundFile(const char* path, int buffers) {
  if (path == nullptr) return -1;
  std::shared_ptr<SoundData> data = LooksLikeOgg(path) ? LoadOgg(path) : LoadWav(path);
  platform_internal::Record("LoadSoundFile", data ? g_next_handle : -1, buffers, 0, 0, 0);
  if (!data) return -1;
  Sound sound;
  sound.data = std::move(data);
  sound.voice_count = std::clamp(buffers, 1, kVoicesPerSound);
  const int handle = g_next_handle++;
  const AudioLock lock;
  g_sounds.emplace(handle, std::move(sound));
  return handle;
}

int DeleteSound(int handle) {
  Sound removed;
  {
    const AudioLock lock;
    const auto it = g_sounds.find(handle);
    if (it == g_sounds.end()) return -1;
    removed = std::move(it->second);
    g_sounds.erase(it);
  }
  return 0;  // decoders die here, outside the lock
}

void DeleteAllSounds() {
  std::map<int, Sound> removed;
  {
    const AudioLock lock;
    removed.swap(g_sounds);
  }
}

int StartSound(int handle, int play_type, int restart) {
  Sound* s = Find(handle);
  const bool loop = play_type == 3;
  if (s == nullptr || (play_type != 1 && play_type != 3)) {
    platform_internal::Record("StartSound", handle, play_type, restart, -1, -1);
    return -1;
  }
  if (restart == 0 && IsSoundPlaying(handle) == 1) {
    platform_internal::Record("StartSound", handle, play_type, restart, -1, 0);
    return 0;  // already playing and not asked to restart
  }
  const int index = s->next_voice;
  std::unique_ptr<OggDecoder> decoder;
  if (s->data->is_ogg) {
    decoder = OpenDecoder(s->data);
    if (!decoder) {
      platform_internal::Record("StartSound", handle, play_type, restart, -1, -1);
      return -1;
    }
  }
  {
    const AudioLock lock;
    Voice& v = s->voices[index];
    v.active = true;
    v.loop = loop;
    v.position = 0;
    v.started_ms = platform_internal::ClockMs();
    v.decoder.swap(decoder);
    s->next_voice = (index + 1) % s->voice_count;
  }
  platform_internal::Record("StartSound", handle, play_type, restart, index, 0);
  return 0;  // the old decoder of the voice dies here
}

int HaltSound(int handle) {
  platform_internal::Record("HaltSound", handle, 0, 0, 0, 0);
  Sound* s = Find(handle);
  if (s == nullptr) return -1;
  std::unique_ptr<OggDecoder> old[kVoicesPerSound];
  {
    const AudioLock lock;
    for (int i = 0; i < kVoicesPerSound; ++i) {
      s->voices[i].active = false;
      old[i].swap(s->voices[i].decoder);
    }
  }
  return 0;
}

int IsSoundPlaying(int handle) {
  Sound* s = Find(handle);
  if (s == nullptr) return 0;  // a sound that failed to load never plays
  const AudioLock lock;
  for (const Voice& v : s->voices) {
    if (VoicePlaying(*s, v)) return 1;
  }
  return 0;
}

int SetSoundVolume(int volume, int handle) {
  Sound* s = Find(handle);
  if (s == nullptr) return -1;
  const AudioLock lock;
  s->volume = std::clamp(volume, 0, 255);
  return 0;
}

int SetSoundLoopStart(int ms, int handle) {
  Sound* s = Find(handle);
  if (s == nullptr) return -1;
  const AudioLock lock;
  s->loop_start_ms = static_cast<uint32_t>(std::max(ms, 0));
  return 0;
}
