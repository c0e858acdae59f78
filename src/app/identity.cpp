#include "app/identity.h"

#include <string>

namespace orvik::app {

shell::Identity product_identity() {
  shell::Identity identity;
  identity.name = "Orvik-pexa-web";
  // The version numbers come from the project's own version (CMakeLists.txt),
  // which the packages carry too.
  identity.version_major = ORVIK_VERSION_MAJOR;
  identity.version_minor = ORVIK_VERSION_MINOR;
  identity.version_patch = ORVIK_VERSION_PATCH;
  identity.version = std::to_string(ORVIK_VERSION_MAJOR) + '.' +
                     std::to_string(ORVIK_VERSION_MINOR) + '.' +
                     std::to_string(ORVIK_VERSION_PATCH);
  identity.identifier = "io.orvik.desktop.pexa-web";
  identity.package_name = "orvik_pexa_web";
  identity.authors = "Orvik";
  identity.description = "Orvik desktop standalone \u2014 pexa-web";
  return identity;
}

}  // namespace orvik::app
