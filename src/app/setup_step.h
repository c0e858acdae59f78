#pragma once
// What the product does on the run loop's first turn: the update state and
// release key, the target page, the main window.

#include <cstdint>
#include <string_view>

#include "base/expected.h"
#include "shell/application.h"
#include "shell/support/fatal_report.h"

namespace orvik::app {

// Each failure is answered, never reported here: an address that begins
// with "http" but does not parse ("invalid ORVIK_PANEL_URL" and the parse
// error's name), a release key that is neither empty nor one or two keys
// ("invalid ORVIK_UPDATE_PUBLIC_KEY" and the key), a window that cannot be
// made (the shell's failed setup, with the window's error).
base::Expected<base::Ok, shell::FatalError> run_setup_step(shell::Application& app,
                                                           std::string_view panel_address,
                                                           std::string_view update_public_key,
                                                           std::int64_t update_release_time);

}  // namespace orvik::app
