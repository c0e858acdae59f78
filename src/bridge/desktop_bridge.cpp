/*
 * Looks the script up among the compiled-in resources on the first call and returns that same view
 * ever after.
 */
#include "bridge/desktop_bridge.h"

#include "shell/support/resource_bundle.h"

extern "C" {
#include "orvik_bridge_scripts.h"
}

namespace orvik::bridge {

std::string_view desktop_bridge_script() {
  static const std::string_view script =
      shell::resource_bytes(orvik_bridge_scripts_get_resource(), "/orvik/bridge/desktop_bridge.js");
  return script;
}

}  // namespace orvik::bridge
