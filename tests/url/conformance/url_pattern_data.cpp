// urlpatterntestdata.json, checked the way the web-platform-tests harness
// does: construction (or its refusal), each component's pattern text, then
// test() and exec() on the inputs. A pattern this library refuses as
// unsupported counts as such, whatever the entry expects.
#include <iostream>
#include <optional>
#include <string>

#include "url/url.h"
#include "url/url_pattern.h"
#include "url_test_data.h"

namespace url::conformance {
namespace {

// The position in this array is the component index used throughout: it picks the field in
// to_init, the row of kEarlier, the case in expected_pattern, the UrlPatternComponent value in
// check and the slot in result.components. Reordering one without the others would compare
// unrelated components.
constexpr const char* kComponents[] = {"protocol", "username", "password", "hostname",
                                       "port",     "pathname", "search",   "hash"};

// Fills in just the components the object names and leaves the others unset, so that an absent
// component stays distinct from an empty one. A component or baseURL that is not a string gives
// nullopt.
std::optional<UrlPatternInit> to_init(const nlohmann::json& object) {
  UrlPatternInit init;
  std::optional<std::string>* fields[] = {&init.protocol, &init.username, &init.password,
                                          &init.hostname, &init.port,     &init.pathname,
                                          &init.search,   &init.hash};
  for (std::size_t i = 0; i < 8; ++i) {
    if (!object.contains(kComponents[i])) continue;
    if (!object[kComponents[i]].is_string()) return std::nullopt;
    *fields[i] = object[kComponents[i]].get<std::string>();
  }
  if (object.contains("baseURL")) {
    if (!object["baseURL"].is_string()) return std::nullopt;
    init.base_url = object["baseURL"].get<std::string>();
  }
  return init;
}

// Builds the pattern from the constructor arguments of the entry.
base::Expected<UrlPattern, UrlPatternError> construct(const nlohmann::json& args) {
  // Refusals made here carry kInvalid, so check treats them like a refusal by the library: they
  // satisfy an entry that expects an error and fail one that does not.
  const auto invalid = [](std::string message) {
    return base::Unexpected(UrlPatternError{UrlPatternError::Kind::kInvalid, std::move(message)});
  };
  UrlPatternOptions options;
  std::optional<std::string> base_url;
  if (args.size() > 1) {
    if (args[1].is_string()) {
      base_url = args[1].get<std::string>();
      if (args.size() > 2 && args[2].is_object())
        options.ignore_case = args[2].value("ignoreCase", false);
    } else if (args[1].is_object()) {
      options.ignore_case = args[1].value("ignoreCase", false);
    }
  }
  if (args.empty()) return UrlPattern::compile(UrlPatternInit{}, options);
  if (args[0].is_string()) {
    return UrlPattern::compile(args[0].get<std::string>(),
                               base_url ? std::optional<std::string_view>(*base_url) : std::nullopt,
                               options);
  }
  if (!args[0].is_object()) return invalid("pattern argument of an unknown type");
  if (base_url) return invalid("a base URL cannot go with URL components");
  auto init = to_init(args[0]);
  if (!init) return invalid("component of an unknown type");
  return UrlPattern::compile(*init, options);
}

// Works out the text a component's pattern should have. The first rule that applies wins, so the
// order of the blocks matters: expected_obj, exactly_empty_components, a non-empty string in the
// constructor object, the wildcard forced by an earlier component, the base URL, and last "*".
std::string expected_pattern(const nlohmann::json& entry, std::size_t index) {
  const std::string component = kComponents[index];
  const auto& expected_obj =
      entry.contains("expected_obj") ? entry["expected_obj"] : nlohmann::json();
  if (expected_obj.is_object() && expected_obj.contains(component)) {
    return expected_obj[component].get<std::string>();
  }
  const auto& args = entry["pattern"];
  if (entry.contains("exactly_empty_components")) {
    for (const auto& name : entry["exactly_empty_components"]) {
      if (name == component) return "";
    }
  }
  const nlohmann::json first = args.empty() ? nlohmann::json() : args[0];
  // An empty string in the object does not settle the answer here; unless exactly_empty_components
  // named the component, it goes on to the wildcard and base URL rules.
  if (first.is_object() && first.contains(component) && first[component].is_string() &&
      !first[component].get<std::string>().empty()) {
    return first[component].get<std::string>();
  }
  static const std::vector<std::vector<std::string>> kEarlier = {
      {},
      {},
      {},
      {"protocol"},
      {"protocol", "hostname"},
      {"protocol", "hostname", "port"},
      {"protocol", "hostname", "port", "pathname"},
      {"protocol", "hostname", "port", "pathname", "search"}};
  if (first.is_object()) {
    for (const auto& earlier : kEarlier[index]) {
      if (first.contains(earlier)) return "*";
    }
  }
  std::optional<std::string> base_text;
  if (first.is_object() && first.contains("baseURL")) {
    base_text = first["baseURL"].get<std::string>();
  } else if (args.size() > 1 && args[1].is_string()) {
    base_text = args[1].get<std::string>();
  }
  // Username and password are not inherited from a base URL, so they end at "*", as does any
  // component when the base does not parse.
  if (base_text && component != "username" && component != "password") {
    auto base = parse(*base_text);
    if (base) {
      switch (index) {
        case 0:
          return std::string(base->scheme());
        case 3:
          return std::string(base->hostname());
        case 4:
          return std::string(base->port());
        case 5:
          return std::string(base->pathname());
        case 6:
          // Pattern text has no leading "?", so a base search of "?q=1" is expected as "q=1"; the
          // hash loses its "#" likewise. The empty test comes first because substr(1) on an empty
          // string throws.
          return std::string(base->search().empty() ? "" : base->search().substr(1));
        case 7:
          return std::string(base->hash().empty() ? "" : base->hash().substr(1));
        default:
          break;
      }
    }
  }
  return "*";
}

using ExecResult = base::Expected<std::optional<UrlPatternResult>, UrlPatternError>;

// The outer nullopt means the entry's inputs are malformed. Inside it, an error means exec()
// refused the inputs, and an empty optional means it ran without a match.
std::optional<ExecResult> run_exec(const UrlPattern& pattern, const nlohmann::json& inputs) {
  std::optional<std::string> base_url;
  if (inputs.size() > 1) {
    if (!inputs[1].is_string()) return std::nullopt;
    base_url = inputs[1].get<std::string>();
  }
  // This is a view into base_url, which therefore has to stay alive and unchanged until exec()
  // returns.
  const auto base = base_url ? std::optional<std::string_view>(*base_url) : std::nullopt;
  if (inputs.empty()) return pattern.exec(UrlPatternInit{});
  if (inputs[0].is_string()) return pattern.exec(inputs[0].get<std::string>(), base);
  if (!inputs[0].is_object()) return std::nullopt;
  auto init = to_init(inputs[0]);
  if (!init) return std::nullopt;
  return pattern.exec(*init, base);
}

// Call this only after run_exec has accepted the same inputs: the base is read as a string and the
// result of to_init is dereferenced without a check.
bool run_test(const UrlPattern& pattern, const nlohmann::json& inputs) {
  if (inputs.empty()) return pattern.test(UrlPatternInit{});
  if (inputs[0].is_string()) {
    std::optional<std::string> base;
    if (inputs.size() > 1) base = inputs[1].get<std::string>();
    return pattern.test(inputs[0].get<std::string>(),
                        base ? std::optional<std::string_view>(*base) : std::nullopt);
  }
  return pattern.test(*to_init(inputs[0]));
}

std::string compare_match(const nlohmann::json& entry, const UrlPatternResult& result) {
  std::string problem;
  const auto& expected_match = entry["expected_match"];
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string component = kComponents[i];
    nlohmann::json expected;
    if (expected_match.contains(component)) {
      expected = expected_match[component];
    } else {
      // A component the entry leaves out is expected to have matched the empty string. A wildcard
      // captures that as group "0", giving {"0": ""}; a component listed in
      // exactly_empty_components has no wildcard, so its groups must be {}.
      expected = {{"input", ""}, {"groups", nlohmann::json::object()}};
      bool exactly_empty = false;
      if (entry.contains("exactly_empty_components")) {
        for (const auto& name : entry["exactly_empty_components"])
          exactly_empty |= name == component;
      }
      if (!exactly_empty) expected["groups"]["0"] = "";
    }
    const UrlPatternComponentResult& actual = result.components[i];
    nlohmann::json actual_groups = nlohmann::json::object();
    for (const auto& [name, value] : actual.groups) {
      // A group without a value becomes JSON null, which keeps it distinct from a group that
      // captured "".
      actual_groups[name] = value ? nlohmann::json(*value) : nlohmann::json();
    }
    if (actual.input != expected["input"].get<std::string>() ||
        actual_groups != expected["groups"]) {
      problem += std::string(problem.empty() ? "" : "; ") + component + " gave " +
                 nlohmann::json({{"input", actual.input}, {"groups", actual_groups}}).dump() +
                 ", expected " + expected.dump();
    }
  }
  return problem;
}

// Checks one entry; answers the problem, or "" when it passes.
std::string check(const nlohmann::json& entry, bool& unsupported) {
  const bool expect_error = entry.contains("expected_obj") && entry["expected_obj"] == "error";
  auto pattern = construct(entry["pattern"]);
  if (!pattern) {
    // Tested before expect_error, so an unsupported pattern does not pass merely because the entry
    // wanted an error. The empty string returned here looks like success, which is why the caller
    // has to look at the flag first.
    if (pattern.error().kind == UrlPatternError::Kind::kUnsupported) {
      unsupported = true;
      return "";
    }
    return expect_error ? "" : "construction failed: " + pattern.error().message;
  }
  if (expect_error) return "construction succeeded, expected an error";

  std::string problem;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string expected = expected_pattern(entry, i);
    const std::string& actual = pattern->pattern_string(static_cast<UrlPatternComponent>(i));
    if (actual != expected) {
      problem += std::string(problem.empty() ? "" : "; ") + kComponents[i] + " pattern " +
                 nlohmann::json(actual).dump() + ", expected " + nlohmann::json(expected).dump();
    }
  }
  // A wrong pattern text ends the check, since match results would only repeat the fault. An entry
  // without inputs passes on construction and pattern texts alone.
  if (!problem.empty() || !entry.contains("inputs")) return problem;

  const auto& inputs = entry["inputs"];
  const auto exec = run_exec(*pattern, inputs);
  if (!exec) return "inputs of an unknown type";
  // A missing expected_match becomes null and so reads the same as an explicit null: no match is
  // expected. The conditional yields a value, and binding it to the reference keeps it alive to
  // the end of the function.
  const auto& expected_match =
      entry.contains("expected_match") ? entry["expected_match"] : nlohmann::json();
  if (expected_match == "error") {
    return exec->has_value() ? "exec succeeded, expected an error" : "";
  }
  if (!exec->has_value()) return "exec failed: " + exec->error().message;
  const bool tested = run_test(*pattern, inputs);
  // An object means a match is expected. test() and exec() are held to that separately, so a
  // disagreement between the two shows up as a failure of one of them.
  if (tested != expected_match.is_object()) {
    return std::string("test() answered ") + (tested ? "true" : "false");
  }
  const auto& result = **exec;
  if (result.has_value() != expected_match.is_object()) {
    return std::string("exec() ") + (result ? "matched" : "did not match");
  }
  return result ? compare_match(entry, *result) : "";
}

}  // namespace

Report run_url_pattern_data(const nlohmann::json& entries) {
  Report report;
  for (const auto& entry : entries) {
    if (!entry.is_object() || !entry.contains("pattern")) continue;
    bool unsupported = false;
    const std::string problem = check(entry, unsupported);
    if (unsupported) {
      ++report.unsupported;
    } else if (problem.empty()) {
      ++report.passed;
    } else {
      ++report.failed;
      std::cout << "FAIL pattern " << entry["pattern"].dump();
      if (entry.contains("inputs")) std::cout << " inputs " << entry["inputs"].dump();
      std::cout << ": " << problem << "\n";
    }
  }
  return report;
}

}  // namespace url::conformance
