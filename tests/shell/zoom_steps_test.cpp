// The zoom scale and the remembered level's text.

#include "shell/core/zoom_steps.h"

#include <gtest/gtest.h>

namespace {

// Walking past both ends on purpose: nine steps up reach 5.0 and five steps down reach 0.3, and
// the two extra calls on each side must return the end value again rather than wrap or run on.
TEST(ZoomSteps, WalkTheScaleAndStopAtItsEnds) {
  double level = shell::kDefaultZoom;
  std::vector<double> up;
  up.reserve(11);
  for (int i = 0; i < 11; ++i) up.push_back(level = shell::zoom_in(level));
  EXPECT_EQ(up, (std::vector<double>{1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 5.0, 5.0}));
  level = shell::kDefaultZoom;
  std::vector<double> down;
  down.reserve(7);
  for (int i = 0; i < 7; ++i) down.push_back(level = shell::zoom_out(level));
  EXPECT_EQ(down, (std::vector<double>{0.9, 0.8, 0.67, 0.5, 0.3, 0.3, 0.3}));
  // Off the scale: to the nearest step in the direction asked.
  EXPECT_EQ(shell::zoom_in(1.2), 1.25);
  EXPECT_EQ(shell::zoom_out(1.2), 1.1);
}

TEST(ZoomSteps, RememberedTextRoundTripsAndJunkIsRefused) {
  for (double level : {0.3, 0.67, 1.0, 1.25, 5.0}) {
    EXPECT_EQ(shell::parse_zoom(shell::format_zoom(level)), level) << level;
  }
  EXPECT_EQ(shell::parse_zoom("1.5\n"), 1.5);
  // Three kinds of refusal: text that is not wholly a number ("1,5", "1.5x"), numbers outside the
  // scale's 0.3 to 5.0 ("0.1", "6"), and values that are not finite, where "1e309" is too large
  // for a double.
  for (const char* junk :
       {"", "\n", "abc", "1,5", "1.5x", "0", "-1", "0.1", "6", "nan", "inf", "1e309"}) {
    EXPECT_FALSE(shell::parse_zoom(junk).has_value()) << junk;
  }
}

}  // namespace
