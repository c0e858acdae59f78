#include "app/identity.h"

namespace orvik::app {

shell::Identity product_identity() {
  shell::Identity identity;
  identity.name = "Orvik-pexa-web";
  // The build setting ORVIK_VERSION, by default the project's own version
  // (CMakeLists.txt); the packages carry it too.
  identity.version = ORVIK_VERSION;
  identity.identifier = "io.orvik.desktop.pexa-web";
  return identity;
}

}  // namespace orvik::app
