#pragma once
// How a finished installer is handed to the system, decided by its file name.

#include <string>

#include "base/child_process.h"

namespace orvik::update {

enum class InstallerKind {
  windows_setup,  // .exe, .msi: started itself with silent-update arguments
  app_image,      // .appimage: made executable and started itself
  file_opener,    // anything else (a .deb in practice): opened with xdg-open
};

// By the last component of `path`, ignoring ASCII letter case.
InstallerKind installer_kind(const std::string& path);

// The child to start for the installer at `path`: its output and errors go to
// /dev/null, everything else is inherited from the shell.
base::ChildCommand installer_command(InstallerKind kind, const std::string& path);

}  // namespace orvik::update
