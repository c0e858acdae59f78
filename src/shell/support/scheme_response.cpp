#include "shell/support/scheme_response.h"

namespace shell {

void finish_scheme_request(WebKitURISchemeRequest* request, GBytes* body,
                           const SchemeAnswer& answer) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  if (answer.status) webkit_uri_scheme_response_set_status(response, *answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type);
  if (!answer.headers.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const HttpHeader& header : answer.headers) {
      soup_message_headers_append(headers, header.name, header.value);
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_scheme_request(WebKitURISchemeRequest* request, std::string body,
                           const SchemeAnswer& answer) {
  auto* owned = new std::string(std::move(body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      owned);
  finish_scheme_request(request, bytes, answer);
}

void register_scheme(WebKitWebContext* context, std::string_view scheme, SchemeTraits traits,
                     WebKitURISchemeRequestCallback serve, gpointer data, GDestroyNotify destroy) {
  const std::string name(scheme);
  webkit_web_context_register_uri_scheme(context, name.c_str(), serve, data, destroy);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  if (traits.secure) webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
  if (traits.cors_enabled) {
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
  }
  if (traits.local) webkit_security_manager_register_uri_scheme_as_local(security, name.c_str());
}

}  // namespace shell
