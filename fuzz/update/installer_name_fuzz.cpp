// Whatever the page proposes, the cleaned installer name is a bare file name
// that cannot leave the update directory: no separator, no leading dot (so
// neither "." nor ".."), only the kept characters, an accepted suffix.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "update/installer_name.h"

namespace {

bool is_kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool has_installer_suffix(const std::string& name) {
  const std::string lowered = base::ascii_lower(name);
  for (std::string_view suffix : {".exe", ".msi", ".appimage", ".deb"}) {
    if (lowered.ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string proposed(reinterpret_cast<const char*>(data), size);
  auto cleaned = orvik::update::clean_installer_name(proposed);
  if (!cleaned) {
    if (cleaned.error() != "bad installer name" &&
        cleaned.error() != "unsupported installer kind") {
      std::abort();
    }
    return 0;
  }
  const std::string& name = *cleaned;
  if (name.empty() || name.size() > orvik::update::kMaxInstallerNameLength) std::abort();
  if (name.front() == '.' || name.back() == '.') std::abort();
  for (char c : name) {
    if (!is_kept(c)) std::abort();
  }
  if (!has_installer_suffix(name)) std::abort();
  // Nothing is invented or reordered: the name is a subsequence of what the
  // page sent after its last separator.
  const std::size_t separator = proposed.find_last_of("/\\");
  std::size_t at = separator == std::string::npos ? 0 : separator + 1;
  for (char c : name) {
    at = proposed.find(c, at);
    if (at == std::string::npos) std::abort();
    ++at;
  }
  return 0;
}
