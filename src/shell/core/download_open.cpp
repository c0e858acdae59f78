#include "shell/core/download_open.h"

namespace shell {

bool offers_open(std::span<const std::string> content_types, bool executable,
                 const ContentTypeIsA& is_a) {
  // A file the desktop cannot tell the type of is not opened on a guess.
  if (executable || content_types.empty()) return false;
  for (const std::string& type : content_types) {
    for (std::string_view runnable : kRunnableContentTypes) {
      if (is_a(type, runnable)) return false;
    }
  }
  return true;
}

}  // namespace shell
