#include "app/target_page.h"

#include <string>

#include "url/url.h"

namespace orvik::app {

base::Expected<shell::WindowPage, url::ParseError> resolve_target_page(std::string_view address) {
  if (!address.starts_with("http")) return shell::WindowPage{shell::LocalPage{"index.html"}};
  auto parsed = url::parse(address);
  if (!parsed) return base::Unexpected(parsed.error());
  return shell::WindowPage{shell::RemotePage{std::string(parsed->href())}};
}

}  // namespace orvik::app
