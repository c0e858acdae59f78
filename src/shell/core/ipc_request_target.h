#pragma once
// The request address that the page interface script posts to:
//   <ipc scheme>://localhost/json?<percent-encoded command>   body: JSON text
//   <ipc scheme>://localhost/bytes?<percent-encoded command>  body: raw bytes
// The name travels in the query, which no URL parser rewrites: in the path,
// the names "." and ".." would fold away as dot segments on the page side.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kIpcScheme = "shell-ipc";

struct RequestTarget {
  std::string command;
  bool raw_body = false;
};

// The address as the engine reports it, still percent-encoded. Nothing for an
// address of another form.
std::optional<RequestTarget> parse_request_target(std::string_view uri);

}  // namespace shell
