#include "shell/desktop/desktop_services.h"

#include <errno.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "shell/core/bus_address.h"
#include "shell/desktop/bus_probe.h"

namespace shell {
namespace {

constexpr const char* kRuntimeDir = "XDG_RUNTIME_DIR";
constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kAccessibilityBus = "AT_SPI_BUS_ADDRESS";

std::string join(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

struct RuntimeDirFault {
  std::string reason;
  // Others could stand in for the sockets made there: nothing keeps it.
  bool others_control = false;
};

std::optional<RuntimeDirFault> runtime_dir_fault(const std::string& dir) {
  if (!g_path_is_absolute(dir.c_str())) return RuntimeDirFault{"not an absolute path"};
  struct stat status {};
  if (::stat(dir.c_str(), &status) != 0) return RuntimeDirFault{g_strerror(errno)};
  if (!S_ISDIR(status.st_mode)) return RuntimeDirFault{"not a directory"};
  if (status.st_uid != ::geteuid()) {
    return RuntimeDirFault{"owned by another user (uid " + std::to_string(status.st_uid) + ")",
                           true};
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return RuntimeDirFault{"writable by others", true};
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return RuntimeDirFault{std::string("not writable: ") + g_strerror(errno)};
  }
  return std::nullopt;
}

// A Wayland client finds its display socket in the runtime directory; without
// the variable the toolkit could not reach the display at all.
bool wayland_display_in(const std::string& dir) {
  const char* display = g_getenv("WAYLAND_DISPLAY");
  std::string name = display != nullptr && *display != '\0' ? display : "wayland-0";
  if (g_path_is_absolute(name.c_str())) return false;
  g_autofree char* socket = g_build_filename(dir.c_str(), name.c_str(), nullptr);
  return g_file_test(socket, G_FILE_TEST_EXISTS);
}

// Leaves out a runtime directory where the engine cannot make the sockets
// of its proxy, or where others could replace them; the user's cache
// directory then stands in for it.
void check_runtime_dir(std::vector<std::string>& changes) {
  const char* value = g_getenv(kRuntimeDir);
  if (value == nullptr) return;
  std::string dir = value;
  auto fault = runtime_dir_fault(dir);
  if (!fault) return;
  if (!fault->others_control && wayland_display_in(dir)) {
    changes.push_back(std::string("kept ") + kRuntimeDir + "=" + dir + " (" + fault->reason +
                      ") for the Wayland display in it");
    return;
  }
  g_unsetenv(kRuntimeDir);
  changes.push_back(std::string("left out ") + kRuntimeDir + "=" + dir + " (" + fault->reason +
                    ")");
}

// Clients connect to the first entry that works; the engine reads a whole
// list as one socket path, so only that entry stays.
void check_bus_variable(const char* variable, std::chrono::milliseconds timeout,
                        std::vector<std::string>& changes) {
  const char* value = g_getenv(variable);
  if (value == nullptr) return;
  std::string address = value;
  auto entries = parse_bus_address(address);
  if (!entries) {
    g_unsetenv(variable);
    changes.push_back(std::string("left out ") + variable + "=" + address + " (" + entries.error() +
                      ")");
    return;
  }
  std::vector<std::string> failures;
  for (const auto& entry : *entries) {
    BusProbe probe = probe_bus_entry(entry, timeout);
    if (probe.outcome == BusProbeOutcome::fails || probe.outcome == BusProbeOutcome::silent) {
      failures.push_back(probe.reason);
      continue;
    }
    if (entries->size() > 1) {
      g_setenv(variable, entry.text.c_str(), TRUE);
      std::string change =
          std::string("narrowed ") + variable + "=" + address + " to " + entry.text;
      if (!failures.empty()) change += " (" + join(failures, "; ") + ")";
      changes.push_back(std::move(change));
    }
    return;
  }
  g_unsetenv(variable);
  changes.push_back(std::string("left out ") + variable + "=" + address + " (" +
                    join(failures, "; ") + ")");
}

// Without an address, clients take the socket "bus" in the runtime
// directory when it exists. One that refuses fails them at once; one that
// never answers holds them, and only the runtime directory names it.
void check_default_session_bus(std::chrono::milliseconds timeout,
                               std::vector<std::string>& changes) {
  const char* value = g_getenv(kRuntimeDir);
  if (g_getenv(kSessionBus) != nullptr || value == nullptr) return;
  std::string dir = value;
  g_autofree char* socket = g_build_filename(dir.c_str(), "bus", nullptr);
  if (!g_file_test(socket, G_FILE_TEST_EXISTS)) return;
  BusAddressEntry entry{std::string("unix:path=") + socket, "unix", {{"path", socket}}};
  BusProbe probe = probe_bus_entry(entry, timeout);
  if (probe.outcome != BusProbeOutcome::silent) return;
  if (wayland_display_in(dir)) {
    changes.push_back(std::string("kept ") + kRuntimeDir + "=" + dir + " (" + probe.reason +
                      ") for the Wayland display in it");
    return;
  }
  g_unsetenv(kRuntimeDir);
  changes.push_back(std::string("left out ") + kRuntimeDir + "=" + dir + " (" + probe.reason + ")");
}

}  // namespace

std::vector<std::string> leave_out_unusable_desktop_services(std::chrono::milliseconds timeout) {
  std::vector<std::string> changes;
  check_runtime_dir(changes);  // first: it holds the default session bus
  check_bus_variable(kSessionBus, timeout, changes);
  check_default_session_bus(timeout, changes);
  check_bus_variable(kAccessibilityBus, timeout, changes);
  return changes;
}

bool desktop_bus_named() {
  if (g_getenv(kSessionBus) != nullptr || g_getenv(kAccessibilityBus) != nullptr) return true;
  const char* dir = g_getenv(kRuntimeDir);
  if (dir == nullptr) return false;
  g_autofree char* socket = g_build_filename(dir, "bus", nullptr);
  return g_file_test(socket, G_FILE_TEST_EXISTS);
}

void check_desktop_services() {
  std::vector<std::string> changes = leave_out_unusable_desktop_services();
  if (changes.empty()) return;
  std::string text = join(changes, "; ");
  g_warning("desktop services that cannot work: %s", text.c_str());
}

}  // namespace shell
