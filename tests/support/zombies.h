#pragma once
// This process's children, and those that ended but were never reaped.

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace orvik::testing {

// Counts this process's children, only those that ended unreaped when
// zombies_only is set.
inline int child_processes(bool zombies_only) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": comm may hold blanks, so read after the last ')'.
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid() && (!zombies_only || state == 'Z')) ++count;
  }
  return count;
}

inline int zombie_children() { return child_processes(true); }

// Runs the default main context (where the child watches live) until no
// zombie child (or, with zombies_only false, no child at all) remains or the
// time is up.
inline bool reap_until_none(std::chrono::milliseconds limit, bool zombies_only) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (child_processes(zombies_only) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return child_processes(zombies_only) == 0;
}

inline bool reap_until_no_zombies(std::chrono::milliseconds limit) {
  return reap_until_none(limit, true);
}
inline bool reap_until_no_children(std::chrono::milliseconds limit) {
  return reap_until_none(limit, false);
}

}  // namespace orvik::testing
