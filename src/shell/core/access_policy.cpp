#include "shell/core/access_policy.h"

#include <algorithm>

#include "shell/core/glob.h"

namespace shell {
namespace {

bool any_label_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return shell::glob_match(pattern, label); });
}

bool grant_admits(const Grant& grant, std::string_view window_label, std::string_view webview_label,
                  const PageOrigin& origin) {
  // A grant names windows, web views or both; a label list left empty does not
  // narrow it, but a grant must name at least one of them to admit anything.
  if (grant.windows.empty() && grant.webviews.empty()) return false;
  if (!grant.windows.empty() && !any_label_matches(grant.windows, window_label)) return false;
  if (!grant.webviews.empty() && !any_label_matches(grant.webviews, webview_label)) return false;
  switch (grant.context) {
    case Grant::Context::kLocal:
      return origin.local;
    case Grant::Context::kRemote:
      return !origin.local && grant.remote && grant.remote->test(origin.url);
  }
  return false;
}

const Grant* first_admitting(const std::map<std::string, std::vector<Grant>, std::less<>>& list,
                             std::string_view command, std::string_view window_label,
                             std::string_view webview_label, const PageOrigin& origin) {
  auto entry = list.find(command);
  if (entry == list.end()) return nullptr;
  for (const Grant& grant : entry->second) {
    if (grant_admits(grant, window_label, webview_label, origin)) return &grant;
  }
  return nullptr;
}

}  // namespace

const Grant* AccessPolicy::resolve(std::string_view command, std::string_view window_label,
                                   std::string_view webview_label, const PageOrigin& origin) const {
  // A deny that covers the request wins over any allow.
  if (first_admitting(denied, command, window_label, webview_label, origin) != nullptr) {
    return nullptr;
  }
  return first_admitting(allowed, command, window_label, webview_label, origin);
}

bool AccessPolicy::trusts(std::string_view window_label, std::string_view webview_label,
                          const PageOrigin& origin) const {
  for (const auto& [command, grants] : allowed) {
    for (const Grant& grant : grants) {
      if (grant_admits(grant, window_label, webview_label, origin)) return true;
    }
  }
  return false;
}

}  // namespace shell
