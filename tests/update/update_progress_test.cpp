/*
 * Checks the arithmetic and text behind a progress event, and the repair of text that is not valid
 * UTF-8. The functions under test take plain values, so tables of inputs and expected results are
 * enough.
 */
#include "update/update_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/utf8.h"

namespace orvik::update {
namespace {

TEST(UpdateProgressTest, PercentRoundsHalvesUpAndIsCapped) {
  struct Case {
    std::uint64_t received;
    std::uint64_t total;
    std::int32_t percent;
  };
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // 5 of 1000 is 0.5 percent and rounds up to 1; 995 of 1000 already shows 100. The largest
  // received value would overflow if it were simply multiplied by 100.
  for (const Case& c : {Case{4, 1000, 0}, Case{5, 1000, 1}, Case{14, 1000, 1}, Case{15, 1000, 2},
                        Case{994, 1000, 99}, Case{995, 1000, 100}, Case{1000, 1000, 100},
                        Case{1001, 1000, 100}, Case{kMax, 1, 100}, Case{1, 3, 33}, Case{2, 3, 67},
                        Case{0, 1000, 0}, Case{0, 0, -1}, Case{500, 0, -1}}) {
    EXPECT_EQ(progress_percent(c.received, c.total), c.percent) << c.received << " of " << c.total;
  }
}

TEST(UpdateProgressTest, PayloadIsCompactInFixedOrder) {
  EXPECT_EQ(to_json(make_progress(5, 1000)), R"({"received":5,"total":1000,"percent":1})");
  // The largest 64-bit count must keep all its digits, which a double or a signed number would
  // lose.
  EXPECT_EQ(to_json(make_progress(18446744073709551615u, 0)),
            R"({"received":18446744073709551615,"total":0,"percent":-1})");
}

TEST(LossyUtf8Test, ReplacesEachIllFormedSubpart) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::string r = "\xEF\xBF\xBD";
  const auto times = [&r](int n) {
    std::string repeated;
    for (int i = 0; i < n; ++i) repeated += r;
    return repeated;
  };
  // One mark replaces the longest valid start of a sequence: E2 82 gives one, but ED cannot be
  // followed by A0, so those three bytes give three. The literal after FF is split because b would
  // be read as another hex digit.
  for (const Case& c : {
           Case{"/tmp/a.deb", "/tmp/a.deb"},
           Case{"/t\xC3\xA9/\xF0\x9F\x98\x80", "/t\xC3\xA9/\xF0\x9F\x98\x80"},
           Case{"a\xFF"
                "b",
                "a" + r + "b"},
           Case{"\xC0\xAF", times(2)},          // overlong
           Case{"\xED\xA0\x80", times(3)},      // surrogate
           Case{"\xE2\x82", r},                 // cut short at the end
           Case{"\xE2\x82x", r + "x"},          // cut short inside
           Case{"\xF4\x90\x80\x80", times(4)},  // above U+10FFFF
           Case{"\xF0\x9F\x98", r},
       }) {
    EXPECT_EQ(base::repair_utf8(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace orvik::update
