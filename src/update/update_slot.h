#pragma once
// The one application-wide state of the update service.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace orvik::update {

struct UpdateSlot {
  std::mutex lock;  // guards every read and write of the fields below
  std::optional<std::string> path;  // installer file of the download in progress (bytes)
  std::uint64_t total = 0;          // announced size; 0 = not announced
  std::uint64_t received = 0;       // bytes appended since the last begin
};

}  // namespace orvik::update
