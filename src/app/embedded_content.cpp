#include "app/embedded_content.h"

namespace orvik::app {

std::optional<std::string> embedded_content(std::string_view path_key) {
  return shell::find_embedded_asset(embedded_assets(), path_key);
}

}  // namespace orvik::app
