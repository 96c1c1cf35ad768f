// Pixel memory: pictures from 32 KB to below 2 MB in runs of 32 KB granules
// packed side by side on shared large pages, smaller and larger ones from the
// heap.
#include "platform/pixel_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/sanitizers.h"

namespace {

using platform_internal::PixelMemory;

constexpr size_t kGranule = size_t{32} << 10;
constexpr size_t kGranuleWords = kGranule / 4;
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kLargePageWords = kLargePage / 4;
constexpr size_t kArenaBytes = size_t{1} << 30;

struct SizeCase {
  size_t words;
  size_t bytes;  // what it holds
};

TEST(PixelMemoryTest, HoldsItsSizeRoundedByTier) {
  const SizeCase cases[] = {
      {1, 4},                                          // heap
      {kGranuleWords - 1, 4 * (kGranuleWords - 1)},    // heap, one word short of a granule
      {kGranuleWords, kGranule},                       // exactly a granule
      {kGranuleWords + 1, 2 * kGranule},               // a word more takes two
      {kLargePageWords - 1, kLargePage},               // all 64 granules of a large page
      {kLargePageWords, kLargePage},                   // 2 MB: heap
      {kLargePageWords + 1, kLargePage + 4},           // heap, to its word
  };
  for (const SizeCase& c : cases) {
    PixelMemory memory(c.words);
    ASSERT_NE(memory.get(), nullptr) << c.words;
    EXPECT_EQ(memory.Bytes(), c.bytes) << c.words;
    // Every word can be written and read back.
    for (size_t i = 0; i < c.words; i += 997) memory.get()[i] = static_cast<uint32_t>(i);
    memory.get()[c.words - 1] = 7;
    EXPECT_EQ(memory.get()[c.words - 1], 7u) << c.words;
  }
}

// Eleven granules each: runs start on a granule and never overlap; the
// second is packed right after the first; a run given back is the next one
// given out.
TEST(PixelMemoryTest, SharedRunsPackSideBySideAndFreedOnesAreUsedAgain) {
  const size_t words = 11 * kGranuleWords;
  const uintptr_t run = 11 * kGranule;
  std::vector<PixelMemory> held;
  for (int i = 0; i < 4; ++i) held.emplace_back(words);
  const auto address = [](const PixelMemory& m) { return reinterpret_cast<uintptr_t>(m.get()); };
  EXPECT_EQ(address(held[1]), address(held[0]) + run);
  for (size_t i = 0; i < held.size(); ++i) {
    const uintptr_t at = address(held[i]);
    EXPECT_EQ(at % kGranule, 0u) << i;
    for (size_t j = 0; j < i; ++j) {
      const uintptr_t other = address(held[j]);
      EXPECT_TRUE(at + run <= other || other + run <= at) << i << " overlaps " << j;
    }
    std::fill(held[i].get(), held[i].get() + words, static_cast<uint32_t>(i));
  }
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i].get()[words - 1], i) << "written over";
  const uintptr_t freed = address(held[2]);
  held[2] = PixelMemory();
  const PixelMemory again(words);
  EXPECT_EQ(address(again), freed);
  // Moving hands the memory over whole.
  PixelMemory moved = std::move(held[0]);
  EXPECT_EQ(held[0].get(), nullptr);
  EXPECT_EQ(moved.get()[words - 1], 0u);
}

// Whether the shared stretch exists is settled once per process, so the
// cases of how it is set up each run alone in a fresh copy of this program:
// this variable names the case, which then runs before any test and ends the
// process, printing what did not hold.
constexpr const char* kFreshCaseVariable = "KVORN_PIXEL_MEMORY_CASE";

// The mapping of this process that holds `address`, as /proc/self/smaps
// tells it.
struct Mapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  std::string permissions;
  std::vector<std::string> flags;
  size_t resident_kb = 0;
  bool Flag(const char* flag) const { return std::find(flags.begin(), flags.end(), flag) != flags.end(); }
};

Mapping MappingAt(uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  Mapping m;
  bool found = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long start = 0, end = 0;
    char permissions[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, permissions) == 3) {
      if (found) break;
      found = address >= start && address < end;
      m = Mapping{start, end, permissions, {}, 0};
      continue;
    }
    if (!found) continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "Rss:") words >> m.resident_kb;
    if (key == "VmFlags:")
      for (std::string flag; words >> flag;) m.flags.push_back(flag);
  }
  return found ? m : Mapping{};
}

// What did not hold, one line each.
class Findings {
 public:
  template <typename T>
  void Expect(const char* what, const T& got, const T& want) {
    if (got == want) return;
    std::ostringstream line;
    line << what << ": " << got << ", expected " << want << "\n";
    text_ += line.str();
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

uintptr_t Address(const PixelMemory& m) { return reinterpret_cast<uintptr_t>(m.get()); }

// A field of /proc/self/status ("VmData"), its number and unit.
std::string StatusField(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return "";
}

// Only the large pages pictures land on are writable and count against the
// system's commit limit (the kernel's "ac" flag), and memory a picture gave
// back leaves the process while the page stays writable.
std::string CommittedOnlyWhereUsed() {
  Findings f;
  PixelMemory first(11 * kGranuleWords);
  const uintptr_t base = Address(first);
  f.Expect("first run's offset in its large page", base % kLargePage, size_t{0});
  const Mapping used = MappingAt(base);
  f.Expect("used part", used.end - used.start, kLargePage);
  f.Expect("used part's access", used.permissions, std::string("rw-p"));
  f.Expect("used part counted", used.Flag("ac"), true);
  const Mapping rest = MappingAt(base + kLargePage);
  f.Expect("rest starts after the used page", rest.start, base + kLargePage);
  f.Expect("rest", rest.end - rest.start, kArenaBytes - kLargePage);
  f.Expect("rest's access", rest.permissions, std::string("---p"));
  f.Expect("rest counted", rest.Flag("ac"), false);
  {
    // Granules 11..70 reach into the second large page.
    PixelMemory second(60 * kGranuleWords);
    f.Expect("second run", Address(second), base + 11 * kGranule);
    std::fill(first.get(), first.get() + first.words(), 1u);
    std::fill(second.get(), second.get() + second.words(), 2u);
    f.Expect("two used pages", MappingAt(base).end - base, 2 * kLargePage);
    f.Expect("two used pages counted", MappingAt(base).Flag("ac"), true);
  }
  first = PixelMemory();
  const Mapping emptied = MappingAt(base);
  f.Expect("emptied pages", emptied.end - emptied.start, 2 * kLargePage);
  f.Expect("emptied pages' access", emptied.permissions, std::string("rw-p"));
  f.Expect("emptied pages resident KB", emptied.resident_kb, size_t{0});
  return f.text();
}

// Under an address-space limit every picture below 2 MB comes from the heap,
// to its word, and stays so once the limit is lifted: the stretch is not
// asked for again.
std::string HeapUnderAnAddressSpaceLimit() {
  Findings f;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  f.Expect("limited", limit.rlim_cur != RLIM_INFINITY, true);
  const size_t words = 11 * kGranuleWords + 1;
  const PixelMemory limited(words);
  f.Expect("bytes under the limit", limited.Bytes(), 4 * words);
  limit.rlim_cur = RLIM_INFINITY;
  f.Expect("limit lifted", setrlimit(RLIMIT_AS, &limit), 0);
  const PixelMemory lifted(words);
  f.Expect("bytes once lifted", lifted.Bytes(), 4 * words);
  return f.text();
}

// Under a data limit the large page a picture would land on cannot be
// committed: the picture comes from the heap, to its word, and once the limit
// is lifted the page is committed after all and pictures share it again.
std::string HeapWhereAPageCannotBeCommitted() {
  Findings f;
  // Room for the picture from the heap (352 KB), none for a 2 MB page.
  constexpr rlim_t kRoom = rlim_t{1} << 20;
  const rlim_t data_kb = static_cast<rlim_t>(std::strtoll(StatusField("VmData").c_str(), nullptr, 10));
  rlimit limit{};
  getrlimit(RLIMIT_DATA, &limit);
  const rlimit unlimited = limit;
  limit.rlim_cur = data_kb * 1024 + kRoom;
  f.Expect("limited", setrlimit(RLIMIT_DATA, &limit), 0);
  const size_t words = 11 * kGranuleWords + 1;
  {
    const PixelMemory limited(words);
    f.Expect("bytes under the limit", limited.Bytes(), 4 * words);
  }
  f.Expect("limit lifted", setrlimit(RLIMIT_DATA, &unlimited), 0);
  const PixelMemory lifted(words);
  f.Expect("bytes once lifted", lifted.Bytes(), 12 * kGranule);
  // The page is writable now: a refused commit left nothing half done.
  lifted.get()[words - 1] = 7;
  f.Expect("last word written", lifted.get()[words - 1], 7u);
  f.Expect("lifted one's offset in its large page", Address(lifted) % kLargePage, size_t{0});
  return f.text();
}

struct FreshCase {
  const char* name;
  std::string (*run)();
  rlim_t address_limit;  // RLIM_INFINITY for none
};
constexpr rlim_t kAddressLimit = rlim_t{700} << 20;
// A limit the stretch would fit in, with room to spare, is a limit all the
// same: the stretch would take a gigabyte of it.
constexpr rlim_t kRoomyAddressLimit = rlim_t{4} << 30;
constexpr FreshCase kFreshCases[] = {
    {"committed-only-where-used", CommittedOnlyWhereUsed, RLIM_INFINITY},
    {"heap-under-an-address-space-limit", HeapUnderAnAddressSpaceLimit, kAddressLimit},
    {"heap-under-a-limit-the-stretch-fits-in", HeapUnderAnAddressSpaceLimit, kRoomyAddressLimit},
    {"heap-where-a-page-cannot-be-committed", HeapWhereAPageCannotBeCommitted, RLIM_INFINITY},
};

// In the fresh copy: runs its case before anything else can take a picture.
[[maybe_unused]] const bool kRanFreshCase = [] {
  const char* const name = std::getenv(kFreshCaseVariable);
  if (name == nullptr) return false;
  for (const FreshCase& c : kFreshCases) {
    if (std::string(name) != c.name) continue;
    const std::string findings = c.run();
    std::fputs(findings.c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(findings.empty() ? 0 : 1);
  }
  std::_Exit(2);
}();

// Runs a case in a fresh copy of this program under its address-space limit;
// what it printed, or why it could not run.
std::string RunFresh(const FreshCase& c, int& status) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = c.address_limit;
    setrlimit(RLIMIT_AS, &limit);
    setenv(kFreshCaseVariable, c.name, 1);
    execl("/proc/self/exe", "/proc/self/exe", static_cast<char*>(nullptr));
    std::_Exit(3);
  }
  close(out[1]);
  std::string text;
  std::array<char, 512> buffer;
  for (ssize_t n; (n = read(out[0], buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), n);
  close(out[0]);
  waitpid(child, &status, 0);
  return text;
}

TEST(PixelMemoryTest, TheSharedStretchIsSetUpOnceAndCommittedOnlyWhereUsed) {
  for (const FreshCase& c : kFreshCases) {
    // A sanitizer reserves terabytes of shadow memory as the program starts,
    // which no address-space limit of a game's size admits.
    if (kUnderASanitizersMemoryMap && c.address_limit != RLIM_INFINITY) continue;
    int status = -1;
    const std::string findings = RunFresh(c, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " status " << status;
    EXPECT_EQ(findings, "") << c.name;
  }
}

}  // namespace
