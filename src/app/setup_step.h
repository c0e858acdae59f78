#pragma once
// What the product does on the run loop's first turn: the update state, the
// target page, the main window.

#include <string>

#include "base/expected.h"
#include "shell/application.h"

namespace orvik::app {

// An address that begins with "http" but does not parse is fatal here
// ("invalid ORVIK_PANEL_URL"); a window that cannot be made is the answer.
base::Expected<base::Ok, std::string> run_setup_step(shell::Application& app,
                                                     std::string_view panel_address);

}  // namespace orvik::app
