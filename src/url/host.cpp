/*
 * Turns the host text of a URL into its serialised form. parse_host picks one of three routes:
 * bracketed text goes to the IPv6 parser, an opaque host is checked and percent-encoded, and a
 * remaining host is percent-decoded, mapped by domain_to_ascii and then tried as IPv4. The IP
 * parsers end in their serialisers, so different spellings of one address give the same text. The
 * functions keep no state, and the first error found ends the parse.
 */
#include "url/host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "base/ascii.h"
#include "base/utf8.h"
#include "url/idna.h"
#include "url/percent_encode.h"

namespace url {

// '%' is not in the list, so an opaque host keeps its percent sequences. A control character such
// as 0x01 is not listed either; parse_opaque_host writes that one as "%01".
bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

namespace {

using HostResult = base::Expected<std::string, ParseError>;

using base::hex_digit_value;
using base::is_ascii_digit;
using base::is_ascii_hex_digit;

// The IPv4 number parser. Values saturate above 2^32, which every caller
// treats as out of range anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  // A bare "0x" leaves no digits and gives 0, whereas an empty part is an error. "010" is octal
  // and gives 8; "08" fails because 8 is not an octal digit.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    unsigned digit = 0;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = static_cast<unsigned>(hex_digit_value(c));
    } else if (is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    // The cap keeps value * 16 + 15 far below 2^64 however many digits follow, and it still lies
    // above the largest limit in parse_ipv4, 2^32.
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
  }
  return value;
}

bool ends_in_a_number(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  return all_digits || parse_ipv4_number(last).has_value();
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

HostResult parse_ipv4(std::string_view input) {
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);  // one empty last part
  // At most three dots means at most four parts, which keeps count within the numbers array.
  if (std::count(input.begin(), input.end(), '.') > 3) {
    return base::Unexpected(ParseError::kIpv4TooManyParts);
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    const auto number = parse_ipv4_number(part);
    if (!number) return base::Unexpected(ParseError::kIpv4NonNumericPart);
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return base::Unexpected(ParseError::kIpv4OutOfRangePart);
  }
  // The last part fills all the bytes that the earlier ones leave. "1.2" has count 2, so the limit
  // is 2^24 and the address is 2 + (1 << 24), or 1.0.0.2.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return base::Unexpected(ParseError::kIpv4OutOfRangePart);
  std::uint64_t address = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return serialize_ipv4(static_cast<std::uint32_t>(address));
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
  // The first longest run of two or more zero pieces is compressed.
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    // Starting from length 1 leaves a single zero piece written out, and the strict comparison
    // keeps the first of two equal runs.
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      // An earlier piece has already written its ':', so one more completes the "::"; only a run
      // at the very start needs both.
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    const std::uint16_t piece = pieces[i];
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (piece >> shift) & 15;
      // The test on shift spares the last digit, so a zero piece is written as "0".
      if (digit == 0 && leading && shift > 0) continue;
      leading = false;
      out += kHex[digit];
    }
    if (i < 7) out += ':';
  }
  out += ']';
  return out;
}

// Fills the pieces from the left and notes in compress the index that follows a "::"; the pieces
// after it are moved to the right end at the close. at() gives -1 past the end, so looking ahead
// needs no bounds check.
HostResult parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return base::Unexpected(ParseError::kIpv6InvalidCompression);
    pointer += 2;
    compress = ++piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return base::Unexpected(ParseError::kIpv6TooManyPieces);
    if (at(pointer) == ':') {
      if (compress != -1) return base::Unexpected(ParseError::kIpv6MultipleCompression);
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(pointer) != -1 && is_ascii_hex_digit(static_cast<char>(at(pointer)))) {
      value = value * 16 + static_cast<unsigned>(hex_digit_value(static_cast<char>(at(pointer))));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      if (length == 0) return base::Unexpected(ParseError::kIpv4InIpv6InvalidCodePoint);
      // These digits were read as hex, so go back and read them as decimal. The four parts fill
      // two pieces, hence the limit of 6 on the index.
      pointer -= static_cast<std::size_t>(length);
      if (piece_index > 6) return base::Unexpected(ParseError::kIpv4InIpv6TooManyPieces);
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return base::Unexpected(ParseError::kIpv4InIpv6InvalidCodePoint);
          }
        }
        if (at(pointer) == -1 || !is_ascii_digit(static_cast<char>(at(pointer)))) {
          return base::Unexpected(ParseError::kIpv4InIpv6InvalidCodePoint);
        }
        while (at(pointer) != -1 && is_ascii_digit(static_cast<char>(at(pointer)))) {
          const int number = at(pointer) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A digit after a leading zero, as in "01", is refused.
            return base::Unexpected(ParseError::kIpv4InIpv6InvalidCodePoint);
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return base::Unexpected(ParseError::kIpv4InIpv6OutOfRangePart);
          ++pointer;
        }
        // Two decimal parts share one piece: 192 and then 168 give 0xC0A8.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return base::Unexpected(ParseError::kIpv4InIpv6TooFewParts);
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single ':' may not end the address. In "1::" a second ':' follows, and the next round
      // takes it as the compression.
      if (at(pointer) == -1) return base::Unexpected(ParseError::kIpv6InvalidCodePoint);
    } else if (at(pointer) != -1) {
      return base::Unexpected(ParseError::kIpv6InvalidCodePoint);
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    // For "1::2" compress is 2 and piece_index is 3, so one swap moves the 2 from index 2 to index
    // 7 and leaves zeros between.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return base::Unexpected(ParseError::kIpv6TooFewPieces);
  }
  return serialize_ipv6(address);
}

HostResult parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) return base::Unexpected(ParseError::kHostInvalidCodePoint);
  }
  std::string out;
  out.reserve(input.size());
  percent_encode_append(out, input, kC0ControlSet);
  return out;
}

}  // namespace

HostResult parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) {
      return base::Unexpected(ParseError::kIpv6Unclosed);
    }
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (is_opaque) return parse_opaque_host(input);
  std::string decoded = percent_decode(input);
  // Decoding can yield bytes that are not UTF-8, which domain_to_ascii requires.
  if (!base::is_valid_utf8(decoded)) decoded = base::repair_utf8(decoded);
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) return ascii;
  // Tested after decoding and mapping, so that "%31.2" is also recognised as IPv4.
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace url
