#include "update/update_progress.h"

#include <algorithm>
#include <cmath>

namespace orvik::update {

std::int32_t progress_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double percent =
      std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  return static_cast<std::int32_t>(std::min(percent, 100.0));
}

UpdateProgress make_progress(std::uint64_t received, std::uint64_t total) {
  return UpdateProgress{received, total, progress_percent(received, total)};
}

std::string to_json(const UpdateProgress& progress) {
  return "{\"received\":" + std::to_string(progress.received) +
         ",\"total\":" + std::to_string(progress.total) +
         ",\"percent\":" + std::to_string(progress.percent) + "}";
}

}  // namespace orvik::update
