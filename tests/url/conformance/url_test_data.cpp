/*
 * Runs the URL parsing and host conversion cases through url::parse and counts the outcomes in a
 * Report. The first runner parses an optional base, resolves the input against it and compares the
 * components the entry lists; the second wraps the input in an https URL and compares only the
 * host. Both gather a problem text per entry, where an empty text means a pass, and print failures
 * to standard output as they go. Entries that are not objects are skipped and not counted.
 */
#include "url_test_data.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "url/url.h"
#include "url/uts46_overrides.h"

namespace url::conformance {
namespace {

// The values are written with dump(), which quotes and escapes them, so control characters and
// stray spaces in an input stay visible in the report.
std::string describe(const nlohmann::json& entry) {
  std::string out = "input " + nlohmann::json(entry.value("input", "")).dump();
  if (entry.contains("base") && entry["base"].is_string()) {
    out += " base " + entry["base"].dump();
  }
  return out;
}

// A host that only a newer Unicode than the linked ICU's can accept: after
// the mapping overrides it still holds a code point ICU has never heard of.
bool needs_newer_unicode(const std::string& input) {
  const std::optional<std::string> mapped = apply_uts46_overrides(input);
  // Without a mapped text there is nothing to scan, so the case is run and judged like any other.
  if (!mapped) return false;
  const auto* text = reinterpret_cast<const uint8_t*>(mapped->data());
  const auto length = static_cast<int32_t>(mapped->size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT moves i past the code point it reads, which is why the loop has no increment. It
    // sets c to a negative value on ill-formed UTF-8, and those are skipped before u_charType is
    // asked.
    U8_NEXT(text, i, length, c);
    if (c >= 0 && u_charType(c) == U_UNASSIGNED) return true;
  }
  return false;
}

}  // namespace

Report run_url_test_data(const nlohmann::json& entries) {
  Report report;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;  // comments
    const std::string input = entry.value("input", "");
    std::optional<Url> base;
    // Keeps a base that failed to parse apart from an entry without one, as both leave the
    // optional empty. Otherwise the input would be parsed with no base and could pass or fail for
    // the wrong reason.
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
      // A broken base counts as the failure the entry expects, so the input is not parsed at all.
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
            {"href", std::string(url.href())},
            {"protocol", std::string(url.protocol())},
            {"username", std::string(url.username())},
            {"password", std::string(url.password())},
            {"host", std::string(url.host())},
            {"hostname", std::string(url.hostname())},
            {"port", std::string(url.port())},
            {"pathname", std::string(url.pathname())},
            {"search", std::string(url.search())},
            {"hash", std::string(url.hash())},
            {"origin", url.origin()},
        };
        for (const auto& [name, actual] : fields) {
          // Only the fields the entry lists are compared; an entry without "origin", for example,
          // passes whatever origin() gives.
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
    if (input.empty()) continue;  // "https:///x" has the host "x"; not a host test
    // A null output is still tested, because a host refused for its unknown code points is then
    // the expected result. Only cases that want a host are set aside.
    if (!entry["output"].is_null() && needs_newer_unicode(input)) {
      ++report.unsupported;
      continue;
    }
    auto result = parse("https://" + input + "/x");
    std::string problem;
    if (entry["output"].is_null()) {
      if (result)
        problem =
            "host " + nlohmann::json(std::string(result->host())).dump() + ", expected failure";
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
