#pragma once
// Checking an installer against the product's release key. Keys and
// signatures are those of minisign (`minisign -G`, `minisign -S`); the
// cryptography is libsodium's Ed25519 and BLAKE2b.
//
// Without this check the only thing that stands between a page and a program
// started on the desktop is the page's TLS origin: a script injected into any
// trusted page could hand over an installer of its own. With a release key
// compiled in, an installer runs only when the product team signed exactly
// these bytes with the matching secret key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace orvik::update {

inline constexpr std::size_t kKeyIdBytes = 8;
inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;

// Signature texts longer than this are refused unread: minisign's own comment
// limits (1 KiB untrusted, 8 KiB trusted) and the two base64 lines fit well within.
inline constexpr std::size_t kMaxSignatureTextBytes = std::size_t{16} * 1024;

// A legacy signature covers the raw bytes, which Ed25519 must see in one
// piece, so the file is held in memory; beyond this size only the prehashed
// (default) kind is accepted.
inline constexpr std::uint64_t kMaxLegacySignedBytes = std::uint64_t{1} << 30;

struct ReleaseKey {
  std::array<std::uint8_t, kKeyIdBytes> key_id{};
  std::array<std::uint8_t, kPublicKeyBytes> public_key{};
};

// The second line of a minisign public key file: base64 of "Ed", the key id
// and the Ed25519 public key. Nothing else is accepted (no comment line, no
// white space).
std::optional<ReleaseKey> parse_release_key(std::string_view line);

enum class SignedContent {
  raw_bytes,     // "Ed": Ed25519 over the file's bytes (minisign -l)
  blake2b_hash,  // "ED": Ed25519 over the BLAKE2b-512 hash of the bytes (the default)
};

struct InstallerSignature {
  SignedContent content = SignedContent::blake2b_hash;
  std::array<std::uint8_t, kKeyIdBytes> key_id{};
  std::array<std::uint8_t, kSignatureBytes> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, kSignatureBytes> global_signature{};  // over signature || comment
};

// The four lines of a .minisig file: "untrusted comment: ...", the base64
// signature, "trusted comment: ...", the base64 global signature. Each line
// ends with "\n" or "\r\n"; the last may end without. Anything else, text
// that is not UTF-8, or more than kMaxSignatureTextBytes, is no signature.
std::optional<InstallerSignature> parse_installer_signature(std::string_view text);

// Whether `signature_text` is a signature by `key` of the file open at `fd`,
// read once from offset 0 to its end (positioned reads: the descriptor's
// offset is not used or moved). The signature's own fields are checked before
// any byte of the file is read. Errors: "bad signature", or the system error
// text of a failed read.
base::Expected<base::Ok, std::string> verify_installer(int fd, const ReleaseKey& key,
                                                       std::string_view signature_text);

}  // namespace orvik::update
