#include "app/setup_step.h"

#include <memory>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/target_page.h"
#include "update/release_trust.h"
#include "update/update_slot.h"

namespace orvik::app {

base::Expected<base::Ok, shell::FatalError> run_setup_step(shell::Application& app,
                                                           std::string_view panel_address,
                                                           std::string_view update_public_key,
                                                           std::int64_t update_release_time) {
  app.state().manage(std::make_shared<update::UpdateSlot>());
  // Registered only when the build has a key: its absence is what tells the
  // install command to start installers unchecked.
  if (!update_public_key.empty()) {
    auto keys = update::parse_release_keys(update_public_key);
    if (!keys) {
      return base::Unexpected(
          shell::FatalError{"invalid ORVIK_UPDATE_PUBLIC_KEY", std::string(update_public_key)});
    }
    app.state().manage(std::make_shared<update::InstallerTrust>(
        update::InstallerTrust{*keys, update_release_time}));
  }

  auto page = resolve_target_page(panel_address);
  if (!page) {
    return base::Unexpected(
        shell::FatalError{"invalid ORVIK_PANEL_URL", std::string(url::error_name(page.error()))});
  }

  return shell::Application::setup_answer(app.create_window(main_window_options(std::move(*page))));
}

}  // namespace orvik::app
