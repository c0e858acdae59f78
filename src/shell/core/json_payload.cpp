#include "shell/core/json_payload.h"

#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace shell {
namespace {

// Bytes that stand for themselves inside a JSON string: printable ASCII but
// the quote and the backslash. Anything else (escapes, control characters,
// UTF-8 that would need validating) is left to the general parser.
constexpr bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

#if defined(__x86_64__)
// 32 bytes at a time: how many of the bytes from `at` on are plain, up to
// the first whole block that is not.
__attribute__((target("avx2"))) std::size_t plain_blocks_avx2(const unsigned char* bytes,
                                                              std::size_t size) {
  const __m256i space = _mm256_set1_epi8(0x20);
  const __m256i del = _mm256_set1_epi8(0x7F);
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  std::size_t at = 0;
  while (size - at >= 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    // Signed, the bytes from 0x80 on are below the space as well.
    const __m256i not_plain = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpgt_epi8(space, block), _mm256_cmpeq_epi8(block, del)),
        _mm256_or_si256(_mm256_cmpeq_epi8(block, quote), _mm256_cmpeq_epi8(block, backslash)));
    if (_mm256_movemask_epi8(not_plain) != 0) break;
    at += 32;
  }
  return at;
}

bool has_avx2() {
  static const bool available = __builtin_cpu_supports("avx2") != 0;
  return available;
}
#endif

// The string literal at text[at] (at the opening quote), if it is plain;
// `at` moves past its closing quote.
std::optional<std::string_view> plain_string(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  const std::size_t begin = at + 1;
  std::size_t end = begin;
  // Whole blocks first: a loop without an early exit, which the compiler
  // turns into vector code; the block that holds the closing quote is then
  // walked byte by byte.
  constexpr std::size_t kBlock = 64;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if defined(__x86_64__)
  if (has_avx2()) end += plain_blocks_avx2(bytes + end, text.size() - end);
#endif
  while (text.size() - end >= kBlock) {
    unsigned not_plain = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      const unsigned char c = bytes[end + i];
      // c - 0x20 wraps for control characters: one compare covers 0x00-0x1f and 0x7f-0xff.
      not_plain |= static_cast<unsigned char>(c - 0x20) >= 0x5f;
      not_plain |= c == '"';
      not_plain |= c == '\\';
    }
    if (not_plain != 0) break;
    end += kBlock;
  }
  while (end < text.size() && is_plain(bytes[end])) ++end;
  if (end >= text.size() || text[end] != '"') return std::nullopt;
  at = end + 1;
  return text.substr(begin, end - begin);
}

bool expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// {"key":"value",...} with no white space and plain strings only.
std::optional<Json> plain_string_object(std::string& owned_text) {
  const std::string_view text = owned_text;
  std::size_t at = 0;
  if (!expect(text, at, '{')) return std::nullopt;
  Json object = Json::object();
  if (expect(text, at, '}')) return at == text.size() ? std::optional<Json>(object) : std::nullopt;
  for (bool first = true;; first = false) {
    auto key = plain_string(text, at);
    if (!key || !expect(text, at, ':')) return std::nullopt;
    auto value = plain_string(text, at);
    if (!value) return std::nullopt;
    if (first && at + 1 == text.size() && text[at] == '}') {
      // The only member: its value becomes the text's buffer, trimmed in place.
      std::string name(*key);
      const std::size_t begin = static_cast<std::size_t>(value->data() - text.data());
      const std::size_t size = value->size();
      owned_text.erase(begin + size).erase(0, begin);
      object[std::move(name)] = std::move(owned_text);
      return object;
    }
    // A repeated key keeps its last value, as the general parser does.
    object[std::string(*key)] = std::string(*value);
    if (expect(text, at, ',')) continue;
    if (!expect(text, at, '}') || at != text.size()) return std::nullopt;
    return object;
  }
}

// Whether arrays and objects in `text` nest deeper than `limit`; brackets
// inside strings do not count.
bool nested_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (in_string) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

Json parse_json_payload(std::string text) {
  if (auto object = plain_string_object(text)) return std::move(*object);
  if (nested_deeper_than(text, kMaxPayloadNesting)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

}  // namespace shell
