// The remembered zoom level as the file can hold it after damage or an edit,
// any bytes at all. A level that is read lies within the scale, writes back
// as text that reads as the very same level, and a step from it in either
// direction stays within the scale: a damaged file can never zoom the page
// out of reach.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/core/zoom_steps.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "zoom_level_fuzz: %s: %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto level = shell::parse_zoom(text);
  if (!level) return 0;
  // The ends of the scale, as the steps give them.
  const double smallest = shell::zoom_out(0.0);
  const double largest = shell::zoom_in(1e9);
  const double slack = 1e-6;
  if (!(*level >= smallest - slack && *level <= largest + slack)) fail("off the scale", text);
  const auto again = shell::parse_zoom(shell::format_zoom(*level));
  if (!again || *again != *level) fail("does not read back as itself", text);
  for (double step : {shell::zoom_in(*level), shell::zoom_out(*level)}) {
    if (!(step >= smallest && step <= largest)) fail("a step off the scale", text);
  }
  if (shell::zoom_in(*level) < *level - slack || shell::zoom_out(*level) > *level + slack) {
    fail("a step the wrong way", text);
  }
  return 0;
}
