#pragma once
// Ending the application a moment after a successful hand-off, so that the
// page receives its answer first.

#include <memory>
#include <string>

#include "base/expected.h"
#include "shell/core/app_handle.h"

namespace orvik::update {

inline constexpr long kExitDelayNanoseconds = 900'000'000;

// Starts a detached thread that sleeps 0.9 s on the monotonic clock, then asks
// the run loop to end with status 0; when the run loop is gone it runs the
// shell's clean-up and ends the process with status 0 itself. The error is the
// system error text of a thread that could not be started.
base::Expected<base::Ok, std::string> start_delayed_exit(std::shared_ptr<shell::AppHandle> app);

}  // namespace orvik::update
