// Writes the names of every request that the program's access policy opens
// to pages, one a line: the names the page interface's declaration must type.
#include <iostream>

#include "commands/capability.h"

int main() {
  // The names do not depend on the hosts, only on the command table and the
  // shell's default permission set.
  const shell::AccessPolicy policy =
      orvik::commands::build_access_policy("panel.orvik.test", "orvik.test");
  for (const auto& entry : policy.allowed) std::cout << entry.first << '\n';
  return std::cout.good() ? 0 : 1;
}
