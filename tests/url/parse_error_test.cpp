/*
 * Checks how url::parse reports failures and what it keeps on success. A table pairs inputs with
 * the name error_name gives for their error, and separate tests cover a base with an opaque path
 * and the uniqueness of the names. The last two tests look at successful parses: the parts of an
 * ordinary address and the repair of invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "url/url.h"

namespace {

struct FailureCase {
  const char* input;
  const char* name;
};

class ParseFailureTest : public testing::TestWithParam<FailureCase> {};

// The start-up report shows these names after "invalid ORVIK_PANEL_URL: ".
TEST_P(ParseFailureTest, NamesTheFailure) {
  const FailureCase& c = GetParam();
  const auto result = url::parse(c.input);
  // The message calls href() on the result, which is fine because it is evaluated only when the
  // assertion fails, that is, when there is a parsed URL.
  ASSERT_FALSE(result) << c.input << " parsed as " << result->href();
  EXPECT_EQ(url::error_name(result.error()), c.name) << c.input;
}

// Several inputs sit just past a limit: 65536 is one above the highest port, 256 one above the
// highest IPv4 part, and the 9 in "09" is no octal digit although the leading zero asks for octal.
// "sc" is not a special scheme, so its space is reported against the host, not the domain.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFailureTest,
    testing::Values(FailureCase{"http", "relative URL without a base"},
                    FailureCase{"", "relative URL without a base"},
                    FailureCase{"https:", "empty host"},
                    FailureCase{"https://user@/", "empty host"},
                    FailureCase{"http://host:80a/", "invalid port"},
                    FailureCase{"http://host:65536/", "port out of range"},
                    FailureCase{"http://exa mple.test/", "invalid domain character"},
                    FailureCase{"http://\xE2\x80\x8D.test/", "invalid domain"},
                    FailureCase{"http://1.2.3.4.5/", "IPv4 too many parts"},
                    FailureCase{"http://1.2.3.09/", "IPv4 non-numeric part"},
                    FailureCase{"http://256.0.0.1/", "IPv4 out-of-range part"},
                    FailureCase{"http://[::1/", "IPv6 unclosed"},
                    FailureCase{"http://[1:2:3]/", "IPv6 too few pieces"},
                    FailureCase{"http://[1::2::3]/", "IPv6 multiple compression"},
                    FailureCase{"sc://a b/", "invalid host character"}));

// A mailto URL has an opaque path, against which a relative path cannot be resolved, so the parse
// fails even though a base is given.
TEST(ParseFailureTest, OpaqueBaseNeedsAScheme) {
  const auto base = url::parse("mailto:someone@example.test");
  ASSERT_TRUE(base);
  const auto result = url::parse("page.html", &*base);
  ASSERT_FALSE(result);
  EXPECT_EQ(url::error_name(result.error()), "missing scheme");
}

TEST(ParseFailureTest, EveryKindHasItsOwnName) {
  std::set<std::string> names;
  // The loop covers the values from 0 to kInvalidForContext, so that has to remain the last
  // enumerator, without gaps before it; one added after it would go untested.
  const int last = static_cast<int>(url::ParseError::kInvalidForContext);
  for (int kind = 0; kind <= last; ++kind) {
    const std::string name(url::error_name(static_cast<url::ParseError>(kind)));
    EXPECT_NE(name, "unknown URL error");
    // insert() answers false in second when the name is already in the set, which exposes two
    // kinds sharing a name.
    EXPECT_TRUE(names.insert(name).second) << "name used twice: " << name;
  }
}

TEST(ParseTest, DefaultPanelAddressKeepsItsParts) {
  const auto result = url::parse("https://panel.orvik.test/app/pexa-web?standalone=1");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->href(), "https://panel.orvik.test/app/pexa-web?standalone=1");
  EXPECT_EQ(result->origin(), "https://panel.orvik.test");
  EXPECT_EQ(result->pathname(), "/app/pexa-web");
  EXPECT_EQ(result->search(), "?standalone=1");
  EXPECT_EQ(result->port(), "");
}

TEST(ParseTest, InvalidUtf8IsRepairedNotPassedThrough) {
  const auto result = url::parse("http://host/\xFF\xC3");
  ASSERT_TRUE(result);
  // Both bytes are ill-formed, 0xFF by itself and 0xC3 for want of a continuation byte. Each
  // becomes U+FFFD, whose UTF-8 form is percent-encoded as %EF%BF%BD.
  EXPECT_EQ(result->pathname(), "/%EF%BF%BD%EF%BF%BD");
  // Parsing the serialized URL again must change nothing, so the escapes are not encoded a second
  // time.
  const auto again = url::parse(result->href());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->href(), result->href());
}

}  // namespace
