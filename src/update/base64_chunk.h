#pragma once
// Lenient base64 decoding of one chunk of an installer: the alphabet of
// RFC 4648 section 4, white space skipped anywhere, the first "=" ends the
// data, no padding or length checks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace orvik::update {

// The decoded bytes of one chunk, in one allocation sized from the input.
class DecodedChunk {
 public:
  DecodedChunk() = default;
  DecodedChunk(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size)
      : bytes_(std::move(bytes)), size_(size) {}

  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

// Upper bound of the decoded size: every four input bytes give at most three.
constexpr std::size_t decoded_capacity(std::size_t text_length) { return text_length / 4 * 3 + 3; }

// Decodes `text` into `out`, which holds at least decoded_capacity(text.size())
// bytes, and answers the number of bytes written; nothing when `text` holds a
// byte outside the alphabet and the skipped white space before its first "=".
// `out` may be the text's own first byte: every byte is written behind the
// text read so far.
std::optional<std::size_t> decode_base64_into(std::string_view text, std::uint8_t* out);

// Decodes `text` into its own first bytes, so that a chunk takes no second
// buffer, and answers the decoded size; what lies beyond it is left over.
std::optional<std::size_t> decode_base64_in_place(std::string& text);

// The same into a buffer of its own. The error is "bad base64".
base::Expected<DecodedChunk, std::string> decode_base64_chunk(std::string_view text);

}  // namespace orvik::update
