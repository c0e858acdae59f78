/*
 * Builds the page interface script once, from the bundled resource, and hands out views of that
 * one copy, which lasts until the program exits.
 */
#include "shell/ipc/page_interface_script.h"

#include <glib.h>

#include <string>

#include "shell/core/ipc_request_target.h"
#include "shell/core/scheme_address.h"
#include "shell/support/resource_bundle.h"

extern "C" {
#include "shell_scripts.h"
}

namespace shell {

std::string_view page_interface_source() {
  static const std::string script = [] {
    std::string text(
        resource_bytes(shell_scripts_get_resource(), "/shell/scripts/page_interface.js"));
    constexpr std::string_view kEndpoint = "@IPC_ENDPOINT@";
    const std::size_t at = text.find(kEndpoint);
    // g_error ends the program, so replace below never sees npos.
    if (at == std::string::npos) g_error("the page interface script names no endpoint");
    text.replace(at, kEndpoint.size(), scheme_root(kIpcScheme) + "/");
    return text;
  }();
  return script;
}

}  // namespace shell
