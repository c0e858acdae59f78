#pragma once
// Taking the page arguments of a command out of its request payload. Each
// reader answers the value, or the whole rejection text the page receives:
//   invalid args `key` for command `name`: <reason>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "shell/core/invocation.h"

namespace orvik::commands {

template <typename T>
using Decoded = base::Expected<T, std::string>;

class ArgumentReader {
 public:
  explicit ArgumentReader(const shell::Invocation& request) : request_(request) {}

  Decoded<std::string> required_string(std::string_view key) const;
  // The same string without a copy, valid as long as the request: an update
  // chunk is a mebibyte and more.
  Decoded<std::string_view> required_string_view(std::string_view key) const;
  Decoded<std::optional<std::string>> optional_string(std::string_view key) const;
  // Any JSON number, to the nearest 32-bit float.
  Decoded<std::optional<float>> optional_f32(std::string_view key) const;
  // A JSON integer from 0 up.
  Decoded<std::optional<std::uint64_t>> optional_u64(std::string_view key) const;

 private:
  // The value under `key`; nullptr when absent or when the payload is no
  // object; the bytes-payload rejection for a raw byte body.
  Decoded<const shell::Json*> lookup(std::string_view key) const;
  std::string rejection(std::string_view key, std::string_view reason) const;

  const shell::Invocation& request_;
};

// The string under `key` with the same rejections as required_string, moved
// out of the request's payload, which is not read again after: a large
// argument is then used in its own buffer, never copied.
Decoded<std::string> take_required_string(shell::Invocation& request, std::string_view key);

// How a JSON value is named in a wrong-type reason: "integer `5`", "map", ...
std::string describe_json_value(const shell::Json& value);

}  // namespace orvik::commands
