#include "platform/image_decoder.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform_internal {

namespace {

std::shared_ptr<Source> Decode(const std::string& path, uint32_t key) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (loaded == nullptr) return nullptr;
  auto source = std::make_shared<Source>();
  source->has_alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded) == SDL_TRUE;
  source->key = key;
  if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_HasColorKey(loaded) == SDL_FALSE) {
    source->surface = loaded;
  } else {
    // Converting turns a file's own key colour into transparent pixels.
    source->surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (source->surface == nullptr) return nullptr;
  }
  if (!source->has_alpha) {
    // Opaque whatever the converter left in the alpha byte.
    SDL_Surface* s = source->surface;
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
      for (int x = 0; x < s->w; ++x) row[x] |= 0xff000000u;
    }
  }
  return source;
}

// The worker: files asked for ahead, decoded one after another in the order
// asked, kept until taken.
struct Ahead {
  FileIdentity identity;
  bool started = false;  // the worker is decoding it
  bool done = false;
  std::shared_ptr<Source> source;
};

class Worker {
 public:
  ~Worker() { Stop(); }

  void Ask(const std::string& path, const FileIdentity& identity) {
    std::unique_lock lock(mutex_);
    const auto it = files_.find(path);
    if (it != files_.end() && it->second.identity == identity) return;
    files_[path] = Ahead{identity, false, false, nullptr};
    queue_.push_back(path);
    if (!thread_.joinable()) {
      // Before a second thread decodes: the image library sets itself up once.
      IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
      stopping_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

  // What the worker made (or is making) of the file; false when it was not
  // asked, or has not started on it yet (the caller then decodes it itself,
  // beside the worker, rather than wait behind the files before it).
  bool Take(const std::string& path, const FileIdentity& identity, std::shared_ptr<Source>* out) {
    std::unique_lock lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end() || !(it->second.identity == identity)) return false;
    if (!it->second.started) {
      files_.erase(it);  // its place in the queue is skipped
      return false;
    }
    done_.wait(lock, [&] { return it->second.done; });
    *out = std::move(it->second.source);
    files_.erase(it);
    return true;
  }

  void Stop() {
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    files_.clear();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      const std::string path = queue_.front();
      queue_.pop_front();
      const auto it = files_.find(path);
      if (it == files_.end() || it->second.started) continue;
      it->second.started = true;
      const FileIdentity identity = it->second.identity;
      lock.unlock();
      std::shared_ptr<Source> source = Decode(path, identity.key);
      lock.lock();
      // The entry may have been asked for again with another identity meanwhile.
      const auto now = files_.find(path);
      if (now != files_.end() && !now->second.done && now->second.identity == identity) {
        now->second.source = std::move(source);
        now->second.done = true;
      }
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::string> queue_;
  std::map<std::string, Ahead> files_;
  std::thread thread_;
  bool stopping_ = false;
};

Worker g_worker;

}  // namespace

bool IdentityOf(const char* path, uint32_t key, FileIdentity* out) {
  struct stat st {};
  if (stat(path, &st) != 0) return false;
  *out = FileIdentity{st.st_dev, st.st_ino, st.st_size,
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, key};
  return true;
}

void DecodeAhead(const char* path, const FileIdentity& identity) { g_worker.Ask(path, identity); }

std::shared_ptr<Source> TakeDecoded(const char* path, const FileIdentity& identity) {
  std::shared_ptr<Source> source;
  if (g_worker.Take(path, identity, &source)) return source;
  return Decode(path, identity.key);
}

void StopDecoding() { g_worker.Stop(); }

}  // namespace platform_internal
