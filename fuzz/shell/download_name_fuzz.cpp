// Suggested download names as a page or server can send them, any bytes at
// all. The saved name is one harmless entry of the download folder: UTF-8,
// no separator, control or bidirectional formatting character, no leading
// dot, within the length limit, and already safe (making it safe again
// changes nothing); its numbered forms stay so too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "shell/core/download_name.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view name) {
  std::fprintf(stderr, "download_name_fuzz: %s: %.*s\n", what, static_cast<int>(name.size()),
               name.data());
  std::abort();
}

void check_entry(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '.') fail("hidden", name);
  if (!base::is_valid_utf8(name)) fail("not UTF-8", name);
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) fail("separator or control", name);
  }
  for (std::string_view mark : {"\xE2\x80\xAE", "\xE2\x80\xAD", "\xE2\x81\xA6", "\xC2\x85"}) {
    if (name.find(mark) != std::string_view::npos) fail("formatting character", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view suggested(reinterpret_cast<const char*>(data), size);
  const std::string name = shell::safe_download_name(suggested, "download");
  check_entry(name);
  if (name.size() > shell::kMaxDownloadNameBytes) fail("too long", name);
  if (shell::safe_download_name(name, "download") != name) fail("not a fixed point", name);
  check_entry(shell::numbered_download_name(name, 12));
  return 0;
}
