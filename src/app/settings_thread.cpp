#include "app/settings_thread.h"

#include <cstddef>

#include "base/stack_thread.h"

namespace orvik::app {
namespace {

constexpr std::size_t kSettingsStackBytes = std::size_t{8} * 1024 * 1024;

}  // namespace

base::Expected<shell::Settings, int> build_settings_on_own_thread(shell::Settings (*build)()) {
  return base::run_on_stack(kSettingsStackBytes, build);
}

}  // namespace orvik::app
