// Writes the bridge script exactly as the program embeds it, for the script tests.
#include <iostream>

#include "bridge/desktop_bridge.h"

int main() {
  std::cout << orvik::bridge::desktop_bridge_script();
  return std::cout.good() ? 0 : 1;
}
