#pragma once
// Why a URL did not parse. Each kind is one of the URL Standard's failure
// kinds; error_name() gives its short, stable name, which reaches users in
// start-up reports ("invalid ORVIK_PANEL_URL: empty host").

#include <cstdint>
#include <string_view>

namespace url {

enum class ParseError : std::uint8_t {
  kRelativeUrlWithoutBase,  // no scheme and no base URL
  kMissingScheme,           // no scheme, and the base has an opaque path
  kEmptyHost,
  kInvalidPort,
  kPortOutOfRange,
  kDomainToAscii,
  kDomainInvalidCodePoint,
  kHostInvalidCodePoint,
  kIpv4NonNumericPart,
  kIpv4OutOfRangePart,
  kIpv4TooManyParts,
  kIpv6Unclosed,
  kIpv6InvalidCompression,
  kIpv6TooManyPieces,
  kIpv6MultipleCompression,
  kIpv6InvalidCodePoint,
  kIpv6TooFewPieces,
  kIpv4InIpv6TooManyPieces,
  kIpv4InIpv6InvalidCodePoint,
  kIpv4InIpv6OutOfRangePart,
  kIpv4InIpv6TooFewParts,
  kInvalidForContext,  // a component change that the URL's kind does not allow
};

std::string_view error_name(ParseError error);

}  // namespace url
