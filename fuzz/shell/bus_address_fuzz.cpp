// D-Bus addresses as the environment can carry them, any bytes at all. An
// address that parses splits back into exactly its own text, every entry has
// a transport and no key twice, and each entry on its own parses to the same
// entry: the start-up check keeps one entry of a list by its text, so that
// text must mean what the list meant.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/core/bus_address.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view address) {
  std::fprintf(stderr, "bus_address_fuzz: %s: %.*s\n", what, static_cast<int>(address.size()),
               address.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view address(reinterpret_cast<const char*>(data), size);
  auto entries = shell::parse_bus_address(address);
  if (!entries) {
    if (entries.error().empty()) fail("a refusal without a reason", address);
    return 0;
  }
  if (entries->empty()) fail("no entry", address);

  std::string joined;
  for (const auto& entry : *entries) {
    if (!joined.empty()) joined += ';';
    joined += entry.text;
    if (entry.transport.empty() || entry.text.find(';') != std::string::npos) {
      fail("bad entry", entry.text);
    }
    for (std::size_t i = 0; i < entry.keys.size(); ++i) {
      if (entry.keys[i].first.empty()) fail("empty key", entry.text);
      for (std::size_t j = i + 1; j < entry.keys.size(); ++j) {
        if (entry.keys[i].first == entry.keys[j].first) fail("key twice", entry.text);
      }
    }
    auto alone = shell::parse_bus_address(entry.text);
    if (!alone || alone->size() != 1 || alone->front().transport != entry.transport ||
        alone->front().keys != entry.keys) {
      fail("an entry alone means something else", entry.text);
    }
  }
  if (joined != address && joined + ";" != address)
    fail("entries do not rebuild the text", address);
  return 0;
}
