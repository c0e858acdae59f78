/*
 * Tries the sandbox's helper programs before asking the engine to depend on them. The off switch
 * is read first, then bubblewrap is probed, then the bus proxy if a desktop bus is named; the
 * first obstacle leaves the sandbox off with one warning. Each probe starts a child process and
 * blocks until it ends or its limit passes.
 */
#include "shell/desktop/sandbox_check.h"

#include <string_view>

#include "base/child_process.h"
#include "shell/desktop/desktop_services.h"

namespace shell {

namespace {

// Whether `program --version` runs inside the namespaces a web process gets,
// within `limit`.
bool runs_in_bubblewrap(const char* bubblewrap, const char* program,
                        std::chrono::milliseconds limit) {
  // The whole file system is bound read-only, so the program and its libraries are found inside
  // under their usual paths.
  base::ChildCommand probe{bubblewrap,
                           {"--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--proc",
                            "/proc", "--dev", "/dev", "--", program, "--version"},
                           base::ProgramLookup::exact_path,
                           base::ChildStream::null_device,
                           base::ChildStream::null_device,
                           base::ChildStream::null_device};
  // No result within the limit counts as a failure, just like an unsuccessful exit.
  auto ended = base::run_and_wait_within(probe, limit);
  return ended && ended->succeeded();
}

}  // namespace

bool bubblewrap_usable(const char* bubblewrap, std::chrono::milliseconds limit) {
  // Around the one program certain to be there: bubblewrap itself.
  return runs_in_bubblewrap(bubblewrap, bubblewrap, limit);
}

bool bus_proxy_usable(const char* bubblewrap, const char* proxy, std::chrono::milliseconds limit) {
  return runs_in_bubblewrap(bubblewrap, proxy, limit);
}

bool sandbox_switched_off() {
  // The engine reads any value but "0" as off.
  const char* value = g_getenv(kSandboxSwitch);
  return value != nullptr && std::string_view(value) != "0";
}

void enable_web_process_sandbox(WebKitWebContext* context) {
  if (sandbox_switched_off()) {
    g_warning("web pages run without the engine's sandbox: %s is set", kSandboxSwitch);
    return;
  }
  const char* missing = nullptr;
  // Bubblewrap goes first because the proxy's probe runs inside it; otherwise a broken bubblewrap
  // would be reported as a broken proxy.
  if (!bubblewrap_usable()) {
    missing = kBubblewrapProgram;
  } else if (desktop_bus_named() && !bus_proxy_usable()) {
    missing = kBusProxyProgram;
  }
  if (missing == nullptr) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    return;
  }
  g_warning("web pages run without the engine's sandbox: %s cannot run here", missing);
}

}  // namespace shell
