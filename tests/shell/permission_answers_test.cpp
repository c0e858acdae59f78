// The remembered answers to permission requests and their file's text.

#include "shell/core/permission_answers.h"

#include <gtest/gtest.h>

namespace {

using shell::PermissionAnswer;
using shell::PermissionAnswers;

// The first origin remembered is not the first in alphabetical order, and a.orvik.test is denied
// before it is allowed, so the round trip also covers sorting and the replacing of an answer.
TEST(PermissionAnswers, RoundTripThroughTheirText) {
  PermissionAnswers answers;
  answers.remember("notifications", "https://panel.orvik.test", PermissionAnswer::kAllow);
  answers.remember("notifications", "https://a.orvik.test", PermissionAnswer::kDeny);
  answers.remember("notifications", "shell://localhost", PermissionAnswer::kAllow);
  answers.remember("notifications", "https://a.orvik.test", PermissionAnswer::kAllow);  // changed

  // Everything `read` knows comes from the text, so each lookup below tests serialize() and
  // parse() together.
  const PermissionAnswers read = PermissionAnswers::parse(answers.serialize());
  EXPECT_EQ(read.find("notifications", "https://a.orvik.test"), PermissionAnswer::kAllow);
  EXPECT_EQ(read.find("notifications", "https://panel.orvik.test"), PermissionAnswer::kAllow);
  // No answer is nullopt, distinct from kDeny, and an origin allowed for notifications has none
  // for geolocation.
  EXPECT_EQ(read.find("notifications", "https://other.test"), std::nullopt);
  EXPECT_EQ(read.find("geolocation", "https://panel.orvik.test"), std::nullopt);
  EXPECT_EQ(read.origins("notifications", PermissionAnswer::kAllow),
            (std::vector<std::string>{"https://a.orvik.test", "https://panel.orvik.test",
                                      "shell://localhost"}));
  EXPECT_TRUE(read.origins("notifications", PermissionAnswer::kDeny).empty());
  EXPECT_EQ(read.serialize(), answers.serialize());
}

TEST(PermissionAnswers, SkipDamagedLinesAndKeepTheLaterAnswer) {
  // A line counts when it holds a permission, a known answer and an origin, and nothing more. A
  // damaged line is dropped alone: the deny for a.test comes after five of them and still
  // overrides the first line.
  const PermissionAnswers read = PermissionAnswers::parse(
      "notifications allow https://a.test\n"
      "garbage\n"
      "notifications maybe https://b.test\n"
      "notifications allow\n"
      "notifications allow https://c.test extra\n"
      " allow https://d.test\n"
      "notifications deny https://a.test\n"
      "notifications allow https://e.test");  // no final newline
  EXPECT_EQ(read.find("notifications", "https://a.test"), PermissionAnswer::kDeny);
  EXPECT_EQ(read.find("notifications", "https://e.test"), PermissionAnswer::kAllow);
  for (const char* origin : {"https://b.test", "https://c.test", "https://d.test"}) {
    EXPECT_EQ(read.find("notifications", origin), std::nullopt) << origin;
  }

  PermissionAnswers answers;
  // Written out as it stands, this origin would read back as two answers and allow y.test, which
  // nobody was asked about.
  answers.remember("notifications", "https://x.test\nnotifications allow https://y.test",
                   PermissionAnswer::kAllow);  // would forge a second line
  EXPECT_EQ(answers.serialize(), "");
}

}  // namespace
