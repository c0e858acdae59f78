#pragma once
// Which page the main window shows, decided from the panel address.

#include <string_view>

#include "base/expected.h"
#include "shell/window_options.h"
#include "url/parse_error.h"

namespace orvik::app {

// An address whose first four bytes are "http" (exactly, lower case) must parse
// as an absolute URL and gives that remote page, serialised; any other text,
// also the empty one, gives the embedded page index.html.
base::Expected<shell::WindowPage, url::ParseError> resolve_target_page(std::string_view address);

}  // namespace orvik::app
