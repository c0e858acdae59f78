// The setup step's failures are answers, each with the report that ends
// start-up, and the step itself ends nothing: a bad panel address, a bad
// release key, a window that cannot be made. Needs a display (run under
// xvfb-run).
#include "app/setup_step.h"

#include <gtest/gtest.h>

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "app/app_settings.h"
#include "commands/command_table.h"
#include "shell/application.h"

namespace orvik::app {
namespace {

TEST(SetupStep, AnswersEachFailureWithItsReport) {
  const orvik::testing::TempDir dir;
  const auto blocker = dir.path() / "not-a-directory";
  orvik::testing::write_file(blocker, "");
  // The data directory cannot be made under a regular file.
  const orvik::testing::ScopedEnv data_home("XDG_DATA_HOME", blocker.string());
  static const shell::Settings settings = build_app_settings();
  auto app = shell::Application::build(settings, commands::dispatch, "setup_step_test");
  ASSERT_TRUE(app.has_value()) << app.error().description;

  struct Case {
    const char* address;
    const char* key;
    shell::FatalError answer;
  };
  const Case cases[] = {
      {"http", "", {"invalid ORVIK_PANEL_URL", "relative URL without a base"}},
      {"https:", "", {"invalid ORVIK_PANEL_URL", "empty host"}},
      {"", "not a key", {"invalid ORVIK_UPDATE_PUBLIC_KEY", "not a key"}},
      {"",
       "",
       {"Failed to setup app", "error encountered during setup hook: cannot create directory " +
                                   blocker.string() + "/" + settings.identity.identifier +
                                   ": Not a directory (os error 20)"}},
  };
  for (const auto& c : cases) {
    auto answer = run_setup_step(**app, c.address, c.key, 0);
    ASSERT_FALSE(answer) << c.address;
    EXPECT_EQ(answer.error().message, c.answer.message) << c.address;
    EXPECT_EQ(answer.error().description, c.answer.description) << c.address;
  }
}

}  // namespace
}  // namespace orvik::app
