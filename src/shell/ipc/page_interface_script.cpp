#include "shell/ipc/page_interface_script.h"

#include "shell/support/resource_bundle.h"

extern "C" {
#include "shell_scripts.h"
}

namespace shell {

std::string_view page_interface_source() {
  static const std::string_view script =
      resource_bytes(shell_scripts_get_resource(), "/shell/scripts/page_interface.js");
  return script;
}

}  // namespace shell
