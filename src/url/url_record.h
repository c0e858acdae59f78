#pragma once
// The URL record as the parser builds it, and the parser itself with its
// state override (the URL Pattern canonicalisers feed single components
// through it). A list path is kept serialised ("/a/b"): each segment is
// "/" and its text, so shortening is cutting at the last '/'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "url/parse_error.h"
#include "url/special_scheme.h"
#include "url/url.h"

namespace url {

struct UrlRecord {
  std::string scheme;
  std::string username, password;
  std::optional<std::string> host;  // serialised
  std::optional<std::uint16_t> port;
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query, fragment;

  bool is_special() const;
};

enum class ParserState : std::uint8_t {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kHostname,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

// Runs the basic URL parser over `input` into `url`. Without an override the
// record starts empty; with one, parsing starts in that state and changes
// only what that state owns.
base::Expected<base::Ok, ParseError> run_basic_parser(
    std::string_view input, const UrlRecord* base, UrlRecord& url,
    std::optional<ParserState> state_override = std::nullopt);

Url serialize(const UrlRecord& record);
UrlRecord to_record(const Url& url);

}  // namespace url
