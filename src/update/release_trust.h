#pragma once
// What an installer must carry before it is started: a signature by one of
// the product's release keys (two while the key is being rotated), made no
// earlier than the running build was released.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::update {

inline constexpr std::size_t kKeyIdBytes = 8;
inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kMaxReleaseKeys = 2;

using KeyId = std::array<std::uint8_t, kKeyIdBytes>;

struct ReleaseKey {
  KeyId key_id{};
  std::array<std::uint8_t, kPublicKeyBytes> public_key{};
};

// Registered as application state when the build has a key; without it
// installers start unchecked.
struct InstallerTrust {
  std::vector<ReleaseKey> keys;  // one or two
  // Seconds since 1970 (UTC). A signature made before it is one of an older
  // release: handing it over again would downgrade the product.
  std::int64_t release_time = 0;
};

// The second line of a minisign public key file: base64 of "Ed", the key id
// and the Ed25519 public key. Nothing else is accepted (no comment line, no
// white space).
std::optional<ReleaseKey> parse_release_key(std::string_view line);

// One such line, or two separated by blanks (spaces, tabs) holding at most one
// comma: "KEY1,KEY2", "KEY1 KEY2", "KEY1, KEY2". Nothing before, after or
// between them.
std::optional<std::vector<ReleaseKey>> parse_release_keys(std::string_view text);

// The key id as minisign shows it ("minisign public key 14764440E8B5AA87").
std::string key_id_text(const KeyId& key_id);

}  // namespace orvik::update
