// Parse, serialise, parse again: the second parse must succeed with the same
// href (serialisation is a fixed point), and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = url::parse(input);
  if (!first) return 0;
  const auto second = url::parse(first->href());
  if (!second || second->href() != first->href()) std::abort();
  (void)first->origin();
  // Resolving against a parsed base must hold the same property.
  const auto relative = url::parse("../x?y#z", &*first);
  if (relative) {
    const auto again = url::parse(relative->href());
    if (!again || again->href() != relative->href()) std::abort();
  }
  return 0;
}
