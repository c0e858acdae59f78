#include "url/utf8.h"

#include <cstddef>

namespace url {
namespace {

// Length of the valid sequence starting at text[i], or 0 when the bytes there
// do not start one. `maximal` receives the length of the maximal invalid
// subsequence (at least 1) for a 0 answer.
std::size_t valid_sequence_length(std::string_view text, std::size_t i, std::size_t& maximal) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  maximal = 1;
  if (lead < 0x80) return 1;
  std::size_t needed = 0;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= needed; ++k) {
    if (i + k >= text.size()) return 0;
    const unsigned char next = byte(i + k);
    if (next < lower || next > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    maximal = k + 1;
  }
  return needed + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0, maximal = 0;
  while (i < text.size()) {
    const std::size_t length = valid_sequence_length(text, i, maximal);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string repair_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0, maximal = 0;
  while (i < text.size()) {
    const std::size_t length = valid_sequence_length(text, i, maximal);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      i += maximal;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace url
