#include "app/default_icon.h"

#include "shell/support/resource_bundle.h"

extern "C" {
#include "orvik_app_files.h"
}

namespace orvik::app {

std::string_view default_icon() {
  static const std::string_view image =
      shell::resource_bytes(orvik_app_files_get_resource(), "/orvik/app/default_icon.png");
  return image;
}

}  // namespace orvik::app
