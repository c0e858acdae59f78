#pragma once
// Where a link that the user clicked in the window takes them. A click must
// never make the window show what it cannot (the engine's bare "The URL can't
// be shown" in place of the panel), reach an arbitrary scheme handler of the
// desktop, or carry the user off the product's pages inside the product's
// own window, where a foreign page looks like part of the application.

#include <functional>
#include <optional>
#include <string_view>

#include "shell/core/external_address.h"
#include "shell/core/invocation.h"

namespace shell {

struct LinkDestination {
  enum class Way {
    kInWindow,   // the window follows it, as it follows any other navigation
    kToDesktop,  // `address` goes to the desktop's handler; the page stays
    kNowhere,    // nothing happens; the page stays
    // Content the page made itself (a data: address, a blob: of its own
    // origin): the engine's, which saves it for a link with a download
    // attribute and shows no data: document in place of the page.
    kEngine,
  };
  Way way;
  std::optional<DesktopAddress> address;  // with kToDesktop
};

struct LinkContext {
  std::string_view page_uri;      // the document that holds the link
  std::string_view local_scheme;  // the shell's own content
  // Whether a page of this origin belongs to the product (the pages its
  // access policy trusts).
  std::function<bool(const PageOrigin&)> in_product;
};

// http and https links stay in the window when they lead to the page's own
// origin or to the product's pages and go to the default browser otherwise;
// links to the shell's own content stay only where the product may go there;
// mail and phone links go to the desktop; the page's own content is the
// engine's; every other scheme goes nowhere.
LinkDestination link_destination(std::string_view target, const LinkContext& context);

}  // namespace shell
