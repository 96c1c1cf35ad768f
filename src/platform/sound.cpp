// Sound handles with three voices each, mixed by our own SDL audio callback
// because a loop has to restart at a chosen position without a gap. Every
// sound file is read whole into memory through the one bounded reader (never
// waiting on a pipe, never past its cap) and decoded from those bytes: WAV
// files are converted to the device format when loaded; Ogg Vorbis files stay
// compressed in memory and each voice decodes its own stream while it plays,
// so loading all the music costs little more than reading the files. Both can
// be made ready ahead on the kit's worker, and nothing allocates once a sound
// is loaded: not starting, switching or mixing it. A file refused or whose
// memory cannot be had plays silently, as a missing one does.
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/ahead.h"
#include "platform/file_access.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/wav_header.h"

namespace {

using platform_internal::kMostDecodedWavBytes;
using platform_internal::kMostSoundFileBytes;

constexpr int kVoicesPerSound = 3;
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kFallbackRate = 44100;
constexpr int kDeviceSamples = 1024;  // frames the device asks for at a time
constexpr int kOggChunkBytes = 4096;
constexpr int64_t kPrimingFrames = 8192;  // a few blocks of the longest size
constexpr int kDeviceFrameBytes = kDeviceChannels * static_cast<int>(sizeof(int16_t));
// libvorbis does not check its allocations: a decoder set up once memory has
// run out crashes inside it. Under a memory limit a track is only opened
// where the room left holds its decoders many times over (a track's three
// take about half a megabyte in all).
constexpr uint64_t kRoomForOggDecoders = uint64_t{16} << 20;

struct SoundData {
  bool is_ogg = false;
  std::vector<int16_t> pcm;  // WAV: interleaved stereo at the device rate
  std::vector<uint8_t> ogg;  // Ogg: the file's bytes, which the voices decode
  int ogg_rate = 0;
  int ogg_channels = 0;
  int64_t ogg_frames = 0;
  uint32_t length_ms = 0;
  SoundData() = default;
  SoundData(const SoundData&) = delete;
  SoundData& operator=(const SoundData&) = delete;
};

// One voice's Ogg stream. Opened when the sound is loaded and rewound on
// every start, so starting a track (the battle music switches in the middle
// of a match) allocates nothing. It resamples to the device rate itself,
// between neighbouring frames, in integers.
struct OggDecoder {
  const SoundData* data = nullptr;
  size_t read_pos = 0;
  OggVorbis_File file{};
  bool open = false;
  bool at_start = true;  // nothing decoded since it was opened or rewound
  bool at_end = false;
  // Frames of the file's rate as decoded, the one before them, and where the
  // next device frame falls in them (1/65536 frames; -1 is the one before).
  int16_t chunk[kOggChunkBytes / sizeof(int16_t)] = {};
  int chunk_frames = 0;
  int16_t before[kDeviceChannels] = {};
  int64_t position = 0;
  OggDecoder() = default;
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;
  ~OggDecoder() {
    if (open) ov_clear(&file);
  }
};

size_t OggRead(void* ptr, size_t size, size_t count, void* source) {
  auto* d = static_cast<OggDecoder*>(source);
  const size_t total = d->data->ogg.size();
  if (size == 0 || d->read_pos >= total) return 0;
  const size_t items = std::min(count, (total - d->read_pos) / size);
  std::memcpy(ptr, d->data->ogg.data() + d->read_pos, items * size);
  d->read_pos += items * size;
  return items;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* d = static_cast<OggDecoder*>(source);
  const auto total = static_cast<ogg_int64_t>(d->data->ogg.size());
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
  bool rewind = false;      // Ogg: the mixer rewinds the decoder before it plays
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

// A file made ready to play: its data and, for Ogg, a decoder per voice.
struct PreparedSound {
  std::shared_ptr<const SoundData> data;
  std::unique_ptr<OggDecoder> decoders[kVoicesPerSound];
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

std::unique_ptr<OggDecoder> OpenDecoder(const SoundData& data) {
  auto d = std::make_unique<OggDecoder>();
  d->data = &data;
  if (ov_open_callbacks(d.get(), &d->file, nullptr, 0, kOggCallbacks) != 0) return nullptr;
  d->open = true;
  return d;
}

int64_t LoopStartFrame(const Sound& s, int rate, int64_t length) {
  const int64_t frame = static_cast<int64_t>(s.loop_start_ms) * rate / 1000;
  return (frame >= 0 && frame < length) ? frame : 0;
}

// A sample `frac` / 65536 of the way from a to b, rounded toward zero.
int16_t Interpolate(int32_t a, int32_t b, int64_t frac) {
  return static_cast<int16_t>(a + static_cast<int32_t>((b - a) * frac / 65536));
}

// Frame i of the decoded chunk as stereo; -1 is the frame before the chunk.
void OggFrame(const OggDecoder& d, int64_t i, int32_t* out) {
  if (i < 0) {
    out[0] = d.before[0];
    out[1] = d.before[1];
    return;
  }
  const int channels = d.data->ogg_channels;
  const int16_t* frame = d.chunk + i * channels;
  out[0] = frame[0];
  out[1] = channels > 1 ? frame[1] : frame[0];
}

// Decodes the next chunk; the last frame of the one before stays reachable
// as frame -1. At the end of the file a looping voice goes on from its loop
// start. False when nothing more decodes.
bool NextOggChunk(const Sound& s, const Voice& v, OggDecoder& d) {
  if (d.chunk_frames > 0) {
    int32_t last[kDeviceChannels];
    OggFrame(d, d.chunk_frames - 1, last);
    d.before[0] = static_cast<int16_t>(last[0]);
    d.before[1] = static_cast<int16_t>(last[1]);
    d.position -= static_cast<int64_t>(d.chunk_frames) << 16;
    d.chunk_frames = 0;
  }
  const int frame_bytes = d.data->ogg_channels * static_cast<int>(sizeof(int16_t));
  bool rewound = false;
  while (true) {
    int section = 0;
    const long got = ov_read(&d.file, reinterpret_cast<char*>(d.chunk), sizeof d.chunk,
                             SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
    if (got >= frame_bytes) {
      d.chunk_frames = static_cast<int>(got / frame_bytes);
      d.at_start = false;
      return true;
    }
    if (got == OV_HOLE) continue;
    // A second end in a row means nothing decodes: give up.
    if (got <= 0 && v.loop && !rewound &&
        ov_pcm_seek(&d.file, LoopStartFrame(s, d.data->ogg_rate, d.data->ogg_frames)) == 0) {
      rewound = true;
      continue;
    }
    return false;
  }
}

void RewindOgg(OggDecoder& d) {
  if (!d.at_start) ov_pcm_seek(&d.file, 0);
  d.at_start = true;
  d.at_end = false;
  d.chunk_frames = 0;
  d.before[0] = 0;
  d.before[1] = 0;
  d.position = 0;
}

int RenderOgg(const Sound& s, Voice& v, int16_t* out, int frames) {
  OggDecoder* d = v.decoder.get();
  if (d == nullptr) return 0;
  if (v.rewind) {
    RewindOgg(*d);
    v.rewind = false;
  }
  const int64_t step = static_cast<int64_t>(d->data->ogg_rate) * 65536 / g_rate;
  int done = 0;
  while (done < frames) {
    const int64_t i0 = d->position >> 16;  // -1 while between the chunk before and this one
    if (i0 + 1 >= d->chunk_frames && !d->at_end) {
      if (!NextOggChunk(s, v, *d)) d->at_end = true;
      continue;
    }
    if (i0 >= d->chunk_frames) break;
    int32_t a[kDeviceChannels];
    int32_t b[kDeviceChannels];
    OggFrame(*d, i0, a);
    OggFrame(*d, std::min<int64_t>(i0 + 1, d->chunk_frames - 1), b);
    const int64_t frac = d->position & 0xFFFF;
    for (int c = 0; c < kDeviceChannels; ++c) {
      out[done * kDeviceChannels + c] = Interpolate(a[c], b[c], frac);
    }
    d->position += step;
    ++done;
  }
  return done;
}

// Produces `frames` frames of the voice into out (stereo); returns how many.
int RenderVoice(Sound& s, Voice& v, int16_t* out, int frames) {
  const SoundData& d = *s.data;
  if (d.is_ogg) return RenderOgg(s, v, out, frames);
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

void SizeMixBuffers(int frames) {
  const auto samples = static_cast<size_t>(frames) * kDeviceChannels;
  if (g_mix.size() < samples) g_mix.resize(samples);
  if (g_voice_buffer.size() < samples) g_voice_buffer.resize(samples);
}

void MixCallback(void*, Uint8* stream, int len) {
  const int frames = len / (kDeviceChannels * static_cast<int>(sizeof(int16_t)));
  const auto samples = static_cast<size_t>(frames) * kDeviceChannels;
  SizeMixBuffers(frames);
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

int32_t WidenSample(uint8_t v) { return (v - 128) * 256; }
int32_t WidenSample(int16_t v) { return v; }

// Stereo frames at `rate` from `frames` PCM frames at `freq`: device frame f
// lies at f * freq / rate source frames, between two of them.
template <typename Sample, int Channels>
void ResampleWav(const uint8_t* pcm, int64_t frames, int freq, int rate, int16_t* out, int64_t out_frames) {
  const auto sample_at = [pcm](int64_t f, int c) {
    Sample v;
    std::memcpy(&v, pcm + (f * Channels + (Channels == 1 ? 0 : c)) * static_cast<int64_t>(sizeof(Sample)), sizeof v);
    return WidenSample(v);
  };
  // The position in 1/65536 frames, f * freq * 65536 / rate, kept exactly
  // as a quotient and a remainder instead of dividing for every frame.
  const int64_t step = static_cast<int64_t>(freq) * 65536;
  const int64_t step_whole = step / rate;
  const int64_t step_rest = step % rate;
  int64_t pos = 0;
  int64_t rest = 0;
  for (int64_t f = 0; f < out_frames; ++f) {
    const int64_t f0 = pos >> 16;
    const int64_t f1 = std::min<int64_t>(f0 + 1, frames - 1);
    const int64_t frac = pos & 0xFFFF;
    for (int c = 0; c < kDeviceChannels; ++c) {
      out[f * kDeviceChannels + c] = Interpolate(sample_at(f0, c), sample_at(f1, c), frac);
    }
    pos += step_whole;
    rest += step_rest;
    if (rest >= rate) {
      ++pos;
      rest -= rate;
    }
  }
}

struct FreeWav {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

// Mono or stereo of 16-bit or 8-bit samples, the usual case: widened and
// resampled by hand (linear interpolation), since SDL's own converter takes
// tens of milliseconds on a long track.
bool PlainPcm(const platform_internal::WavSamples& s) {
  return (s.channels == 1 || s.channels == 2) && (s.format == AUDIO_S16SYS || s.format == AUDIO_U8);
}

int64_t FramesOf(const platform_internal::WavSamples& s) {
  const int frame_bytes = SDL_AUDIO_BITSIZE(s.format) / 8 * s.channels;
  return frame_bytes > 0 ? static_cast<int64_t>(s.bytes / static_cast<uint64_t>(frame_bytes)) : 0;
}

// Whether the samples have a rate, and they and their conversion to the
// device's stereo at `rate` each take at most kMostDecodedWavBytes. SDL's
// converter works in place in a buffer len_mult times the samples.
bool FitsTheDecodedCap(const platform_internal::WavSamples& s, int rate) {
  if (s.rate <= 0 || s.bytes > kMostDecodedWavBytes) return false;
  if (PlainPcm(s)) {
    const int64_t out_frames = FramesOf(s) * rate / s.rate;
    return static_cast<uint64_t>(out_frames) * kDeviceFrameBytes <= kMostDecodedWavBytes;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, s.format, static_cast<Uint8>(s.channels), s.rate, AUDIO_S16SYS, kDeviceChannels, rate) <
      0)
    return false;
  return s.bytes * static_cast<uint64_t>(std::max(cvt.len_mult, 1)) <= kMostDecodedWavBytes;
}

// The WAV in `file` at the device rate; null when SDL cannot read it or its
// samples or their conversion would take more than kMostDecodedWavBytes.
std::shared_ptr<SoundData> LoadWav(const std::vector<uint8_t>& file, int rate) {
  // SDL takes the memory for the decoded samples before they can be
  // measured: they are measured from the header first.
  const std::optional<platform_internal::WavSamples> promised = platform_internal::DecodedWavBound(file);
  if (!promised || !FitsTheDecodedCap(*promised, rate)) return nullptr;
  SDL_AudioSpec spec{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  // The whole file is in memory: nothing of SDL's reads a file itself.
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &spec, &raw, &length) ==
      nullptr) {
    return nullptr;
  }
  const std::unique_ptr<Uint8, FreeWav> buffer(raw);
  const platform_internal::WavSamples decoded{spec.format, spec.channels, spec.freq, length};
  // The caps hold even for a header that told less than SDL decoded.
  if (!FitsTheDecodedCap(decoded, rate)) return nullptr;
  const int64_t frames = FramesOf(decoded);
  const auto length_ms = static_cast<uint32_t>(frames * 1000 / spec.freq);
  if (PlainPcm(decoded)) {
    const int64_t out_frames = frames * rate / spec.freq;
    auto data = std::make_shared<SoundData>();
    data->length_ms = length_ms;
    data->pcm.resize(static_cast<size_t>(out_frames) * kDeviceChannels);
    const auto convert = spec.format == AUDIO_U8 ? (spec.channels == 1 ? ResampleWav<uint8_t, 1> : ResampleWav<uint8_t, 2>)
                                                 : (spec.channels == 1 ? ResampleWav<int16_t, 1> : ResampleWav<int16_t, 2>);
    convert(buffer.get(), frames, spec.freq, rate, data->pcm.data(), out_frames);
    return data;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kDeviceChannels, rate) < 0)
    return nullptr;
  std::vector<uint8_t> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), buffer.get(), length);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  const int out_bytes = cvt.needed != 0 ? cvt.len_cvt : static_cast<int>(length);
  auto data = std::make_shared<SoundData>();
  data->length_ms = length_ms;
  data->pcm.resize(static_cast<size_t>(out_bytes) / sizeof(int16_t));
  std::memcpy(data->pcm.data(), work.data(), data->pcm.size() * sizeof(int16_t));
  return data;
}

// The Ogg Vorbis file in `file`, kept compressed; null when it does not open
// as one.
std::shared_ptr<SoundData> LoadOgg(std::vector<uint8_t>&& file) {
  auto data = std::make_shared<SoundData>();
  data->is_ogg = true;
  data->ogg = std::move(file);
  const auto probe = OpenDecoder(*data);
  if (!probe) return nullptr;
  const vorbis_info* info = ov_info(&probe->file, -1);
  if (info == nullptr || info->channels <= 0 || info->rate <= 0) return nullptr;
  data->ogg_rate = static_cast<int>(info->rate);
  data->ogg_channels = info->channels;
  data->ogg_frames = std::max<int64_t>(ov_pcm_total(&probe->file, -1), 0);
  data->length_ms = static_cast<uint32_t>(data->ogg_frames * 1000 / data->ogg_rate);
  return data;
}

bool LooksLikeOgg(const std::vector<uint8_t>& file) {
  return file.size() >= 4 && std::memcmp(file.data(), "OggS", 4) == 0;
}

// What a sound file is made for: the device rate and the number of voices.
uint32_t SoundVariant(int rate, int voices) { return static_cast<uint32_t>(rate) * 4u + static_cast<uint32_t>(voices); }

// Reads the file and, for Ogg, opens a decoder per voice. Throws
// std::bad_alloc when its memory cannot be had.
std::shared_ptr<PreparedSound> PrepareSoundOrThrow(const std::string& path, uint32_t variant) {
  const int rate = static_cast<int>(variant / 4u);
  const int voices = static_cast<int>(variant % 4u);
  std::vector<uint8_t> file;
  if (ReadFileUpTo(path, kMostSoundFileBytes, file) != FileRead::Read) return nullptr;
  auto prepared = std::make_shared<PreparedSound>();
  if (!LooksLikeOgg(file)) {
    prepared->data = LoadWav(file, rate);
    return prepared->data ? prepared : nullptr;
  }
  if (platform_internal::RoomLeft() < kRoomForOggDecoders) return nullptr;
  auto data = LoadOgg(std::move(file));
  if (!data) return nullptr;
  for (int i = 0; i < voices; ++i) {
    auto& d = prepared->decoders[i];
    d = OpenDecoder(*data);
    if (!d) return nullptr;
    // The decoder sets itself up on its first read and grows its work area
    // on the first blocks of each size: done here, so the first start of the
    // track (the mixer rewinds it) allocates nothing.
    int64_t primed = 0;
    while (primed < kPrimingFrames) {
      int section = 0;
      const long got = ov_read(&d->file, reinterpret_cast<char*>(d->chunk), sizeof d->chunk,
                               SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
      if (got <= 0 && got != OV_HOLE) break;
      primed += std::max(got, 0L) / (2 * data->ogg_channels);
    }
    d->at_start = false;
  }
  prepared->data = std::move(data);
  return prepared;
}

// Runs on the kit's worker or, for a file not asked for ahead, in the load
// itself: on either, a sound whose memory cannot be had, its path's copy
// included, is missing.
std::shared_ptr<PreparedSound> PrepareSound(const char* path, uint32_t variant) {
  try {
    return PrepareSoundOrThrow(path, variant);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<void> PrepareOnWorker(const std::string& path, uint32_t variant) {
  return PrepareSound(path.c_str(), variant);
}

bool SoundIdentity(const char* path, int buffers, platform_internal::FileIdentity* out) {
  const int voices = std::clamp(buffers, 1, kVoicesPerSound);
  return platform_internal::IdentityOf(path, platform_internal::Made::Sound, SoundVariant(g_rate, voices), out);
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
  want.samples = kDeviceSamples;
  want.callback = MixCallback;
  SDL_AudioSpec have{};
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_device == 0) {
    std::fprintf(stderr, "kvorn: no audio device (%s); sounds play silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  g_rate = have.freq;
  SizeMixBuffers(std::max<int>(have.samples, kDeviceSamples));  // before the device first asks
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

void PrefetchSoundFile(const char* path, int buffers) {
  platform_internal::FileIdentity identity;
  if (SoundIdentity(path, buffers, &identity)) platform_internal::MakeAhead(path, identity, PrepareOnWorker);
}

namespace {

// The file made ready: by the worker when it was asked for ahead, else here.
std::shared_ptr<PreparedSound> TakePrepared(const char* path, int buffers) {
  platform_internal::FileIdentity identity;
  if (!SoundIdentity(path, buffers, &identity)) return nullptr;
  std::shared_ptr<void> made;
  switch (platform_internal::TakeMade(path, identity, &made)) {
    case platform_internal::TakeOutcome::Ready:
      return std::static_pointer_cast<PreparedSound>(made);
    case platform_internal::TakeOutcome::Ending:
      return nullptr;
    case platform_internal::TakeOutcome::NotAsked:
      break;
  }
  return PrepareSound(path, identity.variant);
}

// Its handle, or -1 when the table has no room for it.
int AddSound(PreparedSound& prepared, int buffers) {
  Sound sound;
  sound.data = std::move(prepared.data);
  sound.voice_count = std::clamp(buffers, 1, kVoicesPerSound);
  for (int i = 0; i < kVoicesPerSound; ++i) sound.voices[i].decoder = std::move(prepared.decoders[i]);
  const AudioLock lock;
  try {
    g_sounds.emplace(g_next_handle, std::move(sound));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return g_next_handle++;
}

}  // namespace

int LoadSoundFile(const char* path, int buffers) {
  const std::shared_ptr<PreparedSound> prepared = path != nullptr ? TakePrepared(path, buffers) : nullptr;
  const int handle = prepared ? AddSound(*prepared, buffers) : -1;
  platform_internal::Record("LoadSoundFile", handle, buffers, 0, 0, 0);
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
  platform_internal::FreeLaterIfPossible(removed);  // decoders and the files' bytes go off the frame
  return 0;
}

void DeleteAllSounds() {
  std::map<int, Sound> removed;
  {
    const AudioLock lock;
    removed.swap(g_sounds);
  }
  for (auto& [handle, s] : removed) platform_internal::FreeLaterIfPossible(s);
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
  {
    const AudioLock lock;
    Voice& v = s->voices[index];
    v.active = true;
    v.loop = loop;
    v.rewind = true;
    v.position = 0;
    v.started_ms = platform_internal::ClockMs();
    s->next_voice = (index + 1) % s->voice_count;
  }
  platform_internal::Record("StartSound", handle, play_type, restart, index, 0);
  return 0;
}

int HaltSound(int handle) {
  platform_internal::Record("HaltSound", handle, 0, 0, 0, 0);
  Sound* s = Find(handle);
  if (s == nullptr) return -1;
  const AudioLock lock;
  for (Voice& v : s->voices) v.active = false;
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
