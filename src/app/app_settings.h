#pragma once
// The application settings record the shell is assembled from.

#include "shell/core/settings.h"

namespace orvik::app {

// Takes no input: every value was fixed when the program was built.
shell::Settings build_app_settings();

}  // namespace orvik::app
