#include "shell/core/glob.h"

#include <gtest/gtest.h>

namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class GlobTest : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobTest, MatchesWholeText) {
  const GlobCase& c = GetParam();
  EXPECT_EQ(shell::glob_match(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobTest,
    testing::Values(
        // Plain labels match only themselves, never a prefix or an extension.
        GlobCase{"main", "main", true}, GlobCase{"main", "main2", false},
        GlobCase{"main", "mai", false}, GlobCase{"main", "Main", false}, GlobCase{"", "", true},
        GlobCase{"", "a", false},
        // '*' spans any run, including none, and back-tracks.
        GlobCase{"*", "", true}, GlobCase{"*", "anything", true}, GlobCase{"pan*", "panel", true},
        GlobCase{"*el", "panel", true}, GlobCase{"p*n*l", "panel", true},
        GlobCase{"a*b*c", "aXbYbZc", true}, GlobCase{"a*b*c", "aXbYbZ", false},
        GlobCase{"**", "x", true},
        // '?' takes exactly one character.
        GlobCase{"?", "", false}, GlobCase{"m?in", "main", true}, GlobCase{"m?in", "mn", false},
        // Classes, ranges and both negation marks.
        GlobCase{"win[0-9]", "win7", true}, GlobCase{"win[0-9]", "winx", false},
        GlobCase{"win[!0-9]", "winx", true}, GlobCase{"win[^0-9]", "win7", false},
        GlobCase{"[abc]x", "bx", true}, GlobCase{"[]]", "]", true}, GlobCase{"[a-]", "-", true},
        GlobCase{"[*]", "*", true}, GlobCase{"[*]", "a", false},
        // An unclosed '[' is an ordinary character.
        GlobCase{"[ab", "[ab", true}, GlobCase{"[ab", "a", false}));

TEST(GlobTest, ManyStarsStayFast) {
  // A back-tracking matcher without care would take exponential time here.
  const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
  const std::string text(5000, 'a');
  EXPECT_FALSE(shell::glob_match(pattern, text));
}

}  // namespace
