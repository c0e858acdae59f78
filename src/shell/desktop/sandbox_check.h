#pragma once
// The web engine's sandbox for page content: on wherever this machine can
// provide it.
//
// With the sandbox on, every web process runs inside bubblewrap: its own
// mount, process, IPC and network namespaces, a read-only view of the
// system, no access to the user's files beyond what the engine binds in,
// and a seccomp filter. A page that exploits a flaw in the engine then
// holds only that confined process, not the user's account. The engine
// aborts the whole program when bubblewrap fails to start a web process or
// its bus proxy, so the shell tries both first and only then asks for the
// sandbox.

#include <webkit2/webkit2.h>

#include <chrono>

namespace shell {

// The bubblewrap that WebKitGTK runs; its path is fixed when WebKitGTK is
// built, it is not looked up through PATH.
inline constexpr const char* kBubblewrapProgram = "/usr/bin/bwrap";

// How long start-up waits for the probe; it takes milliseconds where
// bubblewrap works, and one that hangs must not hold up the window.
inline constexpr std::chrono::milliseconds kBubblewrapProbeLimit{5000};

// Whether `bubblewrap` can set up fresh namespaces and run a program inside
// them. Starts it once and waits for it, at most `limit`.
bool bubblewrap_usable(const char* bubblewrap = kBubblewrapProgram,
                       std::chrono::milliseconds limit = kBubblewrapProbeLimit);

// The D-Bus proxy that WebKitGTK starts inside bubblewrap whenever a session
// or accessibility bus is named, so that sandboxed pages reach only what the
// engine allows on them; also a path fixed when WebKitGTK is built.
inline constexpr const char* kBusProxyProgram = "/usr/bin/xdg-dbus-proxy";

// Whether `proxy` can run inside fresh namespaces made by `bubblewrap`.
bool bus_proxy_usable(const char* bubblewrap = kBubblewrapProgram,
                      const char* proxy = kBusProxyProgram,
                      std::chrono::milliseconds limit = kBubblewrapProbeLimit);

// The engine's own switch for developers: set to anything but "0", it runs
// every web process outside the sandbox, whatever the shell asks for.
inline constexpr const char* kSandboxSwitch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";
bool sandbox_switched_off();

// Turns the web process sandbox on for `context` when bubblewrap works and,
// where a desktop bus is named, the engine's bus proxy can start in it;
// otherwise, and where the switch above is set, leaves it off and says so in
// one warning. Before the context has started any web process.
void enable_web_process_sandbox(WebKitWebContext* context);

}  // namespace shell
