#pragma once
// The payload of the progress event sent after every chunk.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik::update {

inline constexpr std::string_view kProgressEvent = "orvik://update-progress";

struct UpdateProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;  // 0 = not announced
  std::int32_t percent = -1;
};

// Whole percent of `total`, halves away from zero, at most 100; -1 when no
// total was announced.
std::int32_t progress_percent(std::uint64_t received, std::uint64_t total);

UpdateProgress make_progress(std::uint64_t received, std::uint64_t total);

// Compact JSON with the members in the order received, total, percent.
std::string to_json(const UpdateProgress& progress);

}  // namespace orvik::update
