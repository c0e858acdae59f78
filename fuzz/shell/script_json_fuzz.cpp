// The one-pass writer of event payloads must take exactly what the shell's
// JSON parser takes, keep the parsed value, and write nothing a script could
// be ended early by.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/core/script_json.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  const auto written = shell::script_json(text);
  if (written.has_value() == parsed.is_discarded()) fail("disagrees with the parser", text);
  if (!written) return 0;
  for (const char c : *written) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '<' || c == '>' || c == '&') {
      fail("wrote a byte that is not script-safe", *written);
    }
  }
  if (nlohmann::ordered_json::parse(*written, nullptr, false) != parsed) {
    fail("changed the value", *written);
  }
  return 0;
}
