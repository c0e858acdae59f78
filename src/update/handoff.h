#pragma once
// Handing a finished installer to the system, then ending the application.

#include <memory>
#include <string>

#include "base/expected.h"
#include "shell/core/app_handle.h"
#include "update/update_slot.h"

namespace orvik::update {

// orvik_update_install: answers the installer's path; the application ends
// 0.9 s later.
base::Expected<std::string, std::string> install(UpdateSlot& slot,
                                                 std::shared_ptr<shell::AppHandle> app);

}  // namespace orvik::update
