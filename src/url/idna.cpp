#include "url/idna.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "url/host.h"
#include "url/uts46_overrides.h"

namespace url {
namespace {

struct UidnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// Opened once; a UTS #46 instance is immutable and may be shared by threads.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, UidnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    // CheckBidi and CheckJoiners on, nontransitional; UseSTD3ASCIIRules off
    // (no flag). CheckHyphens and VerifyDnsLength are off: their errors are
    // filtered below, as ICU always reports them.
    UIDNA* idna =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return std::unique_ptr<UIDNA, UidnaCloser>(U_SUCCESS(status) ? idna : nullptr);
  }();
  return instance.get();
}

constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool is_forbidden_domain_code_point(unsigned char c) {
  return c <= 0x1F || c == '%' || c == 0x7F || is_forbidden_host_code_point(static_cast<char>(c));
}

}  // namespace

base::Expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  std::string result;
  const bool ascii = std::all_of(domain.begin(), domain.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    // An ASCII domain is only lower-cased; its labels are not validated.
    result.assign(domain);
    for (char& c : result) c = base::to_ascii_lower(c);
  } else {
    const UIDNA* idna = uts46();
    if (idna == nullptr) return base::Unexpected(ParseError::kDomainToAscii);
    // ICU's mapping table is older than the one URL hosts follow.
    const std::optional<std::string> current = apply_uts46_overrides(domain);
    if (!current) return base::Unexpected(ParseError::kDomainToAscii);
    const std::string_view mapped = *current;
    result.resize(mapped.size() * 4 + 16);
    for (int attempt = 0; attempt < 2; ++attempt) {
      UErrorCode status = U_ZERO_ERROR;
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      const int32_t length = uidna_nameToASCII_UTF8(
          idna, mapped.data(), static_cast<int32_t>(mapped.size()), result.data(),
          static_cast<int32_t>(result.size()), &info, &status);
      if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
        result.resize(static_cast<std::size_t>(length));
        continue;
      }
      if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) {
        return base::Unexpected(ParseError::kDomainToAscii);
      }
      result.resize(static_cast<std::size_t>(length));
      break;
    }
  }
  if (result.empty()) return base::Unexpected(ParseError::kDomainToAscii);
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return base::Unexpected(ParseError::kDomainInvalidCodePoint);
    }
  }
  return result;
}

}  // namespace url
