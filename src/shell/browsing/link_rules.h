#pragma once
// What a click on a link in the window does (shell/core/link_destination.h):
// the window follows links to its own page's origin and to the product's
// pages; other web addresses go to the default browser, mail and phone links
// to the desktop's handlers, and every other scheme nowhere, with the page
// left as it was. Only the user's own clicks in the page are judged:
// redirects, form submissions, the page's own script navigations (a
// sign-in's hop to an identity provider) and the links of a frame of another
// site inside that frame go on as before.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/browsing/desktop_handover.h"
#include "shell/core/invocation.h"
#include "shell/core/link_destination.h"
#include "shell/support/policy_decider.h"

namespace shell {

class LinkRules {
 public:
  LinkRules(WebKitWebView* view, DesktopHandover& handover, std::string local_scheme,
            std::function<bool(const PageOrigin&)> in_product);

  // Where a click on `link` in the page now shown leads.
  LinkDestination destination(const std::string& link) const;

  // The context menu's "Open Link": what a click on it does.
  void open(const std::string& link);

  // A policy decider: takes the navigations of clicked links that do not stay
  // in the window.
  PolicyDecider decider();

 private:
  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  bool decide_response(WebKitPolicyDecision* decision);
  std::string_view page_uri() const;

  WebKitWebView* view_;
  DesktopHandover& handover_;
  std::string local_scheme_;
  std::function<bool(const PageOrigin&)> in_product_;
  std::string page_made_link_;  // a clicked link to the page's own content, on its way
};

// The view's link rules, tied to its life.
LinkRules& follow_link_rules(WebKitWebView* view, DesktopHandover& handover,
                             std::string local_scheme,
                             std::function<bool(const PageOrigin&)> in_product);

}  // namespace shell
