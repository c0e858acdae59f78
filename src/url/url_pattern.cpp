/*
 * Compiles a URL pattern, one sub-pattern for each of eight URL components, and matches URLs or
 * sets of components against it. A constructor string is first split into a UrlPatternInit;
 * process_init then merges in the base URL, absent components become "*", and each text is parsed
 * into the parts its matcher runs on. For matching, the input becomes eight string views, taken
 * from a parsed Url or from process_init in its URL mode, and these are tested one component at a
 * time. Field arrays, component names, value arrays and components_ share one index order, so a
 * change to one must be made in all.
 */
#include "url/url_pattern.h"

#include "url/special_scheme.h"
#include "url/url.h"
#include "url/url_pattern_canonicalize.h"
#include "url/url_pattern_parts.h"
#include "url/url_record.h"

namespace url {
namespace {

using pattern::Canonical;
using Kind = UrlPatternError::Kind;

// Tells process_init how to treat text: kPattern keeps it as pattern source and escapes what comes
// from the base URL, while kUrl canonicalises it as a concrete value to match.
enum class InitType { kPattern, kUrl };

base::Unexpected<UrlPatternError> error(Kind kind, std::string message) {
  return base::Unexpected(UrlPatternError{kind, std::move(message)});
}

// Base URL text is literal, so in pattern mode it has to be escaped before it joins pattern
// source; otherwise a '*' or '+' in a base path would act as pattern syntax.
std::string escape_if_pattern(std::string_view input, InitType type) {
  return type == InitType::kPattern ? pattern::escape_pattern_string(input) : std::string(input);
}

// Pattern text may also begin with an escaped slash or a group that opens with one, so "{/foo}?"
// counts as absolute for kPattern but as relative for kUrl. Empty input is relative.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::kUrl || input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// The URL Pattern standard's "process a URLPatternInit": fills components
// from the base URL and canonicalises them (for matched values) or leaves
// them as pattern text. Components absent from the result stay absent.
base::Expected<UrlPatternInit, UrlPatternError> process_init(const UrlPatternInit& init,
                                                             InitType type,
                                                             const UrlPatternInit& defaults) {
  UrlPatternInit result = defaults;
  std::optional<Url> base_url;
  if (init.base_url) {
    auto parsed = parse(*init.base_url);
    if (!parsed) return error(Kind::kInvalid, "invalid base URL '" + *init.base_url + "'");
    base_url = std::move(*parsed);
    const Url& base = *base_url;
    if (!init.protocol) result.protocol = escape_if_pattern(base.scheme(), type);
    // Credentials are inherited only for values to match. A pattern leaves them absent, so compile
    // turns them into "*" and the base URL's user does not narrow the pattern.
    if (type != InitType::kPattern && !init.protocol && !init.hostname && !init.port &&
        !init.username) {
      result.username = escape_if_pattern(base.username(), type);
    }
    if (type != InitType::kPattern && !init.protocol && !init.hostname && !init.port &&
        !init.username && !init.password) {
      result.password = escape_if_pattern(base.password(), type);
    }
    if (!init.protocol && !init.hostname) {
      result.hostname = escape_if_pattern(base.hostname(), type);
    }
    // A port holds digits at most, so there is nothing to escape.
    if (!init.protocol && !init.hostname && !init.port) result.port = std::string(base.port());
    if (!init.protocol && !init.hostname && !init.port && !init.pathname) {
      result.pathname = escape_if_pattern(base.pathname(), type);
    }
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search) {
      // A base without a query gives an empty string, not an absent component, so compile does not
      // widen the search to "*".
      result.search = escape_if_pattern(base.query().value_or(""), type);
    }
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search &&
        !init.hash) {
      result.hash = escape_if_pattern(base.fragment().value_or(""), type);
    }
  }
  // A Canonical without a value means the text was rejected; the target is then left alone and the
  // caller returns the error.
  const auto apply = [&](std::optional<std::string>& target, Canonical canonical) {
    if (!canonical) return false;
    target = std::move(*canonical);
    return true;
  };
  const auto failed = [](std::string_view what) {
    return error(Kind::kInvalid, "invalid " + std::string(what));
  };
  const bool as_url = type == InitType::kUrl;
  if (init.protocol) {
    std::string_view value = *init.protocol;
    // Accepts "https:" as well as "https"; a single trailing colon is dropped.
    if (!value.empty() && value.back() == ':') value.remove_suffix(1);
    if (!apply(result.protocol,
               as_url ? pattern::canonicalize_protocol(value) : Canonical(std::string(value)))) {
      return failed("protocol");
    }
  }
  if (init.username &&
      !apply(result.username,
             as_url ? pattern::canonicalize_username(*init.username) : Canonical(*init.username))) {
    return failed("username");
  }
  if (init.password &&
      !apply(result.password,
             as_url ? pattern::canonicalize_password(*init.password) : Canonical(*init.password))) {
    return failed("password");
  }
  if (init.hostname &&
      !apply(result.hostname,
             as_url ? pattern::canonicalize_hostname(*init.hostname) : Canonical(*init.hostname))) {
    return failed("hostname");
  }
  if (init.port) {
    // Reads the protocol from result, not init, so that one inherited from the base counts too.
    // The protocol step above must therefore stay ahead of this one.
    std::optional<std::string_view> protocol;
    if (result.protocol) protocol = *result.protocol;
    if (!apply(result.port, as_url ? pattern::canonicalize_port_for_protocol(*init.port, protocol)
                                   : Canonical(*init.port))) {
      return failed("port");
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative path replaces everything after the last slash of the base path: "c" against
    // "/a/b" gives "/a/c". In pattern mode only the base half is escaped, so the caller's half
    // keeps its pattern syntax. An opaque base path has no directory to join onto and is skipped.
    if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      const std::string base_path = escape_if_pattern(base_url->pathname(), type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    Canonical canonical = std::string(pathname);
    if (as_url) {
      // An empty protocol, as url_defaults supplies, is handled like a special scheme, so the path
      // is canonicalised as an ordinary hierarchical one.
      const std::string_view protocol = result.protocol ? std::string_view(*result.protocol) : "";
      canonical = protocol.empty() || is_special_scheme(protocol)
                      ? pattern::canonicalize_pathname(pathname)
                      : pattern::canonicalize_opaque_pathname(pathname);
    }
    if (!apply(result.pathname, std::move(canonical))) return failed("pathname");
  }
  if (init.search) {
    std::string_view value = *init.search;
    if (!value.empty() && value.front() == '?') value.remove_prefix(1);
    if (!apply(result.search,
               as_url ? pattern::canonicalize_search(value) : Canonical(std::string(value)))) {
      return failed("search");
    }
  }
  if (init.hash) {
    std::string_view value = *init.hash;
    if (!value.empty() && value.front() == '#') value.remove_prefix(1);
    if (!apply(result.hash,
               as_url ? pattern::canonicalize_hash(value) : Canonical(std::string(value)))) {
      return failed("hash");
    }
  }
  return result;
}

// Recognises "[::1]" as well as "{[::1]}" and an escaped bracket by looking at the first two
// characters only. The answer picks the hostname encoder in compile.
bool is_ipv6_hostname_pattern(std::string_view input) {
  if (input.size() < 2) return false;
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// The index must be below eight and follow the order of UrlPatternComponent.
const char* component_name(std::size_t index) {
  static constexpr const char* kNames[] = {"protocol", "username", "password", "hostname",
                                           "port",     "pathname", "search",   "hash"};
  return kNames[index];
}

// Gives all eight components an empty string. process_init only ever overwrites these with other
// strings, which is what lets init_values dereference each field.
UrlPatternInit url_defaults() {
  UrlPatternInit defaults;
  for (auto* field :
       {&defaults.protocol, &defaults.username, &defaults.password, &defaults.hostname,
        &defaults.port, &defaults.pathname, &defaults.search, &defaults.hash}) {
    field->emplace();
  }
  return defaults;
}

}  // namespace

// Compiles with the default options and keeps only the message of a failure, dropping its Kind.
base::Expected<UrlPattern, std::string> UrlPattern::create(const UrlPatternInit& init) {
  auto compiled = compile(init);
  if (!compiled) return base::Unexpected(std::move(compiled.error().message));
  return std::move(*compiled);
}

base::Expected<UrlPattern, UrlPatternError> UrlPattern::compile(
    std::string_view input, std::optional<std::string_view> base_url,
    const UrlPatternOptions& options) {
  auto init = parse_constructor_string_checked(input);
  if (!init) return base::Unexpected(std::move(init.error()));
  // With no base to supply a scheme, a string that yields no protocol, such as "/foo", is refused
  // here.
  if (!base_url && !init->protocol) {
    return error(Kind::kInvalid,
                 "a relative pattern needs a base URL: '" + std::string(input) + "'");
  }
  // Handing the base over inside init leaves all inheritance to process_init.
  if (base_url) init->base_url = std::string(*base_url);
  return compile(*init, options);
}

base::Expected<UrlPattern, UrlPatternError> UrlPattern::compile(const UrlPatternInit& init,
                                                                const UrlPatternOptions& options) {
  auto processed = process_init(init, InitType::kPattern, UrlPatternInit{});
  if (!processed) return base::Unexpected(std::move(processed.error()));
  // These pointers reach into processed, so writes through them are seen by the later reads of
  // processed, which must outlive compile_component.
  std::array<std::optional<std::string>*, kUrlPatternComponentCount> fields = {
      &processed->protocol, &processed->username, &processed->password, &processed->hostname,
      &processed->port,     &processed->pathname, &processed->search,   &processed->hash};
  for (auto* field : fields) {
    // Absent components match anything. After this loop every field holds a value, which the
    // dereferences below rely on.
    if (!*field) field->emplace("*");
  }
  // A parsed URL reports its scheme's default port as empty, so "https" with port "443" must
  // become an empty port pattern to match. The comparison uses the pattern text itself, so a
  // protocol such as "http{s}?" is not a scheme name and keeps its port.
  if (const auto port = default_port(*processed->protocol);
      port && is_special_scheme(*processed->protocol) &&
      *processed->port == std::to_string(*port)) {
    processed->port->clear();
  }

  pattern::Options default_options;
  default_options.ignore_case = options.ignore_case;
  // The delimiter ends a named group: ":name" stops at "." in a hostname and at "/" in a pathname.
  // Hostnames ignore the ignore_case option, because their canonical form is already lower case.
  const pattern::Options hostname_options{".", "", false};
  pattern::Options pathname_options{"/", "/", options.ignore_case};

  UrlPattern result;
  const auto compile_component =
      [&](std::size_t index, pattern::EncodingCallback encode,
          const pattern::Options& component_options) -> base::Expected<base::Ok, UrlPatternError> {
    const std::string& text = **fields[index];
    auto parts = pattern::parse_pattern_string(text, component_options, encode);
    if (!parts) {
      UrlPatternError failure = std::move(parts.error());
      failure.message =
          std::string(component_name(index)) + " pattern '" + text + "': " + failure.message;
      return base::Unexpected(std::move(failure));
    }
    for (const auto& part : *parts) {
      // Such groups parse, but no matcher is built for them. The separate kUnsupported kind lets
      // callers tell them from malformed patterns.
      if (part.type == pattern::PartType::kRegexp) {
        return error(Kind::kUnsupported, std::string(component_name(index)) + " pattern '" + text +
                                             "': regular-expression groups are not supported");
      }
    }
    Component& component = result.components_[index];
    // The pattern string has to be generated first, since the next line moves the parts into the
    // matcher.
    component.pattern = pattern::generate_pattern_string(*parts, component_options);
    component.matcher = pattern::ComponentMatcher(std::move(*parts), component_options);
    return base::Ok{};
  };

  using C = UrlPatternComponent;
  const auto at = [](C c) { return static_cast<std::size_t>(c); };
  if (auto r = compile_component(at(C::kProtocol), pattern::canonicalize_protocol, default_options);
      !r) {
    return base::Unexpected(std::move(r.error()));
  }
  if (auto r = compile_component(at(C::kUsername), pattern::canonicalize_username, default_options);
      !r) {
    return base::Unexpected(std::move(r.error()));
  }
  if (auto r = compile_component(at(C::kPassword), pattern::canonicalize_password, default_options);
      !r) {
    return base::Unexpected(std::move(r.error()));
  }
  const auto hostname_encoding = is_ipv6_hostname_pattern(*processed->hostname)
                                     ? pattern::canonicalize_ipv6_hostname
                                     : pattern::canonicalize_hostname;
  if (auto r = compile_component(at(C::kHostname), hostname_encoding, hostname_options); !r) {
    return base::Unexpected(std::move(r.error()));
  }
  if (auto r = compile_component(at(C::kPort), pattern::canonicalize_port, default_options); !r) {
    return base::Unexpected(std::move(r.error()));
  }
  // Asks the compiled protocol matcher, so the protocol must be compiled before the pathname.
  // "http{s}?" and "*" both match a special scheme and get "/"-delimited paths; "data" matches
  // none, so its path is treated as opaque with no delimiter.
  bool special = false;
  for (const SpecialScheme& scheme : kSpecialSchemes) {
    special = special || result.components_[at(C::kProtocol)].matcher.test(scheme.name);
  }
  auto pathname =
      special
          ? compile_component(at(C::kPathname), pattern::canonicalize_pathname, pathname_options)
          : compile_component(at(C::kPathname), pattern::canonicalize_opaque_pathname,
                              default_options);
  if (!pathname) return base::Unexpected(std::move(pathname.error()));
  if (auto r = compile_component(at(C::kSearch), pattern::canonicalize_search, default_options);
      !r) {
    return base::Unexpected(std::move(r.error()));
  }
  if (auto r = compile_component(at(C::kHash), pattern::canonicalize_hash, default_options); !r) {
    return base::Unexpected(std::move(r.error()));
  }
  return result;
}

// Values must be in component order; the first mismatch ends the test.
bool UrlPattern::matches(const Values& values) const {
  for (std::size_t i = 0; i < kUrlPatternComponentCount; ++i) {
    if (!components_[i].matcher.test(values[i])) return false;
  }
  return true;
}

std::optional<UrlPatternResult> UrlPattern::match_result(const Values& values) const {
  UrlPatternResult result;
  for (std::size_t i = 0; i < kUrlPatternComponentCount; ++i) {
    auto groups = components_[i].matcher.match(values[i]);
    if (!groups) return std::nullopt;
    auto& component = result.components[i];
    component.input = values[i];
    for (auto& group : *groups) {
      // A group that took no part stays without a value, distinct from one that matched an empty
      // string: "/a/:id?" on "/a" reports id as absent. Captured text is copied into a string of
      // its own.
      std::optional<std::string> value;
      if (group.value) value.emplace(*group.value);
      component.groups.emplace_back(std::move(group.name), std::move(value));
    }
  }
  return result;
}

namespace {

// The values to match of a parsed URL, as views into it.
std::array<std::string_view, kUrlPatternComponentCount> url_values(const Url& url) {
  return {url.scheme(),
          url.username(),
          url.password(),
          url.hostname(),
          url.port(),
          url.pathname(),
          url.query().value_or(std::string_view()),
          url.fragment().value_or(std::string_view())};
}

// The base is parsed first, so a malformed one yields nothing even when the input is an absolute
// URL.
std::optional<Url> parse_input(std::string_view input, std::optional<std::string_view> base_url) {
  std::optional<Url> base;
  if (base_url) {
    auto parsed = parse(*base_url);
    if (!parsed) return std::nullopt;
    base = std::move(*parsed);
  }
  auto parsed = parse(input, base ? &*base : nullptr);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// Discards the reason for a failure: a component that cannot be canonicalised means no match, not
// an error.
std::optional<UrlPatternInit> process_input(const UrlPatternInit& input) {
  auto processed = process_init(input, InitType::kUrl, url_defaults());
  if (!processed) return std::nullopt;
  return std::move(*processed);
}

std::array<std::string_view, kUrlPatternComponentCount> init_values(const UrlPatternInit& init) {
  return {*init.protocol, *init.username, *init.password, *init.hostname,
          *init.port,     *init.pathname, *init.search,   *init.hash};
}

}  // namespace

bool UrlPattern::test(std::string_view input) const { return test(input, std::nullopt); }

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const {
  const auto url = parse_input(input, base_url);
  return url && matches(url_values(*url));
}

bool UrlPattern::test(const UrlPatternInit& input) const {
  const auto processed = process_input(input);
  return processed && matches(init_values(*processed));
}

base::Expected<std::optional<UrlPatternResult>, UrlPatternError> UrlPattern::exec(
    std::string_view input, std::optional<std::string_view> base_url) const {
  const auto url = parse_input(input, base_url);
  // Input that does not parse is a successful result holding no match; this overload never returns
  // an error.
  if (!url) return std::optional<UrlPatternResult>();
  return match_result(url_values(*url));
}

base::Expected<std::optional<UrlPatternResult>, UrlPatternError> UrlPattern::exec(
    const UrlPatternInit& input, std::optional<std::string_view> base_url) const {
  // Components carry their base in their own base_url field, so a second one is rejected. This is
  // the only error exec reports.
  if (base_url) return error(Kind::kInvalid, "a base URL cannot go with URL components");
  const auto processed = process_input(input);
  if (!processed) return std::optional<UrlPatternResult>();
  return match_result(init_values(*processed));
}

}  // namespace url
