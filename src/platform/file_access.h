// The one way the game reads and writes files: its kept files (config.dat,
// Score.dat, the replays), its pictures, sounds and music, and the start log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reading. Only a regular file is read (a link is followed to one); a pipe, a
// device or a folder in its place is Missing, since reading one could wait
// forever or never end, and it holds nothing to keep. Nothing beyond one byte
// past max_bytes is ever read, so a file that grows while it is read is still
// bounded.
//
// Only a name that leads nowhere ("no such file", or a folder on the way that
// is not there) is Missing. A file that is there but cannot be opened
// (permission denied, too many open files, a loop of links) or whose reading
// fails part-way is Unreadable: its bytes may well be fine, and a caller that
// wrote a missing file anew would destroy them.
enum class FileRead { Missing, TooLarge, Unreadable, Read };

// The whole file when it holds at most max_bytes; a larger one is not read
// into `out` at all. `error`, when given, receives the errno of an Unreadable
// file (0 otherwise).
FileRead ReadFileUpTo(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out,
                      int* error = nullptr);
// The first max_bytes of the file, and whether more followed it (TooLarge):
// for formats whose reader uses no more than that, whatever the file holds
// beyond.
FileRead ReadFileHead(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out,
                      int* error = nullptr);

// What became of a write: error is 0 when the file is in place, else the
// errno of the first step that failed, for the player to be told why.
struct [[nodiscard]] WriteResult {
  int error = 0;
  bool ok() const { return error == 0; }
  // The system's words for the error ("Permission denied").
  const char* reason() const;
};

// Writes a temporary file of its own beside the target, syncs it, renames it
// over the target and syncs the folder, so a crash, a power cut or a full disk
// never leaves a truncated file. A file the player may not read or may not
// write is never replaced: the write fails with "permission denied", as it
// would in a folder the player may not write. Where the folder refuses the
// temporary file but the file itself may be written, it is written in place.
// Failures also go to stderr.
WriteResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
// The temporary file WriteFileAtomically uses for path.
std::string TemporaryPath(const std::string& path);
// Removes a temporary file that a run killed while writing left behind.
void RemoveStaleTemporary(const std::string& path);
