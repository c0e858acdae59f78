#include "app/start.h"

#include <cstdlib>
#include <memory>

#include "app/app_settings.h"
#include "app/developer_build.h"
#include "app/panel_address.h"
#include "app/settings_thread.h"
#include "app/setup_step.h"
#include "app/update_public_key.h"
#include "base/system_error.h"
#include "commands/command_table.h"
#include "shell/application.h"
#include "shell/support/fatal_report.h"

namespace orvik::app {

void start(const char* program_name) {
  auto built = build_settings_on_own_thread(+[] {
    shell::Settings settings = build_app_settings();
    settings.developer_tools = developer_build();
    return settings;
  });
  if (!built) {
    shell::report_fatal("unable to create thread with 8MiB stack",
                        base::system_error_text(built.error()));
  }
  // Lives as long as the process: the application refers to it.
  static const shell::Settings settings = std::move(*built);

  auto app = shell::Application::build(settings, commands::dispatch,
                                       program_name ? program_name : "orvik-pexa-web");
  if (!app) {
    shell::report_fatal(app.error().toolkit ? "Failed to initialize gtk backend!"
                                            : "error while running orvik desktop shell",
                        app.error().description);
  }

  const std::string_view address = panel_address();
  const std::string_view release_key = update_public_key();
  const std::int64_t release_time = update_release_time();
  int status = (*app)->run([address, release_key, release_time](shell::Application& application) {
    return run_setup_step(application, address, release_key, release_time);
  });
  app->reset();
  std::exit(status);
}

}  // namespace orvik::app
