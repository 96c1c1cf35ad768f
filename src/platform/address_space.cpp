// The game under an address-space limit (ulimit -v) or a data limit
// (ulimit -d): what it needs to run a session, and how much room is left for
// a library that does not survive a failed allocation.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/internal.h"

namespace platform_internal {

namespace {

// What a whole session maps at most under a limit, with room to spare: the
// heap all threads share holds the pictures and sounds of the largest scene
// and what a scene's change loads before the last one's pictures are freed.
// A story run through four stages peaked at 221 MiB, a versus match saved as
// a replay at 197 MiB (203 MiB in a window); a desktop's sound server adds
// its shared memory (64 MiB is a usual pool) and its client's thread.
constexpr uint64_t kLeastAddressSpace = uint64_t{320} << 20;

// The limit's soft value; UINT64_MAX where there is none.
uint64_t Limit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

}  // namespace

bool FitsAddressSpaceLimit() {
  const uint64_t limit = Limit(RLIMIT_AS);
  if (limit == UINT64_MAX) return true;
  // Every thread that allocates would otherwise reserve a heap of its own, 64
  // MB of address space each: with the loading workers and the sound thread,
  // more than the game's own memory. They share the one heap instead.
  mallopt(M_ARENA_MAX, 1);
  if (limit >= kLeastAddressSpace) return true;
  std::fprintf(stderr, "kvorn: the game needs %llu MiB of address space; the limit (ulimit -v) is %llu MiB\n",
               static_cast<unsigned long long>(kLeastAddressSpace >> 20),
               static_cast<unsigned long long>(limit >> 20));
  return false;
}

uint64_t RoomLeft() {
  const uint64_t space_limit = Limit(RLIMIT_AS);
  const uint64_t data_limit = Limit(RLIMIT_DATA);
  if (space_limit == UINT64_MAX && data_limit == UINT64_MAX) return UINT64_MAX;
  // In pages: all the process maps, what is resident, shared, its text, a
  // field no longer kept, and its data and stack.
  unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  std::FILE* const statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  const int read = std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib, &data);
  std::fclose(statm);
  if (read != 6) return 0;
  const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const auto left = [page](uint64_t limit, uint64_t pages) {
    return limit == UINT64_MAX ? UINT64_MAX : limit > pages * page ? limit - pages * page : 0;
  };
  const uint64_t space_left = left(space_limit, size);
  const uint64_t data_left = left(data_limit, data);
  return space_left < data_left ? space_left : data_left;
}

}  // namespace platform_internal
