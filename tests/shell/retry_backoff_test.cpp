/*
 * Checks the waits that next() hands out: each doubles the one before, but 32s is followed by 60s,
 * not 64s, and reset() returns to 2s.
 */
#include "shell/core/retry_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

using namespace std::chrono_literals;

TEST(RetryBackoff, DoublesFromTwoSecondsUpToAMinuteAndStartsOverOnReset) {
  RetryBackoff backoff;
  std::vector<std::chrono::seconds> waits;
  waits.reserve(8);
  for (int i = 0; i < 8; ++i) waits.push_back(backoff.next());
  EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}));
  backoff.reset();
  EXPECT_EQ(backoff.next(), 2s);
  EXPECT_EQ(backoff.next(), 4s);
}

}  // namespace
}  // namespace shell
