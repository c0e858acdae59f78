#pragma once
#include <nlohmann/json.hpp>

#include "url/conformance/report.h"

namespace url::conformance {

// urltestdata.json: parse `input` against `base`, compare every component.
Report run_url_test_data(const nlohmann::json& entries);
// toascii.json: "https://" + input + "/x" must give `output` as its host.
Report run_toascii_data(const nlohmann::json& entries);
// urlpatterntestdata.json.
Report run_url_pattern_data(const nlohmann::json& entries);

}  // namespace url::conformance
