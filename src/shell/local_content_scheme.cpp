/*
 * Serves embedded content under the local scheme. Registration stores the lookup with the scheme;
 * each request then passes through serve, which checks the host, asks the lookup and finishes with
 * the bytes or a 404.
 */
#include "shell/local_content_scheme.h"

#include <gio/gio.h>

#include <string>

#include "shell/core/scheme_address.h"
#include "shell/support/scheme_response.h"

namespace shell {
namespace {

std::string mime_type_for(std::string_view path, const std::string& bytes) {
  g_autofree char* content_type =
      g_content_type_guess(std::string(path).c_str(), reinterpret_cast<const guchar*>(bytes.data()),
                           bytes.size(), nullptr);
  g_autofree char* mime = g_content_type_get_mime_type(content_type);
  // A content type may have no MIME equivalent, so null falls back to plain binary.
  return mime ? mime : "application/octet-stream";
}

// Only <scheme>://localhost/... is ours; any other host has no content.
bool is_local_host(WebKitURISchemeRequest* request) {
  g_autoptr(GUri) uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  // The null tests come first: comparing a string_view with a null host is undefined.
  return uri && g_uri_get_host(uri) && kSchemeHost == g_uri_get_host(uri);
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& lookup = *static_cast<const ContentLookup*>(user_data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  std::optional<std::string> bytes;
  if (is_local_host(request)) bytes = lookup(path);
  if (!bytes) {
    finish_scheme_request(request, std::string(),
                          SchemeAnswer{.status = 404, .content_type = "text/plain"});
    return;
  }
  // Guessed before the bytes are moved away, and kept in a local because the answer only borrows
  // its c_str().
  const std::string mime = mime_type_for(path, *bytes);
  finish_scheme_request(request, std::move(*bytes),
                        SchemeAnswer{.status = 200, .content_type = mime.c_str()});
}

}  // namespace

std::string local_content_url(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string url = scheme_root(kLocalContentScheme);
  url += '/';
  url += path;
  return url;
}

void register_local_content_scheme(WebKitWebContext* context, ContentLookup lookup) {
  // The lookup goes on the heap because serve needs it after this call has returned.
  register_scheme(context, kLocalContentScheme,
                  SchemeTraits{.secure = true, .cors_enabled = true, .local = true}, serve,
                  new ContentLookup(std::move(lookup)),
                  [](gpointer p) { delete static_cast<ContentLookup*>(p); });
}

}  // namespace shell
