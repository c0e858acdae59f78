#include "url/url_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlPatternTest, RegularExpressionGroupsAreRefusedAsUnsupported) {
  for (const char* text : {"https://example.test/(\\d+)", "https://example.test/([^/]+?)",
                           "https://example.test/:id(\\d+)", "(https|http)://example.test"}) {
    const auto pattern = url::UrlPattern::compile(text, std::nullopt);
    ASSERT_FALSE(pattern) << text;
    EXPECT_EQ(pattern.error().kind, url::UrlPatternError::Kind::kUnsupported) << text;
    EXPECT_NE(pattern.error().message.find("regular-expression"), std::string::npos);
  }
}

TEST(UrlPatternTest, WildcardEquivalentRegexpsAreAccepted) {
  // Only the exact texts of the two wildcards count as wildcards.
  const auto pattern =
      url::UrlPattern::compile("https://example.test/([^\\/]+?)/(.*)", std::nullopt);
  ASSERT_TRUE(pattern) << pattern.error().message;
  EXPECT_TRUE(pattern->test("https://example.test/a/b/c"));
  EXPECT_FALSE(pattern->test("https://example.test//b"));
}

TEST(UrlPatternTest, InvalidPatternsAreRefusedAsInvalid) {
  for (const char* text : {"https://example.test/:", "https://example.test/{a",
                           "https://exa mple.test", "https://example.test/:a/:a"}) {
    const auto pattern = url::UrlPattern::compile(text, std::nullopt);
    ASSERT_FALSE(pattern) << text;
    EXPECT_EQ(pattern.error().kind, url::UrlPatternError::Kind::kInvalid) << text;
  }
}

TEST(UrlPatternTest, NestedModifiersStayPolynomial) {
  // Regular-expression back-tracking over these groups is exponential without
  // remembering failed positions.
  const auto pattern = url::UrlPattern::compile([] {
    url::UrlPatternInit init;
    init.pathname = "{/:a}*{/:b}*{/:c}*/end";
    return init;
  }());
  ASSERT_TRUE(pattern) << pattern.error().message;
  std::string path;
  for (int i = 0; i < 400; ++i) path += "/x";
  url::UrlPatternInit input;
  input.pathname = path;
  EXPECT_FALSE(pattern->test(input));
  input.pathname = path + "/end";
  EXPECT_TRUE(pattern->test(input));
}

// A constructor string that names no port and no path leaves the port empty
// (the scheme's default only) and the pathname unset, for the caller to widen.
TEST(UrlPatternTest, ConstructorStringGivesEmptyPortAndNoPath) {
  const auto init = url::parse_constructor_string("https://*.orvik.test");
  ASSERT_TRUE(init);
  EXPECT_EQ(init->protocol, "https");
  EXPECT_EQ(init->hostname, "*.orvik.test");
  EXPECT_EQ(init->port, "");
  EXPECT_FALSE(init->pathname);
}

}  // namespace
