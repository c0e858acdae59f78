/*
 * Maps each parse error to a fixed English phrase through one switch. The phrases are string
 * literals, so the returned views stay valid for the whole run of the program and need no owner.
 */
#include "url/parse_error.h"

namespace url {

// The switch has no default label, so a compiler that checks switches over enums can report an
// enumerator that has no phrase yet. A new enumerator needs its own case here.
std::string_view error_name(ParseError error) {
  switch (error) {
    case ParseError::kRelativeUrlWithoutBase:
      return "relative URL without a base";
    case ParseError::kMissingScheme:
      return "missing scheme";
    case ParseError::kEmptyHost:
      return "empty host";
    case ParseError::kInvalidPort:
      return "invalid port";
    case ParseError::kPortOutOfRange:
      return "port out of range";
    case ParseError::kDomainToAscii:
      return "invalid domain";
    case ParseError::kDomainInvalidCodePoint:
      return "invalid domain character";
    case ParseError::kHostInvalidCodePoint:
      return "invalid host character";
    case ParseError::kIpv4NonNumericPart:
      return "IPv4 non-numeric part";
    case ParseError::kIpv4OutOfRangePart:
      return "IPv4 out-of-range part";
    case ParseError::kIpv4TooManyParts:
      return "IPv4 too many parts";
    case ParseError::kIpv6Unclosed:
      return "IPv6 unclosed";
    case ParseError::kIpv6InvalidCompression:
      return "IPv6 invalid compression";
    case ParseError::kIpv6TooManyPieces:
      return "IPv6 too many pieces";
    case ParseError::kIpv6MultipleCompression:
      return "IPv6 multiple compression";
    case ParseError::kIpv6InvalidCodePoint:
      return "IPv6 invalid code point";
    case ParseError::kIpv6TooFewPieces:
      return "IPv6 too few pieces";
    case ParseError::kIpv4InIpv6TooManyPieces:
      return "IPv4 in IPv6 too many pieces";
    case ParseError::kIpv4InIpv6InvalidCodePoint:
      return "IPv4 in IPv6 invalid code point";
    case ParseError::kIpv4InIpv6OutOfRangePart:
      return "IPv4 in IPv6 out-of-range part";
    case ParseError::kIpv4InIpv6TooFewParts:
      return "IPv4 in IPv6 too few parts";
    case ParseError::kInvalidForContext:
      return "invalid for this URL";
  }
  // Reached only when the argument holds a value outside the enumerators, for instance after a
  // cast from an integer.
  return "unknown URL error";
}

}  // namespace url
