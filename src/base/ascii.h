#pragma once
// ASCII classification and case mapping, independent of the locale. Each takes
// a byte as char or int; negative values (bytes above 0x7F as signed char, or
// an end-of-input marker) are never ASCII letters or digits.

#include <string>
#include <string_view>

namespace base {

constexpr bool is_ascii_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || is_ascii_upper(c); }
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }

// The value of a hexadecimal digit of either case, or -1.
constexpr int hex_digit_value(int c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
constexpr bool is_ascii_hex_digit(int c) { return hex_digit_value(c) >= 0; }

constexpr char to_ascii_lower(int c) {
  return static_cast<char>(is_ascii_upper(c) ? c - 'A' + 'a' : c);
}

inline std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = to_ascii_lower(c);
  return lowered;
}

}  // namespace base
