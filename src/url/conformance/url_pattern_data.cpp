#include "url/conformance/url_test_data.h"

namespace url::conformance {

Report run_url_pattern_data(const nlohmann::json&) { return Report{}; }

}  // namespace url::conformance
