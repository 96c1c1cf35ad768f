// Little-endian field streams for the game's kept files, and the reading and
// writing of those files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_access.h"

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

// Reads a kept file (config.dat, Score.dat, a replay) with the bounded
// reader: all of it up to max_bytes, or with `head` its first max_bytes. A
// file that is there but will not read is said on stderr ("kvorn: cannot read
// Score.dat: Permission denied") and its errno handed back in `held`: its
// bytes may well be fine, so the caller never writes it in this run.
FileRead read_kept_file(const std::string& path, size_t max_bytes, bool head, std::vector<uint8_t>& out, int& held);

// What the game knows of config.dat or Score.dat beside what it holds.
struct KeptFile {
  // The errno of a file that would not read (read_kept_file); 0 otherwise.
  int held = 0;
  // What the file holds as far as the game knows, in the game's own
  // encoding: what it read (the defaults' when there was no file), or what
  // it last wrote. What still matches needs no writing at exit, so a file
  // copied in or edited while the game runs is left as it is.
  std::vector<uint8_t> known;
};

// Writes the bytes and knows them from then on; a held file is never written:
// the write fails with the reason it would not read, said already.
WriteResult write_kept_file(KeptFile& kept, const std::string& path, std::vector<uint8_t> bytes);
