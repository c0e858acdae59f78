#pragma once
// The speaking rate that spd-say's "-r" takes, from the page's rate factor.

#include <string>

namespace orvik::speech {

inline constexpr float kSlowestRate = 0.1f;
inline constexpr float kFastestRate = 2.0f;
inline constexpr float kNormalRate = 1.0f;

// Clamps the factor to [0.1, 2.0] and maps it onto [-90, 100] (1.0 is 0), in
// 32-bit float arithmetic, halves rounded away from zero.
int rate_integer(float rate_factor);

// The rate integer in decimal; a negative zero cannot occur since the value
// is already an integer.
std::string rate_argument(float rate_factor);

}  // namespace orvik::speech
