// Little-endian field streams and safe file replacement for the game's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends fields to a byte buffer in file order.
struct ByteWriter {
  std::vector<uint8_t> bytes;
  void u8(uint8_t v) { bytes.push_back(v); }
  void i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void raw(const uint8_t* data, size_t n) { bytes.insert(bytes.end(), data, data + n); }
};

// Reads fields in file order; a field cut by the end of the data is not read
// and leaves its destination untouched, and so does every field after it: a
// shorter field must not be read from the cut one's first bytes.
struct ByteReader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool u8(uint8_t& v) {
    if (!fits(1)) return false;
    v = data[pos++];
    return true;
  }
  bool i32(int32_t& v) {
    if (!fits(4)) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
    pos += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  size_t remaining() const { return size - pos; }

 private:
  // A field that does not fit uses up the data.
  bool fits(size_t width) {
    if (width <= remaining()) return true;
    pos = size;
    return false;
  }
};

// Reading a kept file. Only a regular file is read (a link is followed to
// one); a pipe, a device or a folder in its place counts as missing, since
// reading one could wait forever or never end. Nothing beyond one byte past
// max_bytes is ever read, so a file that grows while it is read is still
// bounded. A regular file whose reading fails part-way is Unreadable, not
// Missing: its bytes may well be fine, and a caller that writes a missing file
// anew would destroy it.
enum class FileRead { Missing, TooLarge, Unreadable, Read };
// The whole file when it holds at most max_bytes; a larger one is not read
// into `out` at all.
FileRead read_file_up_to(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out);
// The first max_bytes of the file, and whether more followed it: for formats
// whose reader uses no more than that, whatever the file holds beyond.
FileRead read_file_head(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out);
// The whole of a regular file of any size; false when there is none.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& out);

// What became of a write: error is 0 when the file is in place, else the
// errno of the first step that failed, for the player to be told why.
struct [[nodiscard]] WriteResult {
  int error = 0;
  bool ok() const { return error == 0; }
  // The system's words for the error ("Permission denied").
  const char* reason() const;
};

// Writes a temporary file beside the target, syncs it, renames it over the
// target and syncs the folder, so a crash, a power cut or a full disk never
// leaves a truncated file; failures also go to stderr.
WriteResult write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes);
// The temporary file write_file_atomically uses for path.
std::string temporary_path(const std::string& path);
// Removes a temporary file that a run killed while writing left behind.
void remove_stale_temporary(const std::string& path);
