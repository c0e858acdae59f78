/*
 * Writes bytes as "%XX" where an EncodeSet asks for it, and turns such sequences back into bytes.
 * The encoders append to the caller's string; the decoder returns a new one.
 */
#include "url/percent_encode.h"

#include "base/ascii.h"

namespace url {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

void percent_encode_byte(std::string& out, unsigned char byte, EncodeSet set) {
  // '%' is encoded only if the set holds it; otherwise existing sequences pass through unchanged.
  if (set.contains(byte)) {
    const char encoded[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    out.append(encoded, 3);
  } else {
    out.push_back(static_cast<char>(byte));
  }
}

void percent_encode_append(std::string& out, std::string_view input, EncodeSet set) {
  for (char c : input) percent_encode_byte(out, static_cast<unsigned char>(c), set);
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // The bound ensures that both digits exist: a final "%4" is copied as it stands, while "%41"
    // becomes 'A'.
    if (input[i] == '%' && i + 2 < input.size()) {
      const int high = base::hex_digit_value(input[i + 1]);
      const int low = base::hex_digit_value(input[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(input[i]);
  }
  return out;
}

}  // namespace url
