#pragma once
// Whether a D-Bus server answers at one address entry, within a time bound.
//
// The probe connects and makes the opening that every client makes:
// authentication, BEGIN and the Hello call; the bus's reply to Hello counts.
// A server that accepts, or even authenticates, but never answers would hold
// a client that waits without end, so the probe gives up after `timeout`,
// counted over the whole opening.

#include <chrono>
#include <string>

#include "shell/core/bus_address.h"

namespace shell {

enum class BusProbeOutcome {
  answers,      // a server answered
  fails,        // nothing that a client could use is there; a client fails at once
  silent,       // a server took the connection (or none is taken) but never answered Hello
  not_checked,  // a transport this probe does not try (tcp, autolaunch, ...)
};

struct BusProbe {
  BusProbeOutcome outcome;
  std::string reason;  // why it fails or is not checked; empty when it answers
};

BusProbe probe_bus_entry(const BusAddressEntry& entry, std::chrono::milliseconds timeout);

}  // namespace shell
