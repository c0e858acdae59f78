#pragma once
// Answers to the requests of the shell's own URI schemes, and the schemes'
// registration: one way for every scheme, so that each says only which
// status, type and headers its answers carry and how the engine treats it.

#include <webkit2/webkit2.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct HttpHeader {
  const char* name;
  const char* value;
};

struct SchemeAnswer {
  std::optional<guint> status = std::nullopt;  // unset: the engine's own (200)
  const char* content_type = nullptr;
  // Sent exactly so, in this order; none: the engine's own headers alone.
  std::span<const HttpHeader> headers = {};
};

// Finishes `request` with `body` (taken, not copied) and `answer`.
void finish_scheme_request(WebKitURISchemeRequest* request, std::string body,
                           const SchemeAnswer& answer);

// The same for bytes the caller holds a reference to (a resource bundle's).
void finish_scheme_request(WebKitURISchemeRequest* request, GBytes* body,
                           const SchemeAnswer& answer);

// How the engine treats a scheme's pages and requests.
struct SchemeTraits {
  bool secure = false;        // a secure context, like https
  bool cors_enabled = false;  // pages of other origins may fetch from it under CORS
  bool local = false;         // only local pages may load from it
};

// Registers `serve` for `scheme` on `context`, with `data` (freed by `destroy`
// when the context goes). Once a scheme, before any web view.
void register_scheme(WebKitWebContext* context, std::string_view scheme, SchemeTraits traits,
                     WebKitURISchemeRequestCallback serve, gpointer data, GDestroyNotify destroy);

}  // namespace shell
