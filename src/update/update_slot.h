#pragma once
// The one application-wide state of the update service.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/unique_fd.h"

namespace orvik::update {

struct UpdateSlot {
  std::mutex lock;                  // guards every read and write of the fields below
  std::optional<std::string> path;  // installer file of the download in progress (bytes)
  std::uint64_t total = 0;          // announced size; 0 = not announced
  std::uint64_t received = 0;       // bytes appended since the last begin
  // The update directory as begin checked it, and the installer's name in
  // it: chunks and the hand-off open the file through this handle, so a
  // rename of the directory after begin cannot send them anywhere else.
  // Shared, so a reader may keep it once the lock is released.
  std::shared_ptr<const base::UniqueFd> directory;
  std::string name;
  // The installer file, open with a shared lock while its download is in
  // progress, so that the clean-up of another copy of the shell leaves it.
  base::UniqueFd claim;
};

}  // namespace orvik::update
