// Placeholder until the bridge script lands.
#include "bridge/desktop_bridge.h"

namespace orvik::bridge {
std::string_view desktop_bridge_script() { return "/* desktop bridge */"; }
}  // namespace orvik::bridge
