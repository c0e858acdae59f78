#pragma once
// Desktop-service addresses in the environment that cannot work, left out for
// this process before the toolkit and the web engine read them.
//
// The program reads no environment variable of its own: this step only
// removes addresses of desktop services that GTK and the web engine read.
// With its sandbox on, the engine binds the folder of each bus socket (session
// bus, accessibility bus) into the sandbox of its D-Bus proxy and ends the
// whole program when that folder is gone; GTK's accessibility bridge waits
// without end on a bus that takes a connection but never answers its Hello,
// and the engine makes its proxy's sockets in the runtime directory. A stale
// address must cost at most the service it names, never the program.

#include <chrono>
#include <string>
#include <vector>

namespace shell {

// How long a bus may take over the opening of a connection, up to its reply
// to Hello. A working bus answers in microseconds; this only bounds a hung one.
inline constexpr std::chrono::milliseconds kBusAnswerTimeout{2000};

// Checks XDG_RUNTIME_DIR, the session bus (DBUS_SESSION_BUS_ADDRESS, or its
// default socket in the runtime directory) and the accessibility bus
// (AT_SPI_BUS_ADDRESS). Unsets what cannot work and narrows an address list
// to the one entry that a client would use. Answers one line for each change
// (and for a fault it had to keep), empty when everything works.
std::vector<std::string> leave_out_unusable_desktop_services(
    std::chrono::milliseconds timeout = kBusAnswerTimeout);

// The same, then one warning on standard error that names every change.
// Before the toolkit is initialised.
void check_desktop_services();

// Whether a session or accessibility bus is named (after the step above),
// for which the engine starts its bus proxy: an address in the environment,
// or the default session bus socket in the runtime directory.
bool desktop_bus_named();

}  // namespace shell
