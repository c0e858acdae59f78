#include "url/conformance/url_test_data.h"

#include <iostream>
#include <string>

#include "url/url.h"

namespace url::conformance {
namespace {

std::string describe(const nlohmann::json& entry) {
  std::string out = "input " + nlohmann::json(entry.value("input", "")).dump();
  if (entry.contains("base") && entry["base"].is_string()) {
    out += " base " + entry["base"].dump();
  }
  return out;
}

}  // namespace

Report run_url_test_data(const nlohmann::json& entries) {
  Report report;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;  // comments
    const std::string input = entry.value("input", "");
    std::optional<Url> base;
    bool base_failed = false;
    if (entry.contains("base") && entry["base"].is_string()) {
      auto parsed_base = parse(entry["base"].get<std::string>());
      if (parsed_base) {
        base = std::move(*parsed_base);
      } else {
        base_failed = true;
      }
    }
    const bool expect_failure = entry.value("failure", false);
    std::string problem;
    if (base_failed) {
      if (!expect_failure) problem = "base does not parse";
    } else {
      auto result = parse(input, base ? &*base : nullptr);
      if (expect_failure) {
        if (result) problem = "parsed as " + std::string(result->href()) + ", expected failure";
      } else if (!result) {
        problem = "failed with \"" + std::string(error_name(result.error())) + "\"";
      } else {
        const Url& url = *result;
        const std::pair<const char*, std::string> fields[] = {
            {"href", std::string(url.href())},         {"protocol", std::string(url.protocol())},
            {"username", std::string(url.username())}, {"password", std::string(url.password())},
            {"host", std::string(url.host())},         {"hostname", std::string(url.hostname())},
            {"port", std::string(url.port())},         {"pathname", std::string(url.pathname())},
            {"search", std::string(url.search())},     {"hash", std::string(url.hash())},
            {"origin", url.origin()},
        };
        for (const auto& [name, actual] : fields) {
          if (!entry.contains(name)) continue;
          const std::string expected = entry[name].get<std::string>();
          if (actual != expected) {
            problem += std::string(problem.empty() ? "" : "; ") + name + " " +
                       nlohmann::json(actual).dump() + ", expected " +
                       nlohmann::json(expected).dump();
          }
        }
      }
    }
    if (problem.empty()) {
      ++report.passed;
    } else {
      ++report.failed;
      std::cout << "FAIL " << describe(entry) << ": " << problem << "\n";
    }
  }
  return report;
}

Report run_toascii_data(const nlohmann::json& entries) {
  Report report;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    const std::string input = entry.value("input", "");
    auto result = parse("https://" + input + "/x");
    std::string problem;
    if (entry["output"].is_null()) {
      if (result) problem = "host " + nlohmann::json(std::string(result->host())).dump() + ", expected failure";
    } else {
      const std::string expected = entry["output"].get<std::string>();
      if (!result) {
        problem = "failed with \"" + std::string(error_name(result.error())) + "\", expected " +
                  nlohmann::json(expected).dump();
      } else if (result->host() != expected) {
        problem = "host " + nlohmann::json(std::string(result->host())).dump() + ", expected " +
                  nlohmann::json(expected).dump();
      }
    }
    if (problem.empty()) {
      ++report.passed;
    } else {
      ++report.failed;
      std::cout << "FAIL input " << nlohmann::json(input).dump() << ": " << problem << "\n";
    }
  }
  return report;
}

}  // namespace url::conformance
