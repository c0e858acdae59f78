#pragma once
#include <nlohmann/json.hpp>

#include "report.h"

namespace url::conformance {

// urltestdata.json: parse `input` against `base`, compare every component.
Report run_url_test_data(const nlohmann::json& entries);
// toascii.json and IdnaTestV2.json: "https://" + input + "/x" must give
// `output` as its host. A case that expects a host but needs code points newer
// than the linked ICU's Unicode data counts as unsupported.
Report run_toascii_data(const nlohmann::json& entries);
// urlpatterntestdata.json.
Report run_url_pattern_data(const nlohmann::json& entries);

}  // namespace url::conformance
