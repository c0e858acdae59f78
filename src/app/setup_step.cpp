#include "app/setup_step.h"

#include <memory>

#include "app/main_window.h"
#include "app/target_page.h"
#include "shell/fatal_report.h"
#include "update/update_slot.h"

namespace orvik::app {

base::Expected<base::Ok, std::string> run_setup_step(shell::Application& app,
                                                     std::string_view panel_address) {
  app.state().manage(std::make_shared<update::UpdateSlot>());

  auto page = resolve_target_page(panel_address);
  if (!page) shell::report_fatal("invalid ORVIK_PANEL_URL", url::error_name(page.error()));

  return app.create_window(main_window_options(std::move(*page)));
}

}  // namespace orvik::app
