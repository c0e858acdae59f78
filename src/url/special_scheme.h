#pragma once
// The special schemes of the URL Standard and their default ports.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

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

namespace detail {
// Unrolled over the table, so that each comparison is with a constant and
// compiles to a length test and a word compare: the parser asks for nearly
// every byte it reads.
template <std::size_t... I>
constexpr const SpecialScheme* find_special_scheme(std::string_view scheme,
                                                   std::index_sequence<I...>) {
  const SpecialScheme* found = nullptr;
  (void)((kSpecialSchemes[I].name == scheme && (found = &kSpecialSchemes[I], true)) || ...);
  return found;
}
}  // namespace detail

constexpr const SpecialScheme* find_special_scheme(std::string_view scheme) {
  return detail::find_special_scheme(scheme, std::make_index_sequence<kSpecialSchemes.size()>());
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
