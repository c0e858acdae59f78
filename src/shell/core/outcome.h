#pragma once
// What a request ends in, as page code receives it.

#include <nlohmann/json.hpp>
#include <string>

#include "base/expected.h"

namespace shell {

using Json = nlohmann::json;

// Success: the JSON value the page's promise fulfils with. Error: the string
// its promise rejects with (the string itself, not an Error object).
using Outcome = base::Expected<Json, std::string>;

}  // namespace shell
