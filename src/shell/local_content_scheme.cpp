#include "shell/local_content_scheme.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace shell {
namespace {

std::string mime_type_for(std::string_view path, const std::string& bytes) {
  g_autofree char* content_type =
      g_content_type_guess(std::string(path).c_str(), reinterpret_cast<const guchar*>(bytes.data()),
                           bytes.size(), nullptr);
  g_autofree char* mime = g_content_type_get_mime_type(content_type);
  return mime ? mime : "application/octet-stream";
}

void finish_with_status(WebKitURISchemeRequest* request, int status, std::string bytes,
                        const std::string& mime) {
  auto* owned = new std::string(std::move(bytes));
  g_autoptr(GBytes) data = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// Only <scheme>://localhost/... is ours; any other host has no content.
bool is_local_host(WebKitURISchemeRequest* request) {
  g_autoptr(GUri) uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  return uri && g_uri_get_host(uri) && kLocalContentHost == g_uri_get_host(uri);
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& lookup = *static_cast<const ContentLookup*>(user_data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  std::optional<std::string> bytes;
  if (is_local_host(request)) bytes = lookup(path);
  if (!bytes) {
    finish_with_status(request, 404, {}, "text/plain");
    return;
  }
  std::string mime = mime_type_for(path, *bytes);
  finish_with_status(request, 200, std::move(*bytes), mime);
}

}  // namespace

std::string local_content_url(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string url(kLocalContentScheme);
  url += "://";
  url += kLocalContentHost;
  url += '/';
  url += path;
  return url;
}

void register_local_content_scheme(WebKitWebContext* context, ContentLookup lookup) {
  const std::string scheme(kLocalContentScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve,
                                         new ContentLookup(std::move(lookup)),
                                         [](gpointer p) { delete static_cast<ContentLookup*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
}

}  // namespace shell
