#pragma once
// The URL Standard's percent-encode sets and percent-decoding. Input is UTF-8,
// so encoding a code point is encoding each of its bytes; every set contains
// all non-ASCII bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace url {

class EncodeSet {
 public:
  constexpr bool contains(unsigned char byte) const {
    return byte >= 0x80 || (bits_[byte >> 6] >> (byte & 63) & 1) != 0;
  }
  constexpr EncodeSet with(std::string_view extra) const {
    EncodeSet result = *this;
    for (char c : extra) {
      const auto byte = static_cast<unsigned char>(c);
      result.bits_[byte >> 6] |= std::uint64_t{1} << (byte & 63);
    }
    return result;
  }
  static constexpr EncodeSet c0_control() {
    EncodeSet set;
    set.bits_[0] = 0xffffffffu;             // U+0000 to U+001F
    set.bits_[1] = std::uint64_t{1} << 63;  // U+007F
    return set;
  }

 private:
  std::array<std::uint64_t, 2> bits_{};
};

inline constexpr EncodeSet kC0ControlSet = EncodeSet::c0_control();
inline constexpr EncodeSet kFragmentSet = kC0ControlSet.with(" \"<>`");
inline constexpr EncodeSet kQuerySet = kC0ControlSet.with(" \"#<>");
inline constexpr EncodeSet kSpecialQuerySet = kQuerySet.with("'");
inline constexpr EncodeSet kPathSet = kQuerySet.with("?^`{}");
inline constexpr EncodeSet kUserinfoSet = kPathSet.with("/:;=@[\\]|");
inline constexpr EncodeSet kComponentSet = kUserinfoSet.with("$%&+,");

// Appends `input` to `out`, each byte in `set` as "%XX" (upper-case hex).
void percent_encode_append(std::string& out, std::string_view input, EncodeSet set);
void percent_encode_byte(std::string& out, unsigned char byte, EncodeSet set);

// "%XX" with two hex digits becomes that byte; any other '%' stays.
std::string percent_decode(std::string_view input);

}  // namespace url
