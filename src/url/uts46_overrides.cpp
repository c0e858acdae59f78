/*
 * Rewrites a domain using a compiled-in table of code point ranges. The text is cut into UTF-8
 * sequences, each longer than one byte is decoded and looked up by binary search, and it is then
 * copied, replaced by its mapping, or makes the whole call return nullopt.
 */
#include "url/uts46_overrides.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace url {
namespace {

struct Uts46Override {
  enum Kind { kMapped, kDisallowed };
  char32_t first;
  char32_t last;
  Kind kind;
  const char* mapping;  // UTF-8; empty for an ignored code point
};

// Sorted by `first`, ranges disjoint; regenerate with gen_uts46_overrides.py.
constexpr Uts46Override kOverrides[] = {
#include "url/uts46_overrides.inc"
};

// Runs at compile time and guards the order find_override depends on. Both ends of a range are
// inclusive, so neighbouring ranges may touch but not share a code point.
constexpr bool sorted_and_disjoint() {
  for (std::size_t i = 0; i < std::size(kOverrides); ++i) {
    if (kOverrides[i].first > kOverrides[i].last) return false;
    if (i > 0 && kOverrides[i - 1].last >= kOverrides[i].first) return false;
  }
  return true;
}
static_assert(sorted_and_disjoint(), "uts46_overrides.inc must be sorted, ranges disjoint");

// Length of the UTF-8 sequence that starts with `lead` (the text is valid).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

char32_t decode(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return (char32_t{byte(0) & 0x1Fu} << 6) | (byte(1) & 0x3Fu);
    case 3:
      return (char32_t{byte(0) & 0x0Fu} << 12) | (char32_t{byte(1) & 0x3Fu} << 6) |
             (byte(2) & 0x3Fu);
    default:
      return (char32_t{byte(0) & 0x07u} << 18) | (char32_t{byte(1) & 0x3Fu} << 12) |
             (char32_t{byte(2) & 0x3Fu} << 6) | (byte(3) & 0x3Fu);
  }
}

// Finds the last range starting at or before c, then checks its end. With ranges 10-12 and 20-25,
// 15 lands on the first and fails as 15 > 12, and 5 has no candidate.
const Uts46Override* find_override(char32_t c) {
  const auto after = std::upper_bound(
      std::begin(kOverrides), std::end(kOverrides), c,
      [](char32_t value, const Uts46Override& entry) { return value < entry.first; });
  if (after == std::begin(kOverrides)) return nullptr;
  const Uts46Override* entry = std::prev(after);
  return c <= entry->last ? entry : nullptr;
}

}  // namespace

std::optional<std::string> apply_uts46_overrides(std::string_view domain) {
  std::string result;
  result.reserve(domain.size());
  for (std::size_t i = 0; i < domain.size();) {
    const std::size_t length =
        std::min(sequence_length(static_cast<unsigned char>(domain[i])), domain.size() - i);
    const std::string_view sequence = domain.substr(i, length);
    i += length;
    // Single bytes are copied without a lookup, so a table entry for an ASCII character would have
    // no effect.
    const Uts46Override* entry = length == 1 ? nullptr : find_override(decode(sequence));
    if (entry == nullptr) {
      result.append(sequence);
    } else if (entry->kind == Uts46Override::kDisallowed) {
      return std::nullopt;
    } else {
      result.append(entry->mapping);
    }
  }
  return result;
}

}  // namespace url
