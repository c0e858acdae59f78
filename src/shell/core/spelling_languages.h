#pragma once
// Which languages text fields are spell-checked in.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The user's languages, as the locale names them in order of preference
// ("fa_IR.UTF-8", "fa_IR", "fa", "C"), as dictionary names ("fa_IR", "fa"),
// followed by `also`, each once. The engine then checks in those of them
// whose dictionary is installed.
std::vector<std::string> spelling_languages(std::span<const std::string_view> locale_names,
                                            std::span<const std::string> also);

}  // namespace shell
