// Work the kit does ahead of time on two or three worker threads: reading and
// decoding files a later load will ask for, and freeing what was let go of,
// so the frame that loads or frees does not pay for it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace platform_internal {

// What a file was made into; a file asked for as one is never handed out as
// the other.
enum class Made : uint8_t { Picture, Sound };

// A file as it is on disk, and what its result depends on beside the file (a
// picture's colour key, a sound's device rate and voices): a changed file or
// another setting is made afresh.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  Made made = Made::Picture;
  uint32_t variant = 0;
  bool operator==(const FileIdentity&) const = default;
};

// False when there is no such file.
bool IdentityOf(const char* path, Made made, uint32_t variant, FileIdentity* out);

// Makes the result of a file from its path and variant; null when the file
// cannot be read. Runs on the worker, so it touches no state of the kit.
using MakeFn = std::shared_ptr<void> (*)(const std::string& path, uint32_t variant);

// Starts making the file on the worker. Nothing happens when it is already
// waiting or made for this identity.
void MakeAhead(const char* path, const FileIdentity& identity, MakeFn make);
// What became of a file asked for: Ready, with what the worker made (null for
// a file that could not be made); NotAsked when it was not asked for or has
// not been started (the caller then makes it itself rather than wait behind
// the files before it); Ending once the game has been told to end (SIGTERM,
// SIGINT): nothing more is made or waited for, and the load counts as missing.
enum class TakeOutcome { Ready, NotAsked, Ending };
// Waits for a file at work, but never past the game being told to end.
TakeOutcome TakeMade(const char* path, const FileIdentity& identity, std::shared_ptr<void>* out);
// Whether a worker has started making the file, and whether it has made it
// (tests).
bool WorkerHolds(const char* path);
bool WorkerMade(const char* path);
// The files asked for as `made` and not taken yet, by path.
std::vector<std::string> AskedAhead(Made made);
// Lets go of what was asked for the file and not taken yet, made or not.
void ForgetMade(const char* path);
// Drops the last reference on the worker: freeing many large pictures
// takes a frame's time.
void FreeLater(std::shared_ptr<void> garbage);
// Hands `thing` over to be freed on the worker. Where not even the handing
// over can be had, `thing` is left as it was, for the caller to free on its
// own thread: slower, never fatal.
template <typename T>
void FreeLaterIfPossible(T& thing) {
  try {
    FreeLater(std::make_shared<T>(std::move(thing)));
  } catch (const std::bad_alloc&) {
  }
}
// Stops the worker, drops whatever it made that nobody took, frees the rest.
// A worker still making a file after a short wait is left to finish alone.
void StopWorker();

}  // namespace platform_internal
