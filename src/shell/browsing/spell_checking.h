#pragma once
// Text fields underline misspelt words, and their context menu offers
// corrections, as in any desktop application.

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace shell {

// Checks spelling in the web views of `context` in the user's languages and
// in `also`, where dictionaries for them are installed.
void check_spelling(WebKitWebContext* context, const std::vector<std::string>& also);

}  // namespace shell
