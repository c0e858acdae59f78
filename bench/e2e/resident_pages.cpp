// Counts the distinct physical pages that a set of processes holds resident.
// Unlike PSS this does not fall when some other process on the machine maps
// the same library pages, so two programs compare fairly on a shared machine.
//
//   orvik-bench-resident-pages PID...   -> prints "<pages> <page size>"
//
// Needs CAP_SYS_ADMIN: without it the kernel hides frame numbers in pagemap.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/unique_fd.h"

namespace {

constexpr std::uint64_t kPresent = 1ull << 63;
constexpr std::uint64_t kFrameMask = (1ull << 55) - 1;

struct Range {
  std::uint64_t begin;
  std::uint64_t end;
};

// Mappings with some resident memory, from smaps (which gives Rss per
// mapping), so that reserved but untouched address space is never walked.
std::vector<Range> resident_ranges(const std::string& pid) {
  std::ifstream smaps("/proc/" + pid + "/smaps");
  std::vector<Range> ranges;
  std::string line;
  Range current{0, 0};
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (line.compare(0, 4, "Rss:") == 0) {
      std::uint64_t kib = 0;
      std::istringstream(line.substr(4)) >> kib;
      if (kib > 0 && current.end > current.begin) ranges.push_back(current);
      continue;
    }
    // A mapping's header line starts with "begin-end "; field lines do not
    // contain a '-' before their first blank.
    const auto dash = line.find('-');
    const auto blank = line.find(' ');
    if (dash != std::string::npos && blank != std::string::npos && dash < blank) {
      current.begin = std::stoull(line.substr(0, dash), nullptr, 16);
      current.end = std::stoull(line.substr(dash + 1, blank - dash - 1), nullptr, 16);
    }
  }
  return ranges;
}

// Adds the frames of one process; answers whether any frame number was
// non-zero. A process that has ended meanwhile adds nothing.
bool add_frames(const std::string& pid, std::uint64_t page_size,
                std::unordered_set<std::uint64_t>& frames) {
  base::UniqueFd pagemap(open(("/proc/" + pid + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC));
  if (!pagemap) return false;
  std::vector<std::uint64_t> entries(4096);
  bool saw_frame = false;
  for (const Range& range : resident_ranges(pid)) {
    for (std::uint64_t page = range.begin / page_size; page < range.end / page_size;) {
      const std::uint64_t count =
          std::min<std::uint64_t>(entries.size(), range.end / page_size - page);
      const ssize_t n = pread(pagemap.get(), entries.data(), count * sizeof(std::uint64_t),
                              static_cast<off_t>(page * sizeof(std::uint64_t)));
      if (n <= 0) break;
      const auto got = static_cast<std::uint64_t>(n) / sizeof(std::uint64_t);
      for (std::uint64_t i = 0; i < got; ++i) {
        if ((entries[i] & kPresent) == 0) continue;
        const std::uint64_t frame = entries[i] & kFrameMask;
        if (frame != 0) saw_frame = true;
        frames.insert(frame);
      }
      page += got;
    }
  }
  return saw_frame;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PID...\n", argv[0]);
    return 2;
  }
  const auto page_size = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  std::unordered_set<std::uint64_t> frames;
  bool saw_frame = false;
  for (int i = 1; i < argc; ++i) saw_frame = add_frames(argv[i], page_size, frames) || saw_frame;
  if (!saw_frame) {
    // Frame numbers all hidden as zero: a count would be meaningless.
    std::fprintf(stderr, "no frame numbers readable (needs CAP_SYS_ADMIN)\n");
    return 1;
  }
  std::printf("%zu %" PRIu64 "\n", frames.size(), page_size);
  return 0;
}
