#pragma once
// Receiving an installer from the page in chunks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "shell/core/app_handle.h"
#include "update/update_slot.h"

namespace orvik::update {

// orvik_update_begin: answers the path of the new, empty installer file.
base::Expected<std::string, std::string> begin(UpdateSlot& slot, const std::string& filename,
                                               std::optional<std::uint64_t> total);

// orvik_update_chunk: appends the decoded bytes, emits the progress event and
// answers the bytes received so far.
base::Expected<std::uint64_t, std::string> chunk(UpdateSlot& slot, std::string data,
                                                 shell::AppHandle& app);

}  // namespace orvik::update
