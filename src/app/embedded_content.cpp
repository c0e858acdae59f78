#include "app/embedded_content.h"

#include "shell/support/embedded_asset.h"

extern "C" {
#include "orvik_app_files.h"
}

namespace orvik::app {

std::optional<std::string> embedded_content(std::string_view path_key) {
  return shell::read_embedded_file(orvik_app_files_get_resource(), "/orvik/app/content", path_key);
}

}  // namespace orvik::app
