#include "speech/utterance_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace orvik::speech {
namespace {

// Calls visit(code_point, end_offset) for each character; a negative code
// point stands for an invalid sequence. Stops when visit answers false.
template <typename Visit>
void for_each_character(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 code_point;
    U8_NEXT(bytes, offset, length, code_point);
    if (!visit(code_point, static_cast<std::size_t>(offset))) return;
  }
}

}  // namespace

std::string_view cut_to_characters(std::string_view text, std::size_t max_characters) {
  std::size_t taken = 0;
  std::size_t end = 0;
  for_each_character(text, [&](UChar32, std::size_t next) {
    if (taken == max_characters) return false;
    ++taken;
    end = next;
    return true;
  });
  return text.substr(0, end);
}

bool is_blank(std::string_view text) {
  bool blank = true;
  for_each_character(text, [&](UChar32 code_point, std::size_t) {
    blank = code_point >= 0 && u_isUWhiteSpace(code_point);
    return blank;
  });
  return blank;
}

}  // namespace orvik::speech
