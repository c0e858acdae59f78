#pragma once
// The special schemes of the URL Standard and their default ports.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace url {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};

inline constexpr std::array<SpecialScheme, 6> kSpecialSchemes = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

constexpr const SpecialScheme* find_special_scheme(std::string_view scheme) {
  for (const SpecialScheme& special : kSpecialSchemes) {
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

constexpr bool is_special_scheme(std::string_view scheme) {
  return find_special_scheme(scheme) != nullptr;
}

// Nothing for "file" and for schemes that are not special.
constexpr std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const SpecialScheme* special = find_special_scheme(scheme);
  return special == nullptr ? std::nullopt : special->default_port;
}

}  // namespace url
