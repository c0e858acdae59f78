// The pure rules behind spd-say's arguments: rate, language and text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "speech/language_primary.h"
#include "speech/rate_integer.h"
#include "speech/utterance_text.h"

namespace {

using namespace orvik::speech;

TEST(RateInteger, MapsTheFactorOntoSpdSayRange) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float factor;
    const char* argument;
  } cases[] = {
      {1.0f, "0"},     {2.0f, "100"},  {3.0f, "100"},   {kInf, "100"},   {1.5f, "50"},
      {0.5f, "-50"},   {0.1f, "-90"},  {0.05f, "-90"},  {0.0f, "-90"},   {-3.0f, "-90"},
      {-kInf, "-90"},  {1.125f, "13"}, {0.875f, "-13"}, {1.1f, "10"},    {0.995f, "0"},
      {1.005f, "0"},   {1.006f, "1"},  {0.9949f, "-1"}, {1.999f, "100"}, {0.104f, "-90"},
      {0.106f, "-89"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rate_argument(c.factor), c.argument) << "factor " << c.factor;
  }
}

// NaN compares false with both ends of a range, so a clamp alone does not catch it and it needs a
// rule of its own.
TEST(RateInteger, NaNSpeaksAtTheNormalRate) {
  EXPECT_EQ(rate_argument(std::numeric_limits<float>::quiet_NaN()), "0");
}

// Both "-" and "_" separate, whichever comes first; a blank does not, so "fa IR" stays whole. Case
// is kept, and a leading separator leaves an empty primary.
TEST(LanguagePrimary, TakesTheTextBeforeTheFirstSeparator) {
  struct Case {
    const char* tag;
    const char* primary;
  } cases[] = {
      {"fa-IR", "fa"},   {"en_US", "en"},      {"de", "de"},         {"", ""},
      {"-x", ""},        {"_x", ""},           {"zh-Hant-TW", "zh"}, {"EN-us", "EN"},
      {"pt_BR-x", "pt"}, {"sr-Latn_RS", "sr"}, {"fa IR", "fa IR"},
  };
  for (const Case& c : cases) EXPECT_EQ(language_primary(c.tag), c.primary) << c.tag;
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The astral cases tell the units apart: 400 of them are 1600 bytes and 800 UTF-16 units, yet
// nothing is cut. A NUL counts as a character like any other, which is why those strings are built
// with an explicit length.
TEST(UtteranceText, CutsAtFourHundredScalarValues) {
  const std::string astral = "\U0001F600";  // 4 bytes, 2 UTF-16 units, 1 scalar value
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"short", "short"},
      {repeat("a", 400), repeat("a", 400)},
      {repeat("a", 401), repeat("a", 400)},
      {repeat(astral, 400), repeat(astral, 400)},
      {repeat(astral, 401), repeat(astral, 400)},
      {repeat("\u0633", 399) + "\u0644\u0627", repeat("\u0633", 399) + "\u0644"},
      {repeat("a", 399) + std::string("\0b", 2), repeat("a", 399) + std::string("\0", 1)},
      // An invalid sequence counts once and stays as it is.
      {repeat("a", 399) + "\xff" + "b", repeat("a", 399) + "\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cut_to_characters(c.text, kMaxUtteranceCharacters), c.expected)
        << "length " << c.text.size();
  }
}

// Empty text is blank, but a NUL or an invalid byte among blanks is content. Zero width characters
// look empty on screen and still do not count as white space.
TEST(UtteranceText, BlankMeansOnlyUnicodeWhiteSpace) {
  struct Case {
    std::string text;
    bool blank;
  } cases[] = {
      {"", true},
      {" \t\n\r\v\f", true},
      {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\u0085", true},
      {"  a  ", false},
      {"\u200b", false},  // zero width space lacks White_Space
      {"\ufeff", false},
      {"\u180e", false},  // no longer White_Space since Unicode 6.3
      {std::string(" \0 ", 3), false},
      {" \xff ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_blank(c.text), c.blank) << c.text;
}

}  // namespace
