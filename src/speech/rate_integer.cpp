#include "speech/rate_integer.h"

#include <algorithm>
#include <cmath>

namespace orvik::speech {

int rate_integer(float rate_factor) {
  // No JSON number decodes to NaN; a NaN from native callers would make the
  // float-to-int conversion undefined, so it speaks at the normal rate.
  if (std::isnan(rate_factor)) return 0;
  const float clamped = std::clamp(rate_factor, kSlowestRate, kFastestRate);
  const float scaled = (clamped - 1.0f) * 100.0f;
  return static_cast<int>(std::round(scaled));
}

std::string rate_argument(float rate_factor) { return std::to_string(rate_integer(rate_factor)); }

}  // namespace orvik::speech
