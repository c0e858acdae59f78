#pragma once
// Checking an installer against the product's release keys. Keys and
// signatures are those of minisign (`minisign -G`, `minisign -S`); the
// cryptography is libsodium's Ed25519 and BLAKE2b.
//
// Without this check the only thing that stands between a page and a program
// started on the desktop is the page's TLS origin: a script injected into any
// trusted page could hand over an installer of its own. With a release key
// compiled in, an installer runs only when the product team signed exactly
// these bytes, under this file name, for a release not older than the one
// running.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "update/release_trust.h"

namespace orvik::update {

inline constexpr std::size_t kSignatureBytes = 64;

// Signature texts longer than this are refused unread: minisign's own comment
// limits (1 KiB untrusted, 8 KiB trusted) and the two base64 lines fit well within.
inline constexpr std::size_t kMaxSignatureTextBytes = std::size_t{16} * 1024;

// A minisign signature of the default kind ("ED"): Ed25519 over the file's
// BLAKE2b-512 hash. The raw kind ("Ed", minisign -l) is no signature here:
// the algorithm tag is not signed, so a prehashed signature relabelled raw
// would pass for a 64-byte file holding the hash of a signed installer.
struct InstallerSignature {
  KeyId key_id{};
  std::array<std::uint8_t, kSignatureBytes> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, kSignatureBytes> global_signature{};  // over signature || comment
};

// The four lines of a .minisig file: "untrusted comment: ...", the base64
// signature, "trusted comment: ...", the base64 global signature. Each line
// ends with "\n" or "\r\n"; the last may end without. Anything else, text
// that is not UTF-8, or more than kMaxSignatureTextBytes, is no signature.
std::optional<InstallerSignature> parse_installer_signature(std::string_view text);

// What the trusted comment says, as minisign writes it by default
// ("timestamp:1700000000<TAB>file:Setup.AppImage<TAB>hashed"): tab-separated
// fields, of which exactly one "timestamp:" (decimal seconds since 1970) and
// exactly one "file:" must be there; others are ignored.
struct SignedFacts {
  std::int64_t timestamp = 0;
  std::string file_name;
};
std::optional<SignedFacts> parse_trusted_comment(std::string_view comment);

struct SignatureRefusal {
  std::string error;            // for the page: "bad signature", or a failed read's text
  std::string reason;           // for the log
  std::optional<KeyId> key_id;  // the key the signature names, once it could be read
};

// Whether `signature_text` is a signature by one of `trust`'s keys, made no
// earlier than its release time, of the file named `file_name` and open at
// `fd`. The file is read once from offset 0 to its end (positioned reads: the
// descriptor's offset is not used or moved), and only after every field of
// the signature has passed. Answers the id of the key that signed.
base::Expected<KeyId, SignatureRefusal> verify_installer(int fd, const InstallerTrust& trust,
                                                         std::string_view file_name,
                                                         std::string_view signature_text);

}  // namespace orvik::update
