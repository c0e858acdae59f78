#include <gtest/gtest.h>

#include "shell/recovery/web_process_recovery.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, AllowsTheLimitWithinAnyPeriodAndRegainsAsOldReloadsAge) {
  ReloadBudget budget(3, 60s);
  const auto t0 = ReloadBudget::Clock::time_point{} + 1000s;
  EXPECT_TRUE(budget.take(t0));
  EXPECT_TRUE(budget.take(t0 + 10s));
  EXPECT_TRUE(budget.take(t0 + 20s));
  EXPECT_FALSE(budget.take(t0 + 30s));  // a fourth within the minute
  EXPECT_FALSE(budget.take(t0 + 59s));  // refusals spend nothing, and t0 has not aged out
  EXPECT_TRUE(budget.take(t0 + 60s));   // t0 is a full period old
  EXPECT_FALSE(budget.take(t0 + 65s));  // t0+10, t0+20 and t0+60 still count
  EXPECT_TRUE(budget.take(t0 + 70s));
  EXPECT_TRUE(budget.take(t0 + 200s));  // everything has aged out...
  EXPECT_TRUE(budget.take(t0 + 201s));
  EXPECT_TRUE(budget.take(t0 + 202s));
  EXPECT_FALSE(budget.take(t0 + 203s));  // ...and the limit holds again
}

}  // namespace
}  // namespace shell
