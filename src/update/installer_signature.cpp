/*
 * Decides whether an open installer file was signed by one of the release keys, under the expected
 * name and not before the release time. verify_installer() drives the rest: the signature text is
 * split and decoded, the key is looked up by id, the trusted comment is authenticated and only
 * then parsed, and last the file is hashed in blocks and the hash checked. Refusals carry a text
 * for the page, a reason for the log and, once the signature could be parsed, the key id.
 */
#include "update/installer_signature.h"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/ascii.h"
#include "base/system_error.h"
#include "base/utf8.h"
#include "update/strict_base64.h"
#include "update/update_errors.h"

namespace orvik::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kHashTag = "ED";
constexpr std::string_view kTimestampField = "timestamp:";
constexpr std::string_view kFileField = "file:";

// Large enough that the system call cost vanishes, small enough to stay in
// the cache the hash works from.
constexpr std::size_t kReadBlockBytes = std::size_t{256} * 1024;

// The page is given the same fixed error in each of these cases; what differs goes into the
// reason, which the hand-off writes to the log.
base::Unexpected<SignatureRefusal> bad_signature(std::string reason,
                                                 std::optional<KeyId> key_id = std::nullopt) {
  return base::Unexpected(SignatureRefusal{std::string(kBadSignature), std::move(reason), key_id});
}

// Splits off the next line; its "\n" or "\r\n" is dropped. False when `rest`
// is empty.
bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const std::size_t end = rest.find('\n');
  // Without a newline, end is npos and the line is all of the rest. After a final "\n" the rest is
  // empty, so a closing newline does not count as another line.
  line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return true;
}

// Decimal digits only, no sign; none when it does not fit.
std::optional<std::int64_t> parse_seconds(std::string_view digits) {
  // Eighteen digits reach at most 999999999999999999, below the 64-bit limit of about 9.22e18, so
  // the multiplication below cannot overflow.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (!base::is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// sodium_init() gives 0 the first time, 1 when the library is already set up and -1 on failure,
// hence the test for not negative.
bool sodium_ready() {
  // Idempotent and thread-safe; it picks the fastest hash code for this CPU.
  return sodium_init() >= 0;
}

// Reads up to `size` bytes at `offset`, retrying interruptions; 0 at the end.
base::Expected<std::size_t, std::string> read_at(int fd, std::uint8_t* buffer, std::size_t size,
                                                 std::uint64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return base::Unexpected(base::system_error_text(errno));
  }
}

// BLAKE2b-512 of everything from offset 0 to the end of the file.
base::Expected<std::array<std::uint8_t, crypto_generichash_BYTES_MAX>, std::string> hash_file(
    int fd) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  // Allocated without throwing, so that a lack of memory is reported as an error like a failed
  // read.
  const std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kReadBlockBytes]);
  if (!block) return base::Unexpected(base::system_error_text(ENOMEM));
  std::uint64_t offset = 0;
  for (;;) {
    auto got = read_at(fd, block.get(), kReadBlockBytes, offset);
    if (!got) return base::Unexpected(std::move(got).error());
    // Only a read of 0 bytes is the end of the file. A short read just moves the offset by what
    // arrived, and the next round goes on from there.
    if (*got == 0) break;
    crypto_generichash_update(&state, block.get(), *got);
    offset += *got;
  }
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

// The signed message is the installer's 64 signature bytes followed by the comment's text. This
// binds the two together: a comment taken from another signature by the same key does not verify.
bool trusted_comment_is_signed(const InstallerSignature& parsed, const ReleaseKey& key) {
  std::vector<std::uint8_t> signed_text(parsed.signature.begin(), parsed.signature.end());
  signed_text.insert(signed_text.end(), parsed.trusted_comment.begin(),
                     parsed.trusted_comment.end());
  return crypto_sign_verify_detached(parsed.global_signature.data(), signed_text.data(),
                                     signed_text.size(), key.public_key.data()) == 0;
}

// The pointer leads into the trust's own list, so it is valid only as long as that list is
// unchanged.
const ReleaseKey* key_with_id(const InstallerTrust& trust, const KeyId& key_id) {
  for (const ReleaseKey& key : trust.keys) {
    if (key.key_id == key_id) return &key;
  }
  return nullptr;
}

}  // namespace

std::optional<InstallerSignature> parse_installer_signature(std::string_view text) {
  // minisign writes text; bytes that are not UTF-8 never came from it.
  if (text.size() > kMaxSignatureTextBytes || !base::is_valid_utf8(text)) return std::nullopt;
  std::string_view rest = text;
  std::string_view untrusted, signature_line, trusted, global_line;
  // The calls run left to right, each taking one line off the rest. Fewer than four lines fail,
  // and so does anything after the fourth, even a blank line.
  if (!next_line(rest, untrusted) || !next_line(rest, signature_line) ||
      !next_line(rest, trusted) || !next_line(rest, global_line) || !rest.empty()) {
    return std::nullopt;
  }
  if (!untrusted.starts_with(kUntrustedPrefix) || !trusted.starts_with(kTrustedPrefix)) {
    return std::nullopt;
  }

  // The first base64 line holds the tag, the key id and the signature back to back; the copies
  // below rely on this order and exact size.
  auto signature = decode_exact<kHashTag.size() + kKeyIdBytes + kSignatureBytes>(signature_line);
  auto global = decode_exact<kSignatureBytes>(global_line);
  if (!signature || !global ||
      std::memcmp(signature->data(), kHashTag.data(), kHashTag.size()) != 0) {
    return std::nullopt;
  }

  InstallerSignature parsed;
  std::memcpy(parsed.key_id.data(), signature->data() + kHashTag.size(), kKeyIdBytes);
  std::memcpy(parsed.signature.data(), signature->data() + kHashTag.size() + kKeyIdBytes,
              kSignatureBytes);
  // The global signature covers the text after the prefix only, so the prefix must be gone before
  // the comment is stored for that check.
  trusted.remove_prefix(kTrustedPrefix.size());
  parsed.trusted_comment = std::string(trusted);
  parsed.global_signature = *global;
  return parsed;
}

std::optional<SignedFacts> parse_trusted_comment(std::string_view comment) {
  std::optional<std::int64_t> timestamp;
  std::optional<std::string_view> file_name;
  // One field per round, up to the next tab or the end. "timestamp:1700000000",
  // "file:Setup.AppImage" and "hashed" give the time, then the name, then nothing. A file name may
  // hold spaces, as only a tab ends it.
  for (;;) {
    const std::size_t tab = comment.find('\t');
    const std::string_view field = comment.substr(0, tab);
    // A second one of either would leave a reader to pick: none is taken.
    if (field.starts_with(kTimestampField)) {
      if (timestamp) return std::nullopt;
      timestamp = parse_seconds(field.substr(kTimestampField.size()));
      if (!timestamp) return std::nullopt;
    } else if (field.starts_with(kFileField)) {
      if (file_name) return std::nullopt;
      file_name = field.substr(kFileField.size());
    }
    if (tab == std::string_view::npos) break;
    comment.remove_prefix(tab + 1);
  }
  if (!timestamp || !file_name) return std::nullopt;
  return SignedFacts{*timestamp, std::string(*file_name)};
}

base::Expected<KeyId, SignatureRefusal> verify_installer(int fd, const InstallerTrust& trust,
                                                         std::string_view file_name,
                                                         std::string_view signature_text) {
  if (!sodium_ready()) return bad_signature("the cryptography library could not start");
  const std::optional<InstallerSignature> parsed = parse_installer_signature(signature_text);
  if (!parsed) return bad_signature("not a minisign signature of the default (prehashed) kind");

  // Every check of the signature's own fields comes first: a signature by
  // another key, for another file or of an older release costs no read of a
  // large file.
  const ReleaseKey* key = key_with_id(trust, parsed->key_id);
  // The id is only a claim that selects a key; the two signature checks below are what prove it.
  if (key == nullptr) return bad_signature("signed by an unknown key", parsed->key_id);
  if (!trusted_comment_is_signed(*parsed, *key)) {
    return bad_signature("the trusted comment is not signed by the key", parsed->key_id);
  }
  const std::optional<SignedFacts> facts = parse_trusted_comment(parsed->trusted_comment);
  if (!facts) {
    return bad_signature("the trusted comment does not name one timestamp and one file",
                         parsed->key_id);
  }
  // Compared byte for byte, letter case included. The hand-off passes the cleaned name, so a file
  // signed as "My Setup.exe" is refused: its download is called "MySetup.exe".
  if (facts->file_name != file_name) {
    return bad_signature("signed for the file \"" + facts->file_name + "\"", parsed->key_id);
  }
  // A signature made in the very second of the release time still passes. The timestamp can be
  // relied on here because the comment holding it was verified above.
  if (facts->timestamp < trust.release_time) {
    return bad_signature("signed at " + std::to_string(facts->timestamp) +
                             ", before this build's release at " +
                             std::to_string(trust.release_time),
                         parsed->key_id);
  }

  auto hash = hash_file(fd);
  if (!hash) {
    // A failed read says nothing about the signature, so the page gets the system's error text
    // here instead of the fixed one.
    return base::Unexpected(SignatureRefusal{
        hash.error(), "the installer could not be read: " + hash.error(), parsed->key_id});
  }
  // The signature is over the 64-byte hash, not the file's bytes, so the hash is the message here.
  // This check ties the file's content to the key; the earlier ones looked only at the signature
  // text.
  if (crypto_sign_verify_detached(parsed->signature.data(), hash->data(), hash->size(),
                                  key->public_key.data()) != 0) {
    return bad_signature("the installer is not the file that was signed", parsed->key_id);
  }
  return parsed->key_id;
}

}  // namespace orvik::update
