#pragma once
// The access-policy engine: which windows and page origins may send which
// requests. Every request passes resolve() before anything else happens to it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/invocation.h"
#include "url/url_pattern.h"

namespace shell {

struct Grant {
  enum class Context { kLocal, kRemote };
  Context context = Context::kLocal;
  // Set for kRemote; shared, as a policy gives the same few origins to each of
  // its many commands.
  std::shared_ptr<const url::UrlPattern> remote;
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web-view labels
};

struct AccessPolicy {
  // Command name -> grants, in order.
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;
  std::map<std::string, std::vector<Grant>, std::less<>> denied;

  // The first grant that admits the request, or nullptr (refused).
  const Grant* resolve(std::string_view command, std::string_view window_label,
                       std::string_view webview_label, const PageOrigin& origin) const;

  // Whether the policy trusts the page at all: some grant of some command
  // admits it. Decides what else a page may ask of the user (permissions);
  // commands still go through resolve() one by one.
  bool trusts(std::string_view window_label, std::string_view webview_label,
              const PageOrigin& origin) const;
};

}  // namespace shell
