#pragma once
// What the product does on the run loop's first turn: the update state and
// release key, the target page, the main window.

#include <cstdint>
#include <string>

#include "base/expected.h"
#include "shell/application.h"

namespace orvik::app {

// An address that begins with "http" but does not parse is fatal here
// ("invalid ORVIK_PANEL_URL"), and so is a release key that is neither empty
// nor one or two keys; a window that cannot be made is the answer.
base::Expected<base::Ok, std::string> run_setup_step(shell::Application& app,
                                                     std::string_view panel_address,
                                                     std::string_view update_public_key,
                                                     std::int64_t update_release_time);

}  // namespace orvik::app
