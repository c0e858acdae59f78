#pragma once
// The text rules of one utterance, counted in Unicode scalar values.

#include <cstddef>
#include <string_view>

namespace orvik::speech {

inline constexpr std::size_t kMaxUtteranceCharacters = 400;

// The first max_characters characters of a UTF-8 text (the maximal part of
// an invalid sequence counts as one character, as its U+FFFD would).
std::string_view cut_to_characters(std::string_view text, std::size_t max_characters);

// True when the text holds nothing but characters with the Unicode
// White_Space property.
bool is_blank(std::string_view text);

}  // namespace orvik::speech
