#include "shell/ipc/transport.h"

#include <libsoup/soup.h>

#include <map>
#include <optional>
#include <span>
#include <string>

#include "shell/builtins/builtin_table.h"
#include "shell/core/ipc_event_hub.h"
#include "shell/core/ipc_origin.h"
#include "shell/core/ipc_request_target.h"
#include "shell/core/json_payload.h"
#include "shell/core/request_router.h"
#include "shell/core/script_json.h"
#include "shell/ipc/page_interface_script.h"
#include "shell/support/fatal_report.h"
#include "shell/support/main_thread.h"
#include "shell/support/scheme_response.h"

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

// The request's payload, read only once the policy has admitted it.
base::Expected<Payload, std::string> read_payload(WebKitURISchemeRequest* request, bool raw_body) {
  auto body = read_body(request);
  if (!body) return base::Unexpected(std::string("request refused: unreadable body"));
  if (raw_body) return Payload(RawBody{std::move(*body)});
  Json parsed = body->empty() ? Json(nullptr) : parse_json_payload(std::move(*body));
  if (parsed.is_discarded())
    return base::Unexpected(std::string("request refused: payload is not JSON"));
  return Payload(std::move(parsed));
}

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Every request path ends here, exactly once.
void answer(WebKitURISchemeRequest* request, guint status, std::string json,
            const char* allowed_origin) {
  // Only the frame that asked may read the answer; without an origin the
  // page sees a failed fetch. Nothing else goes with it: answers to POSTs are
  // never cached, and fetch reads them as data, never as a script or a
  // page, so caching and sniffing headers would change nothing, and each
  // header costs a call some microseconds on its way to the page.
  const HttpHeader headers[] = {{"Access-Control-Allow-Origin", allowed_origin}};
  const std::span<const HttpHeader> sent =
      allowed_origin != nullptr ? std::span(headers) : std::span<const HttpHeader>();
  finish_scheme_request(
      request, std::move(json),
      SchemeAnswer{.status = status, .content_type = "application/json", .headers = sent});
}

void answer_outcome(WebKitURISchemeRequest* request, const Outcome& outcome,
                    const char* allowed_origin) {
  if (outcome) {
    answer(request, kStatusOk, json_text(*outcome), allowed_origin);
  } else {
    answer(request, kStatusRejected, json_text(Json(outcome.error())), allowed_origin);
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
    // An answer given on the main thread goes out in the same turn.
    if (on_main_thread()) {
      pending->finish(outcome);
      return;
    }
    // Moved into the task, so the last reference always goes on the main
    // thread, never on the worker that answered.
    run_on_main_thread(
        [pending = std::move(pending), outcome = std::move(outcome)] { pending->finish(outcome); });
  });
}

// Why a request is not run, and whether its page may read the reason.
struct Refusal {
  guint status;
  std::string reason;
  const char* allowed_origin;  // nullptr: nobody can say who asked
};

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
  Admission admission;

  explicit Impl(IpcConfig c) : config(std::move(c)), admission(checked_policy(config)) {
    // A shell without it could answer nothing: a fault of the program.
    if (config.state == nullptr) {
      report_fatal("the command transport cannot be made", "Ipc needs a policy and a state");
    }
  }

  static const AccessPolicy& checked_policy(const IpcConfig& config) {
    if (config.policy == nullptr) {
      report_fatal("the command transport cannot be made", "Ipc needs a policy and a state");
    }
    return *config.policy;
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
  // Who sent the request and what it asks for, as the access policy judged
  // them; `raw_body` says how the payload is to be read.
  base::Expected<AdmittedRequest, Refusal> admit_request(WebKitURISchemeRequest* request,
                                                         const char* origin_header, bool& raw_body);
  base::Expected<PageOrigin, std::string> caller_origin(const char* origin_header);
  void dispatch(AdmittedRequest admitted, WebKitWebView* view, Responder responder);
  void broadcast(std::string_view event, std::string_view payload_json);

  // The last Origin header and what it was classified as: a page sends its
  // requests from one origin, which is then parsed once, not per request.
  std::string last_origin_header;
  std::optional<PageOrigin> last_origin;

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
      answer(request, kStatusForbidden, json_text(Json("request refused: shell is shutting down")),
             nullptr);
    } catch (...) {
      answer(request, kStatusForbidden, json_text(Json("request refused: internal error")),
             nullptr);
    }
  }
};

void Ipc::Impl::handle(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin_header =
      headers == nullptr ? nullptr : soup_message_headers_get_one(headers, "Origin");
  bool raw_body = false;
  auto admitted = admit_request(request, origin_header, raw_body);
  if (!admitted) {
    const Refusal& refusal = admitted.error();
    answer(request, refusal.status, json_text(Json(refusal.reason)), refusal.allowed_origin);
    return;
  }
  auto payload = read_payload(request, raw_body);
  if (!payload) {
    answer(request, kStatusRejected, json_text(Json(std::move(payload).error())), origin_header);
    return;
  }
  admitted->set_payload(std::move(*payload));
  dispatch(std::move(*admitted), webkit_uri_scheme_request_get_web_view(request),
           responder_for(request, origin_header));
}

base::Expected<AdmittedRequest, Refusal> Ipc::Impl::admit_request(WebKitURISchemeRequest* request,
                                                                  const char* origin_header,
                                                                  bool& raw_body) {
  // The access policy judges the calling frame by the Origin header, which
  // the engine sets from that frame's own security origin and page script
  // cannot set; without it nobody can say who is asking, so nothing runs.
  auto origin = caller_origin(origin_header);
  if (!origin)
    return base::Unexpected(Refusal{kStatusForbidden, std::move(origin).error(), nullptr});
  const auto refused = [&](const char* reason) {
    return base::Unexpected(Refusal{kStatusRejected, reason, origin_header});
  };
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method == nullptr || std::string_view(method) != "POST") {
    return refused("request refused: not a POST");
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto labels = views.find(view);
  if (view == nullptr || labels == views.end()) return refused("request refused: unknown web view");
  auto target = parse_request_target(webkit_uri_scheme_request_get_uri(request));
  if (!target) return refused("request refused: unknown address");
  raw_body = target->raw_body;
  auto admitted = admission.admit(Invocation{.command = std::move(target->command),
                                             .payload = Json(nullptr),
                                             .window_label = labels->second.window,
                                             .webview_label = labels->second.webview,
                                             .origin = std::move(*origin)});
  if (!admitted) {
    return base::Unexpected(Refusal{kStatusRejected, std::move(admitted).error(), origin_header});
  }
  return std::move(*admitted);
}

base::Expected<PageOrigin, std::string> Ipc::Impl::caller_origin(const char* origin_header) {
  if (origin_header != nullptr && last_origin && last_origin_header == origin_header) {
    return *last_origin;
  }
  auto origin = classify_request_origin(
      origin_header == nullptr ? std::nullopt : std::optional<std::string_view>(origin_header),
      config.local_scheme);
  if (origin && origin_header != nullptr) {
    last_origin_header = origin_header;
    last_origin = *origin;
  }
  return origin;
}

void Ipc::Impl::dispatch(AdmittedRequest admitted, WebKitWebView* view, Responder responder) {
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
  route_request(std::move(admitted), builtins, config.handler, command_context,
                std::move(responder));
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
  register_scheme(context, kIpcScheme, SchemeTraits{.secure = true, .cors_enabled = true},
                  Impl::on_scheme_request, new Impl::SchemeHandlerData{impl_},
                  [](gpointer data) { delete static_cast<Impl::SchemeHandlerData*>(data); });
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
  // Checked and written as script-safe text in one pass, members in the
  // emitter's order.
  auto payload = script_json(json_payload);
  if (!payload) return false;
  impl_->broadcast(event, *payload);
  return true;
}

}  // namespace shell
