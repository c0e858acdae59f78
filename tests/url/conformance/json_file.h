#pragma once
// Reads a web-platform-tests JSON file. The files hold JavaScript strings,
// which may contain lone surrogates; the URL APIs take scalar-value strings,
// so each lone surrogate becomes U+FFFD before the JSON is parsed.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace url::conformance {

std::optional<nlohmann::json> read_json_file(const std::string& path, std::string& error);

}  // namespace url::conformance
