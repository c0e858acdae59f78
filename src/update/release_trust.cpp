#include "update/release_trust.h"

#include <cstring>

#include "update/strict_base64.h"

namespace orvik::update {
namespace {

constexpr std::string_view kKeyTag = "Ed";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<ReleaseKey> parse_release_key(std::string_view line) {
  auto bytes = decode_exact<kKeyTag.size() + kKeyIdBytes + kPublicKeyBytes>(line);
  if (!bytes || std::memcmp(bytes->data(), kKeyTag.data(), kKeyTag.size()) != 0) {
    return std::nullopt;
  }
  ReleaseKey key;
  std::memcpy(key.key_id.data(), bytes->data() + kKeyTag.size(), kKeyIdBytes);
  std::memcpy(key.public_key.data(), bytes->data() + kKeyTag.size() + kKeyIdBytes, kPublicKeyBytes);
  return key;
}

std::optional<std::vector<ReleaseKey>> parse_release_keys(std::string_view text) {
  std::vector<ReleaseKey> keys;
  while (!text.empty()) {
    if (!keys.empty()) {
      // The separator: blanks with at most one comma among them.
      std::size_t end = 0;
      int commas = 0;
      for (; end < text.size() && (is_blank(text[end]) || text[end] == ','); ++end) {
        if (text[end] == ',') ++commas;
      }
      if (end == 0 || commas > 1) return std::nullopt;
      text.remove_prefix(end);
    }
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end]) && text[end] != ',') ++end;
    auto key = parse_release_key(text.substr(0, end));
    if (!key || keys.size() == kMaxReleaseKeys) return std::nullopt;
    keys.push_back(*key);
    text.remove_prefix(end);
  }
  if (keys.empty()) return std::nullopt;
  return keys;
}

std::string key_id_text(const KeyId& key_id) {
  // minisign reads the id as a little-endian number and prints it in hex,
  // without leading zeros.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
    text.push_back(kDigits[*byte >> 4]);
    text.push_back(kDigits[*byte & 0x0F]);
  }
  const auto first = text.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : text.substr(first);
}

}  // namespace orvik::update
