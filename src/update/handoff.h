#pragma once
// Handing a finished installer to the system, then ending the application.

#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"
#include "shell/core/app_handle.h"
#include "update/release_trust.h"
#include "update/update_slot.h"

namespace orvik::update {

// Whether and against what an installer is checked before it is started.
struct InstallerCheck {
  const InstallerTrust* trust = nullptr;  // none: installers run unchecked
  std::optional<std::string> signature;   // the page's .minisig text; ignored without a key
};

// orvik_update_install: answers the installer's path; the application ends
// 0.9 s later. With release keys the installer must carry a valid signature
// ("missing signature", "bad signature"); a refused one is left as it was. A
// package with no xdg-open to open it is refused with a text that says so.
base::Expected<std::string, std::string> install(UpdateSlot& slot,
                                                 const std::shared_ptr<shell::AppHandle>& app,
                                                 const InstallerCheck& check = {});

}  // namespace orvik::update
