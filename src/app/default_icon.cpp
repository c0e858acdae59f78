#include "app/default_icon.h"

#include "shell/support/resource_bundle.h"

extern "C" {
#include "orvik_app_files.h"
}

namespace orvik::app {

shell::IconPixels default_icon() {
  static const std::string_view pixels =
      shell::resource_bytes(orvik_app_files_get_resource(), "/orvik/app/default_icon.rgba");
  return {.width = kDefaultIconSide, .height = kDefaultIconSide, .rgba = pixels};
}

}  // namespace orvik::app
