#include "shell/core/spelling_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace shell {
namespace {

TEST(SpellingLanguages, TheLocalesLanguagesComeFirstThenTheProductsEachOnce) {
  const std::vector<std::string> product = {"fa_IR", "en_US"};
  struct Case {
    std::vector<std::string_view> locale_names;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // As GLib lists a Persian locale: with and without codeset and country.
      {{"fa_IR.UTF-8", "fa_IR", "fa.UTF-8", "fa", "C"}, {"fa_IR", "fa", "en_US"}},
      {{"de_DE.UTF-8@euro", "de_DE", "de", "C"}, {"de_DE", "de", "fa_IR", "en_US"}},
      // No language of the user's own: the product's alone.
      {{"C.UTF-8", "C"}, {"fa_IR", "en_US"}},
      {{"POSIX"}, {"fa_IR", "en_US"}},
      {{}, {"fa_IR", "en_US"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spelling_languages(c.locale_names, product), c.expected) << c.locale_names.size();
  }
  EXPECT_TRUE(spelling_languages(std::vector<std::string_view>{"C"}, {}).empty());
}

}  // namespace
}  // namespace shell
