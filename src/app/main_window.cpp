#include "app/main_window.h"

#include <string>

#include "bridge/desktop_bridge.h"

namespace orvik::app {

shell::WindowOptions main_window_options(shell::WindowPage page) {
  shell::WindowOptions options;
  options.label = std::string(kMainWindowLabel);
  options.title = std::string(kMainWindowTitle);
  options.width = 1280;
  options.height = 800;
  options.min_width = 480;
  options.min_height = 360;
  options.maximized = true;
  options.page = std::move(page);
  // Top frame only: the bridge answers the panel's messages to its parent,
  // which embedded frames must not be able to reach.
  options.init_scripts.push_back({std::string(bridge::desktop_bridge_script()), true});
  return options;
}

}  // namespace orvik::app
