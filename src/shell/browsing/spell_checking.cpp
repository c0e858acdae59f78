#include "shell/browsing/spell_checking.h"

#include <string_view>

#include "shell/core/spelling_languages.h"

namespace shell {

void check_spelling(WebKitWebContext* context, const std::vector<std::string>& also) {
  std::vector<std::string_view> locale_names;
  for (const char* const* name = g_get_language_names(); *name != nullptr; ++name) {
    locale_names.emplace_back(*name);
  }
  const std::vector<std::string> languages = spelling_languages(locale_names, also);
  if (languages.empty()) return;
  std::vector<const char*> list;
  list.reserve(languages.size() + 1);
  for (const std::string& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  // The engine keeps those whose dictionary is installed, and checks nothing
  // when none is.
  webkit_web_context_set_spell_checking_languages(context, list.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace shell
