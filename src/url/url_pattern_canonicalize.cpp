/*
 * Turns the text of one URL component into the form a parsed URL would hold. Most functions set up
 * a UrlRecord, start run_basic_parser in the state for their component and read the matching field
 * back, while the protocol goes through the full parser as the start of a dummy URL. User info is
 * only percent-encoded, and IPv6 text is only checked and lower-cased. Where a check or the parser
 * fails, the result is a kInvalid error that quotes the text as given. No state is kept between
 * calls.
 */
#include "url/url_pattern_canonicalize.h"

#include "base/ascii.h"
#include "url/percent_encode.h"
#include "url/url.h"
#include "url/url_record.h"

namespace url::pattern {
namespace {

base::Unexpected<UrlPatternError> invalid(std::string_view what, std::string_view value) {
  return base::Unexpected(
      UrlPatternError{UrlPatternError::Kind::kInvalid,
                      "invalid " + std::string(what) + " '" + std::string(value) + "'"});
}

// The record of "https://dummy.invalid/", which each component is fed into.
UrlRecord dummy_url() {
  UrlRecord record;
  record.scheme.assign("https");
  record.host.emplace("dummy.invalid");
  record.path.assign(1, '/');
  return record;
}

}  // namespace

Canonical canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  std::string input(value);
  input += "://dummy.invalid/";
  auto parsed = parse(input);
  if (!parsed) return invalid("protocol", value);
  return std::string(parsed->scheme());
}

Canonical canonicalize_username(std::string_view value) {
  std::string out;
  percent_encode_append(out, value, kUserinfoSet);
  return out;
}

// The URL standard encodes both halves of the user info with the same set.
Canonical canonicalize_password(std::string_view value) { return canonicalize_username(value); }

Canonical canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url = dummy_url();
  if (!run_basic_parser(value, nullptr, url, ParserState::kHostname)) {
    return invalid("hostname", value);
  }
  return url.host.value_or(std::string());
}

Canonical canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    // Only the alphabet is checked, so a piece of an address passes too: "[2001:DB" gives
    // "[2001:db".
    if (!base::is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      return invalid("IPv6 hostname", value);
    }
    out += base::to_ascii_lower(c);
  }
  return out;
}

Canonical canonicalize_port(std::string_view value) {
  return canonicalize_port_for_protocol(value, std::nullopt);
}

Canonical canonicalize_port_for_protocol(std::string_view value,
                                         std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  // Without a protocol no port is a default one, so none is dropped.
  UrlRecord url;
  // With "https" the value "443" is the default port, which the parser drops, so the result is
  // empty; with no protocol it stays "443".
  if (protocol) url.scheme = *protocol;
  if (!run_basic_parser(value, nullptr, url, ParserState::kPort)) return invalid("port", value);
  return url.port ? std::to_string(*url.port) : std::string();
}

Canonical canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // A relative pathname gets a dummy first segment, so that dot segments in
  // it cannot climb out and the text keeps its form; it is cut off again.
  const bool leading_slash = value.front() == '/';
  // "../a" is parsed as "/-../a", where "-.." is an ordinary segment; cutting two characters gives
  // "../a" back.
  std::string input = leading_slash ? "" : "/-";
  input += value;
  UrlRecord url = dummy_url();
  url.path.clear();
  if (!run_basic_parser(input, nullptr, url, ParserState::kPathStart)) {
    return invalid("pathname", value);
  }
  if (!leading_slash) url.path.erase(0, std::min<std::size_t>(2, url.path.size()));
  return url.path;
}

Canonical canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url;
  url.opaque_path = true;
  if (!run_basic_parser(value, nullptr, url, ParserState::kOpaquePath)) {
    return invalid("pathname", value);
  }
  return url.path;
}

Canonical canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url = dummy_url();
  // The parser starts past the "?", the point where it would set up the query, so an empty one
  // must be there to take the text.
  url.query.emplace();
  if (!run_basic_parser(value, nullptr, url, ParserState::kQuery)) {
    return invalid("search", value);
  }
  return url.query.value_or(std::string());
}

Canonical canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url = dummy_url();
  url.fragment.emplace();
  if (!run_basic_parser(value, nullptr, url, ParserState::kFragment)) {
    return invalid("hash", value);
  }
  return url.fragment.value_or(std::string());
}

}  // namespace url::pattern
