#include "shell/browsing/permission_requests.h"

#include <utility>

#include "shell/core/ipc_origin.h"
#include "shell/support/gobject_ptr.h"
#include "shell/support/object_state.h"
#include "shell/support/private_file.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

constexpr char kNotifications[] = "notifications";

// How long the dialog's buttons take no input once it is shown or comes to
// the front again (ms): keys and clicks meant for the page, an Enter typed in
// a field or a second click, must not answer a question the user has not
// seen yet.
constexpr guint kAnswerDelayMs = 500;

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

// The requests and queries of one web view.
struct PermissionView {
  PermissionRequests* owner;
  GtkWindow* window;
  std::string label;

  void request(WebKitWebView* view, WebKitPermissionRequest* request);
  WebKitPermissionState state(WebKitPermissionStateQuery* query) const;
};

// One open dialog, and the requests of one origin that wait for it. Owned by
// the dialog.
struct PermissionQuestion {
  PermissionRequests* owner = nullptr;  // cleared when the owner goes first
  std::string origin;
  GtkDialog* dialog = nullptr;
  std::vector<GObjectPtr<WebKitPermissionRequest>> requests;
  guint input_delay = 0;  // the timer that lets the buttons take input again

  PermissionQuestion() = default;
  PermissionQuestion(const PermissionQuestion&) = delete;
  PermissionQuestion& operator=(const PermissionQuestion&) = delete;
  ~PermissionQuestion() {
    if (input_delay != 0) g_source_remove(input_delay);
    // Closed without an answer: refused this time, asked again next time.
    for (auto& request : requests) webkit_permission_request_deny(request.get());
    if (owner != nullptr) owner->open_questions_.erase(origin);
  }

  void answered(PermissionAnswer answer) {
    if (owner != nullptr) owner->answer(origin, answer);
  }

  // The buttons take no input until the delay is over, from now.
  void hold_input();
};

namespace {

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               PermissionView* state) {
  state->request(view, request);
  return TRUE;
}

gboolean on_query_permission_state(WebKitWebView*, WebKitPermissionStateQuery* query,
                                   PermissionView* state) {
  webkit_permission_state_query_finish(query, state->state(query));
  return TRUE;
}

void on_question_response(GtkDialog* dialog, gint response, PermissionQuestion* question) {
  if (response == GTK_RESPONSE_ACCEPT) question->answered(PermissionAnswer::kAllow);
  if (response == GTK_RESPONSE_REJECT) question->answered(PermissionAnswer::kDeny);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_question_mapped(GtkWidget*, PermissionQuestion* question) { question->hold_input(); }

void on_question_active(GObject* dialog, GParamSpec*, PermissionQuestion* question) {
  if (gtk_window_is_active(GTK_WINDOW(dialog))) question->hold_input();
}

gboolean on_input_delay_over(gpointer data) {
  auto* question = static_cast<PermissionQuestion*>(data);
  question->input_delay = 0;
  gtk_dialog_set_response_sensitive(question->dialog, GTK_RESPONSE_ACCEPT, TRUE);
  gtk_dialog_set_response_sensitive(question->dialog, GTK_RESPONSE_REJECT, TRUE);
  return G_SOURCE_REMOVE;
}

}  // namespace

void PermissionQuestion::hold_input() {
  gtk_dialog_set_response_sensitive(dialog, GTK_RESPONSE_ACCEPT, FALSE);
  gtk_dialog_set_response_sensitive(dialog, GTK_RESPONSE_REJECT, FALSE);
  if (input_delay != 0) g_source_remove(input_delay);
  input_delay = g_timeout_add(kAnswerDelayMs, on_input_delay_over, this);
}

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
  views_.push_back(std::make_unique<PermissionView>(PermissionView{this, window, label}));
  PermissionView* state = views_.back().get();
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), state);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), state);
}

bool PermissionRequests::is_trusted(const PermissionView& view, const std::string& origin) const {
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

void PermissionView::request(WebKitWebView* view, WebKitPermissionRequest* request) {
  PermissionRequests& self = *owner;
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) || !self.asked_.notifications) {
    webkit_permission_request_deny(request);
    return;
  }
  // The engine does not say which frame asked; the window's document answers
  // for it, and a page the window has navigated to is judged as itself.
  const char* uri = webkit_web_view_get_uri(view);
  const std::string origin = document_origin(uri != nullptr ? uri : "", self.local_scheme_);
  if (!self.is_trusted(*this, origin)) {
    webkit_permission_request_deny(request);
    return;
  }
  if (auto answer = self.answers_.find(kNotifications, origin)) {
    if (*answer == PermissionAnswer::kAllow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return;
  }
  self.ask(*this, request, origin);
}

WebKitPermissionState PermissionView::state(WebKitPermissionStateQuery* query) const {
  const PermissionRequests& self = *owner;
  if (!self.asked_.notifications ||
      g_strcmp0(webkit_permission_state_query_get_name(query), kNotifications) != 0) {
    return WEBKIT_PERMISSION_STATE_DENIED;
  }
  // The engine names the top document's origin whichever frame asks, so the
  // state must be one that every frame of the page may hear: a grant would
  // tell a frame of any other origin what the user allowed the page. The
  // page itself still finds its grant in Notification.permission, and
  // asking again is granted without a dialog.
  g_autofree char* origin =
      webkit_security_origin_to_string(webkit_permission_state_query_get_security_origin(query));
  if (origin == nullptr || !self.is_trusted(*this, origin)) return WEBKIT_PERMISSION_STATE_DENIED;
  return self.answers_.find(kNotifications, origin) == PermissionAnswer::kDeny
             ? WEBKIT_PERMISSION_STATE_DENIED
             : WEBKIT_PERMISSION_STATE_PROMPT;
}

void PermissionRequests::ask(PermissionView& view, WebKitPermissionRequest* request,
                             const std::string& origin) {
  g_object_ref(request);
  if (auto open = open_questions_.find(origin); open != open_questions_.end()) {
    open->second->requests.emplace_back(request);
    return;
  }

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
  // No default response: Enter chooses nothing, only a button does.
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), tr("Block"), GTK_RESPONSE_REJECT, tr("Allow"),
                         GTK_RESPONSE_ACCEPT, nullptr);

  auto& question = own_with(dialog, std::make_unique<PermissionQuestion>());
  question.owner = this;
  question.origin = origin;
  question.dialog = GTK_DIALOG(dialog);
  question.requests.emplace_back(request);
  open_questions_[origin] = &question;
  question.hold_input();
  g_signal_connect(dialog, "response", G_CALLBACK(on_question_response), &question);
  g_signal_connect(dialog, "map", G_CALLBACK(on_question_mapped), &question);
  g_signal_connect(dialog, "notify::is-active", G_CALLBACK(on_question_active), &question);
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
