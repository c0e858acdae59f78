/*
 * Merges the locale's languages and the extra ones into one list without repeats, the locale's
 * first. A name that reduces to nothing is dropped on the way in.
 */
#include "shell/core/spelling_languages.h"

#include <algorithm>

namespace shell {
namespace {

// "fa_IR.UTF-8@latin" → "fa_IR"; the locales that name no language → "".
std::string dictionary_name(std::string_view locale) {
  // Without a '.' or '@' the search gives npos, and substr keeps the whole name.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  return std::string(locale);
}

void add_once(std::vector<std::string>& languages, std::string language) {
  if (language.empty()) return;
  if (std::find(languages.begin(), languages.end(), language) != languages.end()) return;
  languages.push_back(std::move(language));
}

}  // namespace

std::vector<std::string> spelling_languages(std::span<const std::string_view> locale_names,
                                            std::span<const std::string> also) {
  std::vector<std::string> languages;
  for (std::string_view locale : locale_names) add_once(languages, dictionary_name(locale));
  // These skip dictionary_name, so "fa_IR.UTF-8" here would stand beside "fa_IR".
  for (const std::string& language : also) add_once(languages, language);
  return languages;
}

}  // namespace shell
