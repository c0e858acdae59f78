#include "update/installer_signature.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/ascii.h"
#include "base/system_error.h"
#include "base/utf8.h"
#include "update/update_errors.h"

namespace orvik::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kRawBytesTag = "Ed";
constexpr std::string_view kHashTag = "ED";
constexpr std::size_t kTagBytes = 2;

// Large enough that the system call cost vanishes, small enough to stay in
// the cache the hash works from.
constexpr std::size_t kReadBlockBytes = std::size_t{256} * 1024;

base::Unexpected<std::string> bad_signature() {
  return base::Unexpected(std::string(kBadSignature));
}

bool is_base64_character(char c) {
  return base::is_ascii_alphanumeric(c) || c == '+' || c == '/' || c == '=';
}

// Exactly `size` bytes from strict, padded standard base64; nothing else.
template <std::size_t size>
std::optional<std::array<std::uint8_t, size>> decode_exact(std::string_view text) {
  // libsodium's decoder maps some bytes above 0x7F to base64 values instead
  // of stopping at them, so such text is refused before it gets there.
  for (char c : text) {
    if (!is_base64_character(c)) return std::nullopt;
  }
  // One byte of slack so that longer input is caught as too long, not cut.
  std::array<std::uint8_t, size + 1> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != size) {
    return std::nullopt;
  }
  std::array<std::uint8_t, size> exact{};
  std::memcpy(exact.data(), bytes.data(), size);
  return exact;
}

// Splits off the next line; its "\n" or "\r\n" is dropped. False when `rest`
// is empty.
bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const std::size_t end = rest.find('\n');
  line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return true;
}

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
  const std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kReadBlockBytes]);
  if (!block) return base::Unexpected(base::system_error_text(ENOMEM));
  std::uint64_t offset = 0;
  for (;;) {
    auto got = read_at(fd, block.get(), kReadBlockBytes, offset);
    if (!got) return base::Unexpected(std::move(got).error());
    if (*got == 0) break;
    crypto_generichash_update(&state, block.get(), *got);
    offset += *got;
  }
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

// The whole file in memory, for the legacy signature; none when it is too
// large or changes length while it is read, which fails the check.
base::Expected<std::optional<FileBytes>, std::string> read_whole_file(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return base::Unexpected(base::system_error_text(errno));
  if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kMaxLegacySignedBytes) {
    return std::optional<FileBytes>();
  }
  FileBytes file;
  file.size = static_cast<std::size_t>(status.st_size);
  // One byte more, to see that the end really is the end.
  file.data.reset(new (std::nothrow) std::uint8_t[file.size + 1]);
  if (!file.data) return base::Unexpected(base::system_error_text(ENOMEM));
  std::size_t offset = 0;
  while (offset <= file.size) {
    auto got = read_at(fd, file.data.get() + offset, file.size + 1 - offset, offset);
    if (!got) return base::Unexpected(std::move(got).error());
    if (*got == 0) break;
    offset += *got;
  }
  if (offset != file.size) return std::optional<FileBytes>();
  return std::optional<FileBytes>(std::move(file));
}

bool trusted_comment_is_signed(const InstallerSignature& parsed, const ReleaseKey& key) {
  std::vector<std::uint8_t> signed_text(parsed.signature.begin(), parsed.signature.end());
  signed_text.insert(signed_text.end(), parsed.trusted_comment.begin(),
                     parsed.trusted_comment.end());
  return crypto_sign_verify_detached(parsed.global_signature.data(), signed_text.data(),
                                     signed_text.size(), key.public_key.data()) == 0;
}

}  // namespace

std::optional<ReleaseKey> parse_release_key(std::string_view line) {
  auto bytes = decode_exact<kTagBytes + kKeyIdBytes + kPublicKeyBytes>(line);
  if (!bytes || std::memcmp(bytes->data(), kRawBytesTag.data(), kTagBytes) != 0) {
    return std::nullopt;
  }
  ReleaseKey key;
  std::memcpy(key.key_id.data(), bytes->data() + kTagBytes, kKeyIdBytes);
  std::memcpy(key.public_key.data(), bytes->data() + kTagBytes + kKeyIdBytes, kPublicKeyBytes);
  return key;
}

std::optional<InstallerSignature> parse_installer_signature(std::string_view text) {
  // minisign writes text; bytes that are not UTF-8 never came from it.
  if (text.size() > kMaxSignatureTextBytes || !base::is_valid_utf8(text)) return std::nullopt;
  std::string_view rest = text;
  std::string_view untrusted, signature_line, trusted, global_line;
  if (!next_line(rest, untrusted) || !next_line(rest, signature_line) ||
      !next_line(rest, trusted) || !next_line(rest, global_line) || !rest.empty()) {
    return std::nullopt;
  }
  if (!untrusted.starts_with(kUntrustedPrefix) || !trusted.starts_with(kTrustedPrefix)) {
    return std::nullopt;
  }

  auto signature = decode_exact<kTagBytes + kKeyIdBytes + kSignatureBytes>(signature_line);
  auto global = decode_exact<kSignatureBytes>(global_line);
  if (!signature || !global) return std::nullopt;

  InstallerSignature parsed;
  const std::string_view tag(reinterpret_cast<const char*>(signature->data()), kTagBytes);
  if (tag == kRawBytesTag) {
    parsed.content = SignedContent::raw_bytes;
  } else if (tag == kHashTag) {
    parsed.content = SignedContent::blake2b_hash;
  } else {
    return std::nullopt;
  }
  std::memcpy(parsed.key_id.data(), signature->data() + kTagBytes, kKeyIdBytes);
  std::memcpy(parsed.signature.data(), signature->data() + kTagBytes + kKeyIdBytes,
              kSignatureBytes);
  trusted.remove_prefix(kTrustedPrefix.size());
  parsed.trusted_comment = std::string(trusted);
  parsed.global_signature = *global;
  return parsed;
}

base::Expected<base::Ok, std::string> verify_installer(int fd, const ReleaseKey& key,
                                                       std::string_view signature_text) {
  if (!sodium_ready()) return bad_signature();
  const std::optional<InstallerSignature> parsed = parse_installer_signature(signature_text);
  // The cheap checks first: a signature by another key or with an altered
  // comment costs no read of a large file.
  if (!parsed || parsed->key_id != key.key_id || !trusted_comment_is_signed(*parsed, key)) {
    return bad_signature();
  }

  if (parsed->content == SignedContent::blake2b_hash) {
    auto hash = hash_file(fd);
    if (!hash) return base::Unexpected(std::move(hash).error());
    if (crypto_sign_verify_detached(parsed->signature.data(), hash->data(), hash->size(),
                                    key.public_key.data()) != 0) {
      return bad_signature();
    }
    return base::Ok{};
  }

  auto bytes = read_whole_file(fd);
  if (!bytes) return base::Unexpected(std::move(bytes).error());
  if (!*bytes || crypto_sign_verify_detached(parsed->signature.data(), (*bytes)->data.get(),
                                             (*bytes)->size, key.public_key.data()) != 0) {
    return bad_signature();
  }
  return base::Ok{};
}

}  // namespace orvik::update
