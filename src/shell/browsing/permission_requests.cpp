#include "shell/browsing/permission_requests.h"

#include <utility>

#include "shell/core/ipc_origin.h"
#include "shell/support/gobject_ptr.h"
#include "shell/support/private_file.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

constexpr char kNotifications[] = "notifications";

// The page's origin in the policy's form, or nothing for an opaque one.
std::optional<PageOrigin> page_origin(const char* origin, const std::string& local_scheme) {
  if (origin == nullptr) return std::nullopt;
  auto classified = classify_request_origin(std::string_view(origin), local_scheme);
  if (!classified) return std::nullopt;
  return *classified;
}

GList* security_origins(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const std::string& origin : origins) {
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  return g_list_reverse(list);
}

void free_security_origins(GList* list) {
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

}  // namespace

struct PermissionRequests::View {
  PermissionRequests* owner;
  GtkWindow* window;
  std::string label;
};

// One open dialog, and the requests of one origin that wait for it.
struct PermissionRequests::Question {
  PermissionRequests* owner;
  std::string origin;
  std::vector<GObjectPtr<WebKitPermissionRequest>> requests;

  ~Question() {
    // Closed without an answer: refused this time, asked again next time.
    for (auto& request : requests) webkit_permission_request_deny(request.get());
    if (owner != nullptr) owner->open_questions_.erase(origin);
  }
};

PermissionRequests::PermissionRequests(const AccessPolicy& policy, PermissionSettings asked,
                                       std::string answers_file, std::string local_scheme,
                                       std::string app_name)
    : policy_(policy),
      asked_(asked),
      answers_file_(std::move(answers_file)),
      local_scheme_(std::move(local_scheme)),
      app_name_(std::move(app_name)) {
  if (auto text = read_private_file(answers_file_)) answers_ = PermissionAnswers::parse(*text);
}

PermissionRequests::~PermissionRequests() {
  // Dialogs still open belong to windows that are gone by now or going.
  for (auto& [origin, question] : open_questions_) question->owner = nullptr;
}

void PermissionRequests::serve(WebKitWebContext* context) {
  g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(on_initialize), this);
}

void PermissionRequests::serve(WebKitWebView* view, GtkWindow* window, const std::string& label) {
  window_labels_.push_back(label);
  views_.push_back(std::make_unique<View>(View{this, window, label}));
  View* state = views_.back().get();
  g_signal_connect(view, "permission-request", G_CALLBACK(on_request), state);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query), state);
}

bool PermissionRequests::is_trusted(const View& view, const std::string& origin) const {
  auto classified = page_origin(origin.c_str(), local_scheme_);
  return classified && policy_.trusts(view.label, view.label, *classified);
}

void PermissionRequests::on_initialize(WebKitWebContext* context, gpointer data) {
  auto* self = static_cast<PermissionRequests*>(data);
  // Only origins that some window still trusts: a later build may trust fewer.
  auto trusted_anywhere = [self](const std::string& origin) {
    auto classified = page_origin(origin.c_str(), self->local_scheme_);
    if (!classified) return false;
    for (const std::string& label : self->window_labels_) {
      if (self->policy_.trusts(label, label, *classified)) return true;
    }
    return false;
  };
  std::vector<std::string> allowed;
  if (self->asked_.notifications) {
    for (std::string& origin : self->answers_.origins(kNotifications, PermissionAnswer::kAllow)) {
      if (trusted_anywhere(origin)) allowed.push_back(std::move(origin));
    }
  }
  GList* allowed_list = security_origins(allowed);
  GList* denied_list =
      security_origins(self->answers_.origins(kNotifications, PermissionAnswer::kDeny));
  webkit_web_context_initialize_notification_permissions(context, allowed_list, denied_list);
  free_security_origins(allowed_list);
  free_security_origins(denied_list);
}

gboolean PermissionRequests::on_request(WebKitWebView* web_view, WebKitPermissionRequest* request,
                                        gpointer data) {
  auto& view = *static_cast<View*>(data);
  PermissionRequests& self = *view.owner;
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) || !self.asked_.notifications) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  // The engine does not say which frame asked; the window's document answers
  // for it, and a page the window has navigated to is judged as itself.
  const std::string origin =
      document_origin(webkit_web_view_get_uri(web_view) ? webkit_web_view_get_uri(web_view) : "",
                      self.local_scheme_);
  if (!self.is_trusted(view, origin)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  if (auto answer = self.answers_.find(kNotifications, origin)) {
    if (*answer == PermissionAnswer::kAllow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }
  self.ask(view, request, origin);
  return TRUE;
}

gboolean PermissionRequests::on_query(WebKitWebView*, WebKitPermissionStateQuery* query,
                                      gpointer data) {
  auto& view = *static_cast<View*>(data);
  PermissionRequests& self = *view.owner;
  WebKitPermissionState state = WEBKIT_PERMISSION_STATE_DENIED;
  if (self.asked_.notifications &&
      g_strcmp0(webkit_permission_state_query_get_name(query), kNotifications) == 0) {
    g_autofree char* origin =
        webkit_security_origin_to_string(webkit_permission_state_query_get_security_origin(query));
    if (origin != nullptr && self.is_trusted(view, origin)) {
      auto answer = self.answers_.find(kNotifications, origin);
      state = !answer                               ? WEBKIT_PERMISSION_STATE_PROMPT
              : *answer == PermissionAnswer::kAllow ? WEBKIT_PERMISSION_STATE_GRANTED
                                                    : WEBKIT_PERMISSION_STATE_DENIED;
    }
  }
  webkit_permission_state_query_finish(query, state);
  return TRUE;
}

void PermissionRequests::ask(View& view, WebKitPermissionRequest* request,
                             const std::string& origin) {
  g_object_ref(request);
  if (auto open = open_questions_.find(origin); open != open_questions_.end()) {
    open->second->requests.emplace_back(request);
    return;
  }
  auto* question = new Question{this, origin, {}};
  question->requests.emplace_back(request);
  open_questions_[origin] = question;

  std::string who = app_name_;
  if (auto classified = page_origin(origin.c_str(), local_scheme_);
      classified && !classified->local) {
    g_autoptr(WebKitSecurityOrigin) security = webkit_security_origin_new_for_uri(origin.c_str());
    if (const char* host = webkit_security_origin_get_host(security)) who = host;
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      view.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", tr("Allow notifications?"));
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           tr("%s wants to show notifications on your desktop."),
                                           who.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), tr("Block"), GTK_RESPONSE_REJECT, tr("Allow"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_object_set_data_full(
      G_OBJECT(dialog), "shell-permission-question", question,
      +[](gpointer data) { delete static_cast<Question*>(data); });
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkDialog* answered, gint response, gpointer) {
                     auto* asked = static_cast<Question*>(
                         g_object_get_data(G_OBJECT(answered), "shell-permission-question"));
                     if (asked->owner != nullptr &&
                         (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT)) {
                       asked->owner->answer(asked->origin, response == GTK_RESPONSE_ACCEPT
                                                               ? PermissionAnswer::kAllow
                                                               : PermissionAnswer::kDeny);
                     }
                     gtk_widget_destroy(GTK_WIDGET(answered));
                   }),
                   nullptr);
  gtk_widget_show(dialog);
}

void PermissionRequests::answer(const std::string& origin, PermissionAnswer answer) {
  answers_.remember(kNotifications, origin, answer);
  auto written = write_private_file(answers_file_, answers_.serialize());
  if (!written) g_message("cannot remember the permission answer: %s", written.error().c_str());
  auto open = open_questions_.find(origin);
  if (open == open_questions_.end()) return;
  for (auto& request : open->second->requests) {
    if (answer == PermissionAnswer::kAllow) {
      webkit_permission_request_allow(request.get());
    } else {
      webkit_permission_request_deny(request.get());
    }
  }
  open->second->requests.clear();
}

}  // namespace shell
