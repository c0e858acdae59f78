#pragma once
// Counts of one conformance run.

#include <cstddef>

namespace url::conformance {

struct Report {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t unsupported = 0;
};

}  // namespace url::conformance
