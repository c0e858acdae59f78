#pragma once
// Why a URL pattern was refused: invalid by the URL Pattern standard, or
// valid there but outside what this matcher supports (regular-expression
// groups). Either way the pattern is never compiled.

#include <string>

namespace url {

struct UrlPatternError {
  enum class Kind { kInvalid, kUnsupported };
  Kind kind = Kind::kInvalid;
  std::string message;
};

}  // namespace url
