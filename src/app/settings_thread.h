#pragma once
// Where the application settings are built: on a thread of their own.

#include "base/expected.h"
#include "shell/core/settings.h"

namespace orvik::app {

// Runs `build` on a new thread with an 8 MiB stack, whatever limit the main
// thread was started with, and waits for it. The error is the errno of the
// failed thread creation; `build` then never ran.
base::Expected<shell::Settings, int> build_settings_on_own_thread(shell::Settings (*build)());

}  // namespace orvik::app
