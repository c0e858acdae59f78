// The shell's texts through the compiled catalogues of the build tree, as the
// program finds them in its own locale folder.

#include "shell/support/translation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

class Translation : public testing::Test {
 protected:
  void SetUp() override { unsetenv("LANGUAGE"); }  // it would outrank LC_MESSAGES
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(Translation, FollowsTheLocaleOnceBound) {
  // Before binding, every text is its English self.
  const char* msgid = "default:LTR";
  ASSERT_NE(std::setlocale(LC_ALL, "fa_IR.UTF-8"), nullptr)
      << "the fa_IR.UTF-8 locale is not generated (scripts/setup.sh generates it)";
  EXPECT_EQ(shell::tr(msgid), msgid);

  shell::bind_translations(ORVIK_TEXT_DOMAIN, ORVIK_LOCALE_BUILD_DIR);
  EXPECT_STREQ(shell::tr(msgid), "default:RTL");
  EXPECT_STREQ(shell::tr("Open"), "\u0628\u0627\u0632 \u06a9\u0631\u062f\u0646");  // UTF-8
  const char* unknown = "A text that no catalogue holds";
  EXPECT_EQ(shell::tr(unknown), unknown);

  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(shell::tr(msgid), msgid);
}

}  // namespace
