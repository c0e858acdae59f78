#include "shell/core/download_name.h"

#include <cstdint>

#include "base/utf8.h"

namespace shell {
namespace {

// Decodes the code point at `i` of valid UTF-8 and its length in bytes.
std::pair<std::uint32_t, std::size_t> code_point_at(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  if (lead < 0xE0) return {((lead & 0x1Fu) << 6) | (byte(1) & 0x3Fu), 2};
  if (lead < 0xF0) {
    return {((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu), 3};
  }
  return {((lead & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
              (byte(3) & 0x3Fu),
          4};
}

bool is_dropped(std::uint32_t c) {
  if (c == '/' || c == '\\') return true;                 // path separators, Unix's and Windows'
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // C0, DEL, C1 controls
  // Bidirectional formatting: "txt.exe" shown as "exe.txt" would lie about
  // what the user is about to open.
  if (c == 0x061C || c == 0x200E || c == 0x200F) return true;
  if (c >= 0x202A && c <= 0x202E) return true;
  if (c >= 0x2066 && c <= 0x2069) return true;
  return false;
}

bool is_trimmed(char c) { return c == ' ' || c == '.' || c == '\t'; }

// Where the extension starts: the last dot, or the one before ".tar" for the
// compressed tarballs; npos when there is none.
std::size_t extension_start(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  if (dot >= 4 && name.substr(dot - 4, 4) == ".tar") return dot - 4;
  return dot;
}

// The longest prefix of `text` of at most `bytes` bytes that ends on a
// character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string safe_download_name(std::string_view suggested, std::string_view fallback) {
  const std::string text = base::repair_utf8(suggested);
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto [c, length] = code_point_at(text, i);
    if (!is_dropped(c)) kept.append(text, i, length);
    i += length;
  }
  std::string_view name = kept;
  while (!name.empty() && is_trimmed(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_trimmed(name.back())) name.remove_suffix(1);
  if (name.empty()) return std::string(fallback);
  if (name.size() <= kMaxDownloadNameBytes) return std::string(name);

  // Too long: shorten the stem, keep a short extension.
  std::size_t ext = extension_start(name);
  std::string_view extension =
      ext != std::string_view::npos && name.size() - ext <= 20 ? name.substr(ext) : "";
  std::string_view stem = name.substr(0, name.size() - extension.size());
  std::string result(utf8_prefix(stem, kMaxDownloadNameBytes - extension.size()));
  while (!result.empty() && is_trimmed(result.back())) result.pop_back();
  result.append(extension);
  return result;
}

std::string numbered_download_name(std::string_view name, int n) {
  if (n <= 0) return std::string(name);
  const std::size_t ext = extension_start(name);
  const std::string_view stem = ext == std::string_view::npos ? name : name.substr(0, ext);
  const std::string_view extension = ext == std::string_view::npos ? "" : name.substr(ext);
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

}  // namespace shell
