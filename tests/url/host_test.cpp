#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "url/url.h"

namespace {

struct HostCase {
  const char* input;
  const char* host;
};

// Names the case by its expected host, which is ASCII.
void PrintTo(const HostCase& c, std::ostream* out) { *out << c.host; }

class CurrentUts46MappingTest : public testing::TestWithParam<HostCase> {};

// ICU 72 carries the Unicode 15.0 mapping table; hosts follow the current one.
TEST_P(CurrentUts46MappingTest, HostUsesTheCurrentMapping) {
  const HostCase& c = GetParam();
  const auto result = url::parse(std::string("https://") + c.input + "/x");
  ASSERT_TRUE(result) << c.input << ": " << url::error_name(result.error());
  EXPECT_EQ(result->host(), c.host) << c.input;
}

// Narrow literals are UTF-8 (GCC's and Clang's execution character set).
INSTANTIATE_TEST_SUITE_P(
    ChangedCodePoints, CurrentUts46MappingTest,
    testing::Values(HostCase{"\u1E9E.com", "xn--zca.com"},  // was mapped to "ss", now to U+00DF
                    HostCase{"\u1E9Ea.\u1E9E", "xn--a-pfa.xn--zca"},
                    HostCase{"\u04C0.com", "xn--s5a.com"},           // was disallowed, now mapped
                    HostCase{"\u10BA.\u03C3", "xn--ilj.xn--4xa"},    // Georgian capital, likewise
                    HostCase{"look\u180Eout.net", "lookout.net"}));  // was disallowed, now ignored

}  // namespace
