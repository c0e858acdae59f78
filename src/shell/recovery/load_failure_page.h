#pragma once
// The shell's page for a page that could not be loaded, served under a scheme
// of its own: <scheme>://localhost/load_failed.html?<its texts>.
//
// The page must never reach native code, whatever its address says. It is
// served with a sandboxing Content-Security-Policy, so its origin is opaque:
// every request it makes carries the Origin "null", which the command
// transport refuses before the access policy is even asked. Only the shell
// opens it (load_failure_recovery.cpp drops every other navigation there). It
// cannot be registered as a local scheme: a page of opaque origin may not
// load its own script and style sheet from a local one.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kLoadFailureScheme = "shell-error";

// What the page says, all of it plain text.
struct LoadFailureTexts {
  std::string title;     // the product's title
  std::string sentence;  // what went wrong
  std::string button;    // "Try again", in the user's language, or the way back
  std::string address;   // the address that failed, shown in small print
  std::string target;    // the address the button opens: the failed one, or the way back
  std::string language;  // the texts' language tag
  bool right_to_left = false;
};

// The page's address; the texts travel percent-encoded in its query.
std::string load_failure_page_url(const LoadFailureTexts& texts);

// Whether `uri` is an address under the page's scheme.
bool is_load_failure_page(std::string_view uri);

// Registers the scheme on `context`. Once, before any web view.
void register_load_failure_scheme(WebKitWebContext* context);

}  // namespace shell
