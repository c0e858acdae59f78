#include "speech/language_primary.h"

namespace orvik::speech {

std::string_view language_primary(std::string_view language_tag) {
  return language_tag.substr(0, language_tag.find_first_of("-_"));
}

}  // namespace orvik::speech
