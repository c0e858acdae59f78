#include "shell/ipc/transport.h"

#include <libsoup/soup.h>

#include <map>
#include <optional>
#include <string>

#include "shell/builtins/builtin_table.h"
#include "shell/core/ipc_event_hub.h"
#include "shell/core/ipc_origin.h"
#include "shell/core/ipc_request_target.h"
#include "shell/core/json_payload.h"
#include "shell/core/request_router.h"
#include "shell/ipc/page_interface_script.h"
#include "shell/support/fatal_report.h"
#include "shell/support/main_thread.h"

namespace shell {
namespace {

constexpr guint kStatusOk = 200;
constexpr guint kStatusRejected = 400;   // the promise rejects with the body's string
constexpr guint kStatusForbidden = 403;  // no usable caller: the page sees a failed fetch

std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  std::string body;
  g_autoptr(GInputStream) stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char buffer[64 * 1024];
  for (;;) {
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n < 0) return std::nullopt;
    if (n == 0) return body;
    body.append(buffer, static_cast<std::size_t>(n));
  }
}

// Every request path ends here, exactly once.
void answer(WebKitURISchemeRequest* request, guint status, const Json& value,
            const char* allowed_origin) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  const gsize size = text.size();
  g_autoptr(GBytes) bytes = g_bytes_new(text.data(), size);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (allowed_origin != nullptr) {
    // Only the frame that asked may read the answer.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allowed_origin);
    soup_message_headers_append(headers, "Vary", "Origin");
  }
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void answer_outcome(WebKitURISchemeRequest* request, const Outcome& outcome,
                    const char* allowed_origin) {
  if (outcome) {
    answer(request, kStatusOk, *outcome, allowed_origin);
  } else {
    answer(request, kStatusRejected, Json(outcome.error()), allowed_origin);
  }
}

// A request whose answer may come from another thread. The engine's request
// object is only ever touched, and released, on the main thread.
class PendingAnswer {
 public:
  PendingAnswer(WebKitURISchemeRequest* request, const char* allowed_origin)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
        allowed_origin_(allowed_origin != nullptr ? std::optional<std::string>(allowed_origin)
                                                  : std::nullopt) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() { g_object_unref(request_); }

  void finish(const Outcome& outcome) {
    answer_outcome(request_, outcome, allowed_origin_ ? allowed_origin_->c_str() : nullptr);
  }

 private:
  WebKitURISchemeRequest* request_;
  std::optional<std::string> allowed_origin_;
};

Responder responder_for(WebKitURISchemeRequest* request, const char* allowed_origin) {
  auto pending = std::make_shared<PendingAnswer>(request, allowed_origin);
  return Responder([pending = std::move(pending)](Outcome outcome) mutable {
    // Moved into the task, so the last reference always goes on the main
    // thread, never on the worker that answered.
    run_on_main_thread(
        [pending = std::move(pending), outcome = std::move(outcome)] { pending->finish(outcome); });
  });
}

struct ViewLabels {
  std::string window;
  std::string webview;
  gulong load_handler = 0;
};

}  // namespace

struct Ipc::Impl {
  IpcConfig config;
  std::map<WebKitWebView*, ViewLabels> views;
  EventHub events;
  WorkerLanes lanes;  // closed when the transport goes: queued jobs answer as dropped

  explicit Impl(IpcConfig c) : config(std::move(c)) {
    // A shell without them could answer nothing: a fault of the program.
    if (config.policy == nullptr || config.state == nullptr)
      report_fatal("the command transport cannot be made", "Ipc needs a policy and a state");
  }

  ~Impl() {
    for (auto& [view, labels] : views) {
      g_signal_handler_disconnect(view, labels.load_handler);
      g_object_weak_unref(G_OBJECT(view), on_view_gone, this);
    }
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  static void on_view_gone(gpointer data, GObject* where_the_view_was) {
    auto* self = static_cast<Impl*>(data);
    auto* view = reinterpret_cast<WebKitWebView*>(where_the_view_was);
    self->views.erase(view);
    self->events.drop_view(view);
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // A committed load is a new document: the old one's subscriptions end.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Impl*>(data)->events.drop_view(view);
  }

  void handle(WebKitURISchemeRequest* request);
  void broadcast(std::string_view event, std::string_view payload_json);

  // The scheme handler holds the Impl weakly: a request that arrives after
  // the Ipc is gone is refused instead of touching freed memory.
  struct SchemeHandlerData {
    std::weak_ptr<Impl> impl;
  };

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    // No exception may leave this callback into WebKit's C code.
    try {
      if (auto impl = static_cast<SchemeHandlerData*>(data)->impl.lock()) {
        impl->handle(request);
        return;
      }
      answer(request, kStatusForbidden, Json("request refused: shell is shutting down"), nullptr);
    } catch (...) {
      answer(request, kStatusForbidden, Json("request refused: internal error"), nullptr);
    }
  }
};

void Ipc::Impl::handle(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin_header =
      headers == nullptr ? nullptr : soup_message_headers_get_one(headers, "Origin");

  // The access policy judges the calling frame by the Origin header, which
  // the engine sets from that frame's own security origin and page script
  // cannot set; without it nobody can say who is asking, so nothing runs.
  auto origin = classify_request_origin(
      origin_header == nullptr ? std::nullopt : std::optional<std::string_view>(origin_header),
      config.local_scheme);
  if (!origin) {
    answer(request, kStatusForbidden, Json(origin.error()), nullptr);
    return;
  }
  if (method == nullptr || std::string_view(method) != "POST") {
    answer(request, kStatusRejected, Json("request refused: not a POST"), origin_header);
    return;
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto labels = views.find(view);
  if (view == nullptr || labels == views.end()) {
    answer(request, kStatusRejected, Json("request refused: unknown web view"), origin_header);
    return;
  }
  auto target = parse_request_target(webkit_uri_scheme_request_get_uri(request));
  if (!target) {
    answer(request, kStatusRejected, Json("request refused: unknown address"), origin_header);
    return;
  }
  Invocation invocation{.command = std::move(target->command),
                        .payload = Json(nullptr),
                        .window_label = labels->second.window,
                        .webview_label = labels->second.webview,
                        .origin = std::move(*origin)};
  // The policy comes before the payload is even read: a refused page gets
  // the same answer whatever it sends.
  if (auto refusal = policy_refusal(invocation, *config.policy)) {
    answer(request, kStatusRejected, Json(std::move(*refusal)), origin_header);
    return;
  }
  auto body = read_body(request);
  if (!body) {
    answer(request, kStatusRejected, Json("request refused: unreadable body"), origin_header);
    return;
  }
  if (target->raw_body) {
    invocation.payload = RawBody{std::move(*body)};
  } else {
    Json parsed = body->empty() ? Json(nullptr) : parse_json_payload(std::move(*body));
    if (parsed.is_discarded()) {
      answer(request, kStatusRejected, Json("request refused: payload is not JSON"), origin_header);
      return;
    }
    invocation.payload = std::move(parsed);
  }

  BuiltinContext builtin_context{
      .view = view,
      .environment = config.builtins,
      .events = events,
      .broadcast = [this](std::string_view event, const Json& payload) {
        broadcast(event, payload.dump(-1, ' ', true, Json::error_handler_t::replace));
      }};
  const BuiltinRunner builtins = [&](const Invocation& r) {
    return run_builtin(r, builtin_context);
  };
  CommandContext command_context{.state = *config.state, .app = config.app, .lanes = lanes};
  route_request(invocation, *config.policy, builtins, config.handler, command_context,
                responder_for(request, origin_header));
}

void Ipc::Impl::broadcast(std::string_view event, std::string_view payload_json) {
  for (const EventHub::Delivery& delivery : events.deliveries(event, payload_json)) {
    auto* view = static_cast<WebKitWebView*>(const_cast<void*>(delivery.view));
    // Only the top-level document can hold a handler, and only if it is
    // still a document of the origin that subscribed.
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr || document_origin(uri, config.local_scheme) != delivery.origin) continue;
    const std::string script = "window.__SHELL_DELIVER__ && window.__SHELL_DELIVER__(" +
                               std::to_string(delivery.handler) + ", " + delivery.message + ");";
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

Ipc::Ipc(IpcConfig config) : impl_(std::make_shared<Impl>(std::move(config))) {}

Ipc::~Ipc() = default;

void Ipc::register_schemes(WebKitWebContext* context) {
  const std::string scheme(kIpcScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), Impl::on_scheme_request, new Impl::SchemeHandlerData{impl_},
      [](gpointer data) { delete static_cast<Impl::SchemeHandlerData*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

std::string Ipc::page_interface_script() const { return std::string(page_interface_source()); }

void Ipc::attach(WebKitWebView* view, std::string window_label, std::string webview_label) {
  if (impl_->views.contains(view)) return;
  const gulong handler =
      g_signal_connect(view, "load-changed", G_CALLBACK(Impl::on_load_changed), impl_.get());
  g_object_weak_ref(G_OBJECT(view), Impl::on_view_gone, impl_.get());
  impl_->views.emplace(view,
                       ViewLabels{std::move(window_label), std::move(webview_label), handler});
}

bool Ipc::emit(std::string_view event, std::string_view json_payload) {
  if (!is_valid_event_name(event)) return false;
  // Re-serialised in its own member order (ordered_json keeps it), as ASCII
  // with invalid UTF-8 replaced, so the text is safe inside a script.
  auto payload = nlohmann::ordered_json::parse(json_payload, nullptr, false);
  if (payload.is_discarded()) return false;
  impl_->broadcast(event,
                   payload.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace));
  return true;
}

}  // namespace shell
