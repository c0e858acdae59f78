#include "shell/browsing/link_rules.h"

#include <libsoup/soup.h>

#include <memory>
#include <utility>

#include "shell/core/ipc_origin.h"
#include "shell/support/object_state.h"

namespace shell {
namespace {

bool is_users_link_click(WebKitNavigationAction* action) {
  return webkit_navigation_action_get_navigation_type(action) ==
             WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
         webkit_navigation_action_is_user_gesture(action);
}

// The engine does not say which frame a navigation is for. The Referer it
// sets names the document that holds the link (or its origin): a link in a
// frame of another origin (a map, a payment form) is the frame's own
// business and goes on as before. A request without one (a page that sends
// no referrer, or a scheme that has no headers) is taken for the page's own,
// so the rules then hold.
bool from_page_shown(WebKitURIRequest* request, std::string_view page_uri,
                     std::string_view local_scheme) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referer =
      headers != nullptr ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  if (referer == nullptr || *referer == '\0') return true;
  return document_origin(referer, local_scheme) == document_origin(page_uri, local_scheme);
}

}  // namespace

LinkRules::LinkRules(WebKitWebView* view, DesktopHandover& handover, std::string local_scheme,
                     std::function<bool(const PageOrigin&)> in_product)
    : view_(view),
      handover_(handover),
      local_scheme_(std::move(local_scheme)),
      in_product_(std::move(in_product)) {}

std::string_view LinkRules::page_uri() const {
  const char* page = webkit_web_view_get_uri(view_);
  return page != nullptr ? page : "";
}

LinkDestination LinkRules::destination(const std::string& link) const {
  return link_destination(
      link, {.page_uri = page_uri(), .local_scheme = local_scheme_, .in_product = in_product_});
}

void LinkRules::open(const std::string& link) {
  LinkDestination where = destination(link);
  switch (where.way) {
    case LinkDestination::Way::kInWindow:
      webkit_web_view_load_uri(view_, link.c_str());
      break;
    case LinkDestination::Way::kToDesktop:
      handover_.hand_over(*where.address);
      break;
    case LinkDestination::Way::kNowhere:
    case LinkDestination::Way::kEngine:  // not offered
      break;
  }
}

bool LinkRules::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return decide_response(decision);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
  WebKitNavigationAction* action = navigation_action_of(decision, type);
  if (!is_users_link_click(action)) return false;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri == nullptr || !from_page_shown(request, page_uri(), local_scheme_)) return false;
  LinkDestination where = destination(uri);
  page_made_link_ = where.way == LinkDestination::Way::kEngine ? uri : "";
  if (where.way == LinkDestination::Way::kInWindow || where.way == LinkDestination::Way::kEngine) {
    return false;  // as any navigation
  }
  webkit_policy_decision_ignore(decision);
  if (where.way == LinkDestination::Way::kToDesktop) handover_.hand_over_on_gesture(*where.address);
  return true;
}

// A link to content the page made goes on to the engine, which saves it when
// the link asks for a download; shown, it would take the page's place.
bool LinkRules::decide_response(WebKitPolicyDecision* decision) {
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
  if (page_made_link_.empty() || uri == nullptr || page_made_link_ != uri ||
      !webkit_response_policy_decision_is_main_frame_main_resource(response)) {
    return false;
  }
  page_made_link_.clear();
  webkit_policy_decision_ignore(decision);
  return true;
}

PolicyDecider LinkRules::decider() {
  return [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    return decide(decision, type);
  };
}

LinkRules& follow_link_rules(WebKitWebView* view, DesktopHandover& handover,
                             std::string local_scheme,
                             std::function<bool(const PageOrigin&)> in_product) {
  return own_with(view, std::make_unique<LinkRules>(view, handover, std::move(local_scheme),
                                                    std::move(in_product)));
}

}  // namespace shell
