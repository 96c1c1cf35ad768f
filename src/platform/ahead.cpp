#include "platform/ahead.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform_internal {

namespace {

// The workers: files asked for ahead, started in the order asked and kept
// until taken, and garbage freed in between. More than one, so a set of
// pictures asked for at once (a character's, at a match start) is decoded
// side by side instead of one after another while the frame waits.
struct Ahead {
  FileIdentity identity;
  MakeFn make = nullptr;
  bool started = false;  // a worker is making it
  bool done = false;
  std::shared_ptr<void> result;
};

class Worker {
 public:
  ~Worker() { Stop(); }

  void Ask(const std::string& path, const FileIdentity& identity, MakeFn make) {
    std::unique_lock lock(mutex_);
    const auto it = files_.find(path);
    if (it != files_.end() && it->second.identity == identity) return;
    files_[path] = Ahead{identity, make, false, false, nullptr};
    queue_.push_back(path);
    StartLocked();
    wake_.notify_one();
  }

  bool Take(const std::string& path, const FileIdentity& identity, std::shared_ptr<void>* out) {
    std::unique_lock lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end() || !(it->second.identity == identity)) return false;
    if (!it->second.started) {
      files_.erase(it);  // its place in the queue is skipped
      return false;
    }
    done_.wait(lock, [&] { return it->second.done; });
    *out = std::move(it->second.result);
    files_.erase(it);
    return true;
  }

  std::vector<std::string> Asked(Made made) {
    std::unique_lock lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& [path, ahead] : files_)
      if (ahead.identity.made == made) paths.push_back(path);
    return paths;
  }

  void Forget(const std::string& path) {
    std::unique_lock lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end()) return;
    // One at work is let go when it is done: its entry is gone by then.
    if (it->second.result) garbage_.push_back(std::move(it->second.result));
    files_.erase(it);
    if (!garbage_.empty()) wake_.notify_one();
  }

  void Free(std::shared_ptr<void> garbage) {
    if (!garbage) return;
    std::unique_lock lock(mutex_);
    garbage_.push_back(std::move(garbage));
    StartLocked();
    wake_.notify_one();
  }

  void Stop() {
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    files_.clear();
    garbage_.clear();
  }

 private:
  void StartLocked() {
    if (!threads_.empty()) return;
    stopping_ = false;
    for (unsigned i = 0; i < WorkerCount(); ++i) threads_.emplace_back([this] { Run(); });
  }

  // Two at least, so a long file does not hold back the ones after it; more
  // where the game may run on more cores than the frame's and one beside it.
  static unsigned WorkerCount() {
    constexpr unsigned kMostWorkers = 3;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 2;
    return std::clamp(static_cast<unsigned>(std::max(cores - 1, 1)), 2u, kMostWorkers);
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || !garbage_.empty(); });
      if (stopping_) return;
      // Freeing and making take turns: a restart's frees would otherwise
      // hold back the files its next steps wait for.
      if (!garbage_.empty() && (free_next_ || queue_.empty())) {
        std::shared_ptr<void> freeing = std::move(garbage_.front());
        garbage_.pop_front();
        free_next_ = false;
        lock.unlock();
        freeing.reset();
        lock.lock();
        continue;
      }
      free_next_ = true;
      const std::string path = queue_.front();
      queue_.pop_front();
      const auto it = files_.find(path);
      if (it == files_.end() || it->second.started) continue;
      it->second.started = true;
      const FileIdentity identity = it->second.identity;
      const MakeFn make = it->second.make;
      lock.unlock();
      std::shared_ptr<void> result = make(path, identity.variant);
      lock.lock();
      // The entry may have been asked for again with another identity meanwhile.
      const auto now = files_.find(path);
      if (now != files_.end() && !now->second.done && now->second.identity == identity) {
        now->second.result = std::move(result);
        now->second.done = true;
      } else {
        garbage_.push_back(std::move(result));
      }
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::string> queue_;
  std::map<std::string, Ahead> files_;
  std::deque<std::shared_ptr<void>> garbage_;
  bool free_next_ = false;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

Worker g_worker;

}  // namespace

bool IdentityOf(const char* path, Made made, uint32_t variant, FileIdentity* out) {
  struct stat st {};
  if (path == nullptr || stat(path, &st) != 0) return false;
  *out = FileIdentity{st.st_dev,
                      st.st_ino,
                      st.st_size,
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      made,
                      variant};
  return true;
}

void MakeAhead(const char* path, const FileIdentity& identity, MakeFn make) { g_worker.Ask(path, identity, make); }

bool TakeMade(const char* path, const FileIdentity& identity, std::shared_ptr<void>* out) {
  return g_worker.Take(path, identity, out);
}

void ForgetMade(const char* path) { g_worker.Forget(path); }

std::vector<std::string> AskedAhead(Made made) { return g_worker.Asked(made); }

void FreeLater(std::shared_ptr<void> garbage) { g_worker.Free(std::move(garbage)); }

void StopWorker() { g_worker.Stop(); }

}  // namespace platform_internal
