#include "app/identity.h"

namespace orvik::app {

shell::Identity product_identity() {
  shell::Identity identity;
  identity.name = "Orvik-pexa-web";
  // The project's own version (CMakeLists.txt), which the packages carry too.
  identity.version = ORVIK_VERSION;
  identity.identifier = "io.orvik.desktop.pexa-web";
  return identity;
}

}  // namespace orvik::app
