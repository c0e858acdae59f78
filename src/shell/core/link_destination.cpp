/*
 * Sorts a clicked address through a chain of tests in which the first match wins: unparsable,
 * page's own origin or a product page, content the page made, then whatever address_for_desktop()
 * accepts. Origins are compared as text, so both sides go through document_origin() first.
 */
#include "shell/core/link_destination.h"

#include "shell/core/ipc_origin.h"
#include "url/url.h"

namespace shell {
namespace {

LinkDestination in_window() { return {LinkDestination::Way::kInWindow, std::nullopt}; }
LinkDestination nowhere() { return {LinkDestination::Way::kNowhere, std::nullopt}; }

bool in_product(const std::string& origin, const LinkContext& context) {
  auto classified = classify_request_origin(origin, context.local_scheme);
  return classified && context.in_product && context.in_product(*classified);
}

}  // namespace

LinkDestination link_destination(std::string_view target, const LinkContext& context) {
  auto parsed = url::parse(target);
  if (!parsed) return nowhere();
  const std::string_view scheme = parsed->scheme();
  const bool web = scheme == "http" || scheme == "https";
  const bool local = !context.local_scheme.empty() && scheme == context.local_scheme;
  if (web || local) {
    const std::string origin = document_origin(target, context.local_scheme);
    // Two addresses without an origin both give "null", so equality alone would take them for the
    // same page.
    if (origin != "null" && origin == document_origin(context.page_uri, context.local_scheme)) {
      return in_window();
    }
    if (in_product(origin, context)) return in_window();
    // A web address that fails both tests falls through to the desktop; a local one ends here.
    if (local) return nowhere();
  }
  if (scheme == "data" ||
      (scheme == "blob" && parsed->origin() != "null" &&
       parsed->origin() == document_origin(context.page_uri, context.local_scheme))) {
    return {LinkDestination::Way::kEngine, std::nullopt};
  }
  auto address = address_for_desktop(target);
  if (!address) return nowhere();
  return {LinkDestination::Way::kToDesktop, std::move(address)};
}

}  // namespace shell
