#pragma once
// Whether a D-Bus server answers at one address entry, within a time bound.
//
// The probe connects and starts the authentication exchange that every
// client starts; any answer line counts. A server that accepts but never
// answers would hold a client that waits without end, so the probe gives up
// after `timeout`.

#include <chrono>
#include <string>

#include "shell/core/bus_address.h"

namespace shell {

enum class BusProbeOutcome {
  answers,      // a server answered
  fails,        // nothing that a client could use is there; a client fails at once
  silent,       // a server took the connection (or none is taken) but never answered
  not_checked,  // a transport this probe does not try (tcp, autolaunch, ...)
};

struct BusProbe {
  BusProbeOutcome outcome;
  std::string reason;  // why it fails or is not checked; empty when it answers
};

BusProbe probe_bus_entry(const BusAddressEntry& entry, std::chrono::milliseconds timeout);

}  // namespace shell
