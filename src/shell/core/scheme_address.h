#pragma once
// Addresses under the shell's own URI schemes. Each scheme serves one host,
// so that its pages form the one origin "<scheme>://localhost".

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kSchemeHost = "localhost";

// "<scheme>://localhost", the scheme's one origin; every address under the
// scheme begins with it.
inline std::string scheme_root(std::string_view scheme) {
  std::string root(scheme);
  root += "://";
  root += kSchemeHost;
  return root;
}

}  // namespace shell
