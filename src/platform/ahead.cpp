#include "platform/ahead.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/internal.h"

namespace platform_internal {

namespace {

// How often a frame waiting for the worker looks whether the game was told
// to end: a signal handler can only set a flag, it cannot wake the wait.
constexpr auto kSignalLook = std::chrono::milliseconds(10);
// How long stopping waits for the workers to finish what they are making.
// Every file is read without waiting and bounded, so a make normally ends
// well within this; one that does not (a file system that stalls a read) is
// left to finish alone, so that the game still ends within a second of
// being told to.
constexpr auto kMostStopWait = std::chrono::milliseconds(250);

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

// The files asked for, by path. Looked up by the caller's own path: taking
// or forgetting a file copies nothing of it, so neither can fail for memory.
using Files = std::map<std::string, Ahead, std::less<>>;

// What the workers of one start share. A worker left at work when the kit
// stopped holds its own reference, so that it never touches what the next
// start's workers use, nor anything freed.
struct Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable done;
  std::condition_variable left;   // a worker has returned
  std::condition_variable ready;  // a worker has readied itself
  std::deque<std::string> queue;
  Files files;
  std::deque<std::shared_ptr<void>> garbage;
  bool free_next = false;
  bool stopping = false;
  unsigned running = 0;
  unsigned readied = 0;  // of the running ones
};

class Worker {
 public:
  ~Worker() { Stop(); }

  // Throws std::bad_alloc when its memory cannot be had; an entry left
  // without its place in the queue, or without a worker, is never started,
  // and the load then makes the file itself.
  void Ask(const std::string& path, const FileIdentity& identity, MakeFn make) {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    const auto it = s.files.find(path);
    if (it != s.files.end() && it->second.identity == identity) return;
    s.files[path] = Ahead{identity, make, false, false, nullptr};
    s.queue.push_back(path);
    StartLocked(s, lock);
    s.wake.notify_one();
  }

  TakeOutcome Take(std::string_view path, const FileIdentity& identity, std::shared_ptr<void>* out) {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    const auto it = s.files.find(path);
    const bool asked = it != s.files.end() && it->second.identity == identity;
    // Once the game is told to end, nothing more is made or waited for.
    if (SignalledToEnd()) {
      if (asked) s.files.erase(it);  // a worker at it lets its result go
      return TakeOutcome::Ending;
    }
    if (!asked) return TakeOutcome::NotAsked;
    if (!it->second.started) {
      s.files.erase(it);  // its place in the queue is skipped
      return TakeOutcome::NotAsked;
    }
    while (!it->second.done) {
      s.done.wait_for(lock, kSignalLook);
      if (!it->second.done && SignalledToEnd()) {
        s.files.erase(it);
        return TakeOutcome::Ending;
      }
    }
    *out = std::move(it->second.result);
    s.files.erase(it);
    return TakeOutcome::Ready;
  }

  bool Holds(std::string_view path, bool made) {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    const auto it = s.files.find(path);
    return it != s.files.end() && it->second.started && (!made || it->second.done);
  }

  std::vector<std::string> Asked(Made made) {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    std::vector<std::string> paths;
    for (const auto& [path, ahead] : s.files)
      if (ahead.identity.made == made) paths.push_back(path);
    return paths;
  }

  void Forget(std::string_view path) {
    Shared& s = *shared_;
    std::shared_ptr<void> unwanted;
    std::unique_lock lock(s.mutex);
    const auto it = s.files.find(path);
    if (it == s.files.end()) return;
    // One at work is let go when it is done: its entry is gone by then.
    unwanted = std::move(it->second.result);
    s.files.erase(it);
    if (unwanted) PushGarbageLocked(s, unwanted);
  }

  void Free(std::shared_ptr<void> garbage) {
    if (!garbage) return;
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    try {
      StartLocked(s, lock);
    } catch (const std::bad_alloc&) {
    }
    PushGarbageLocked(s, garbage);
  }

  void Stop() {
    Shared& s = *shared_;
    std::deque<std::shared_ptr<void>> garbage;
    Files files;
    bool all_out = true;
    {
      std::unique_lock lock(s.mutex);
      s.stopping = true;
      s.queue.clear();
      s.wake.notify_all();
      all_out = s.left.wait_for(lock, kMostStopWait, [&] { return s.running == 0; });
      garbage.swap(s.garbage);
      files.swap(s.files);
    }
    for (std::thread& t : threads_) {
      if (all_out) {
        t.join();
      } else {
        t.detach();
      }
    }
    threads_.clear();
    // The next start's workers share nothing with one still at work.
    if (!all_out) shared_ = std::make_shared<Shared>();
  }

 private:
  // Without a thread (none could be started) garbage waits for the stop.
  // Nothing is handed to the workers before each has taken what it needs
  // (ReadyThread): one that had to take it later, with memory gone, could
  // only end the game.
  void StartLocked(Shared& s, std::unique_lock<std::mutex>& lock) {
    if (!threads_.empty()) return;
    s.stopping = false;
    s.readied = 0;
    for (unsigned i = 0; i < WorkerCount(); ++i) {
      try {
        threads_.emplace_back([shared = shared_] { Run(*shared); });
        ++s.running;
      } catch (const std::system_error&) {
        break;
      }
    }
    s.ready.wait(lock, [&] { return s.readied == s.running; });
  }

  // Freed later on a worker, or right here when even the list cannot grow.
  static void PushGarbageLocked(Shared& s, std::shared_ptr<void>& garbage) {
    try {
      s.garbage.push_back(std::move(garbage));
      s.wake.notify_one();
    } catch (const std::bad_alloc&) {
    }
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

  static void Run(Shared& s) {
    ReadyThread();
    std::unique_lock lock(s.mutex);
    ++s.readied;
    s.ready.notify_all();
    while (true) {
      s.wake.wait(lock, [&] { return s.stopping || !s.queue.empty() || !s.garbage.empty(); });
      if (s.stopping) break;
      // Freeing and making take turns: a restart's frees would otherwise
      // hold back the files its next steps wait for.
      if (!s.garbage.empty() && (s.free_next || s.queue.empty())) {
        std::shared_ptr<void> freeing = std::move(s.garbage.front());
        s.garbage.pop_front();
        s.free_next = false;
        lock.unlock();
        freeing.reset();
        lock.lock();
        continue;
      }
      s.free_next = true;
      MakeNextLocked(s, lock);
    }
    --s.running;
    s.left.notify_all();
  }

  // A file whose memory cannot be had, whether its result's or its maker's
  // own, is made as missing: the load that takes it goes on.
  static void MakeNextLocked(Shared& s, std::unique_lock<std::mutex>& lock) {
    const std::string path = std::move(s.queue.front());
    s.queue.pop_front();
    const auto it = s.files.find(path);
    if (it == s.files.end() || it->second.started) return;
    it->second.started = true;
    const FileIdentity identity = it->second.identity;
    const MakeFn make = it->second.make;
    lock.unlock();
    std::shared_ptr<void> result;
    try {
      result = make(path, identity.variant);
    } catch (const std::bad_alloc&) {
      result.reset();
    }
    lock.lock();
    // The entry may have been asked for again with another identity meanwhile.
    const auto now = s.files.find(path);
    if (now != s.files.end() && !now->second.done && now->second.identity == identity) {
      now->second.result = std::move(result);
      now->second.done = true;
    } else if (result) {
      PushGarbageLocked(s, result);
    }
    s.done.notify_all();
  }

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::vector<std::thread> threads_;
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

// Asking ahead is only a head start: when its memory cannot be had, the load
// makes the file itself.
void MakeAhead(const char* path, const FileIdentity& identity, MakeFn make) {
  try {
    g_worker.Ask(path, identity, make);
  } catch (const std::bad_alloc&) {
  }
}

TakeOutcome TakeMade(const char* path, const FileIdentity& identity, std::shared_ptr<void>* out) {
  return g_worker.Take(path, identity, out);
}

bool WorkerHolds(const char* path) { return g_worker.Holds(path, false); }

bool WorkerMade(const char* path) { return g_worker.Holds(path, true); }

void ForgetMade(const char* path) { g_worker.Forget(path); }

std::vector<std::string> AskedAhead(Made made) { return g_worker.Asked(made); }

void FreeLater(std::shared_ptr<void> garbage) { g_worker.Free(std::move(garbage)); }

void StopWorker() { g_worker.Stop(); }

}  // namespace platform_internal
