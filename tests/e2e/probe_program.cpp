// The program with one page script more, after the product's own, for tests
// that must see inside the shell's own pages, which no test server can serve
// or script: the product's settings, commands and main window, and a probe
// (shell_page_probe.js) that reports what such a page shows and what
// __SHELL__ answers it. Built with ORVIK_PROBE_ANSWER_LIMIT_MS, it holds the
// shell's loads to that limit in place of the shell's own.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_settings.h"
#include "app/main_window.h"
#include "app/panel_address.h"
#include "app/target_page.h"
#include "commands/command_table.h"
#include "shell/application.h"
#include "update/update_slot.h"

extern "C" {
#include "shell_page_probe.h"
}

namespace {

shell::Settings probe_settings() {
  shell::Settings settings = orvik::app::build_app_settings();
#ifdef ORVIK_PROBE_ANSWER_LIMIT_MS
  settings.load_failure.answer_limit = std::chrono::milliseconds(ORVIK_PROBE_ANSWER_LIMIT_MS);
#endif
  return settings;
}

std::string probe_script() {
  g_autoptr(GBytes) bytes =
      g_resource_lookup_data(shell_page_probe_get_resource(), "/probe/shell_page_probe.js",
                             G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data, size);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  static const shell::Settings settings = probe_settings();
  auto app = shell::Application::build(settings, orvik::commands::dispatch, argv[0]);
  if (!app) {
    std::fprintf(stderr, "probe: %s\n", app.error().description.c_str());
    return EXIT_FAILURE;
  }
  const int status = (*app)->run(
      [](shell::Application& application) -> base::Expected<base::Ok, shell::FatalError> {
        application.state().manage(std::make_shared<orvik::update::UpdateSlot>());
        auto page = orvik::app::resolve_target_page(orvik::app::panel_address());
        if (!page) return base::Unexpected(shell::FatalError{"probe", "invalid panel address"});
        shell::WindowOptions options = orvik::app::main_window_options(std::move(*page));
        options.init_scripts.push_back({probe_script(), true});
        return shell::Application::setup_answer(application.create_window(options));
      });
  app->reset();
  return status;
}
