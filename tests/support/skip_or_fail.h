#pragma once
// A test that cannot run where it must: skipped on a developer's machine, but
// failed under ORVIK_NO_SKIP=1 (the set-up script's test run, which installed
// everything), where a skip would hide a fault.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace orvik::testing {

inline bool skips_allowed() {
  const char* no_skip = std::getenv("ORVIK_NO_SKIP");
  return no_skip == nullptr || std::string_view(no_skip) != "1";
}

}  // namespace orvik::testing

#define ORVIK_SKIP_OR_FAIL(reason)                                            \
  do {                                                                        \
    if (::orvik::testing::skips_allowed()) GTEST_SKIP() << (reason);          \
    FAIL() << "cannot run, and ORVIK_NO_SKIP=1 allows no skip: " << (reason); \
  } while (false)
