#include "app/app_settings.h"

#include "app/build_settings.h"
#include "app/default_icon.h"
#include "app/embedded_content.h"
#include "app/identity.h"
#include "app/main_window.h"
#include "commands/capability.h"

namespace orvik::app {

shell::Settings build_app_settings() {
  shell::Settings settings;
  settings.identity = product_identity();
  settings.embedded_content = embedded_content;
  settings.default_icon = default_icon();
  // The packages install the icon under the identifier, as the desktop entry names it.
  settings.icon_name = settings.identity.identifier;
  settings.policy =
      commands::build_access_policy(build_settings::kPanelHost, build_settings::kProductDomain);
  settings.publish_script_interface = true;
  // The page for a panel that cannot be reached carries the window's title.
  settings.load_failure.title = std::string(kMainWindowTitle);
  settings.text_domain = std::string(build_settings::kTextDomain);
  // The panel may ask for desktop notifications; nothing else is asked for.
  settings.permissions.notifications = true;
  // The panel is written in Persian and English, whatever the user's locale.
  settings.spelling_languages = {"fa_IR", "en_US"};
  return settings;
}

}  // namespace orvik::app
