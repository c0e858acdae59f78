/*
 * Moves a zoom level along a fixed ascending scale and turns it into text and back. Both
 * directions take the first step beyond the level, and parsing refuses numbers outside the same
 * scale.
 */
#include "shell/core/zoom_steps.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace shell {
namespace {

constexpr std::array<double, 15> kSteps = {0.3, 0.5,  0.67, 0.8, 0.9, 1.0, 1.1, 1.25,
                                           1.5, 1.75, 2.0,  2.5, 3.0, 4.0, 5.0};
// Levels that print and parse back as the same text count as equal.
constexpr double kSame = 1e-6;

}  // namespace

double zoom_in(double level) {
  for (double step : kSteps) {
    // From 1.2 this gives 1.25. Without the tolerance, a level a hair under 1.1 would "step" to
    // 1.1 and seem stuck.
    if (step > level + kSame) return step;
  }
  return kSteps.back();
}

double zoom_out(double level) {
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
    if (*it < level - kSame) return *it;
  }
  return kSteps.front();
}

std::optional<double> parse_zoom(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  double level = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  // from_chars also reads "nan", which would slip through both range comparisons, since each is
  // false for it.
  if (!std::isfinite(level) || level < kSteps.front() - kSame || level > kSteps.back() + kSame) {
    return std::nullopt;
  }
  return level;
}

std::string format_zoom(double level) {
  char text[32];
  // Locale-free: the file reads the same whatever the user's locale.
  auto [end, error] = std::to_chars(text, text + sizeof text, level);
  if (error != std::errc()) return "1";
  return std::string(text, end);
}

}  // namespace shell
