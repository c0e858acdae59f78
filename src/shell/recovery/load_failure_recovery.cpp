#include "shell/recovery/load_failure_recovery.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/core/retry_backoff.h"
#include "shell/recovery/load_failure_cause.h"
#include "shell/recovery/load_failure_page.h"
#include "shell/support/object_state.h"

namespace shell {
namespace {

// Reports of the network that come this soon after one that was acted on are
// taken for the same change (µs).
constexpr gint64 kSameNetworkChange = gint64{3} * G_USEC_PER_SEC;

// The engine's network process hears of each change of network on its own,
// and gives up every connection under way when it does: an attempt made
// before it has heard is cancelled. For this long after a report of a
// network a cancelled connection is taken for that (µs); shorter than the
// network library's own limit on a TLS handshake, the other cause of one.
constexpr gint64 kNetworkUnsettled = gint64{8} * G_USEC_PER_SEC;

// How long after such a cancellation the address is tried again.
constexpr guint kCancelledRetryMs = 500;

bool is_web_address(const char* uri) {
  return uri != nullptr && (g_str_has_prefix(uri, "https:") || g_str_has_prefix(uri, "http:"));
}

guint milliseconds(std::chrono::milliseconds wait) { return static_cast<guint>(wait.count()); }

class LoadFailureRecovery {
 public:
  LoadFailureRecovery(WebKitWebView* view, GtkWindow* window, LoadFailurePage page,
                      std::string title, RecoveryTargets targets);
  ~LoadFailureRecovery();
  LoadFailureRecovery(const LoadFailureRecovery&) = delete;
  LoadFailureRecovery& operator=(const LoadFailureRecovery&) = delete;

  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

  // What the engine and the desktop report, from the handlers below.
  bool load_failed(const char* uri, const GError* error);
  void certificate_failed(const char* uri, GTlsCertificateFlags errors);
  void load_changed(WebKitLoadEvent event);
  void web_process_ended() { committed_ = false; }
  void window_shown_changed();
  void network_changed(bool available);
  void retry_due();
  void shown_check();
  void answer_limit_reached();

 private:
  void failed(LoadFailureKind kind, std::string uri);
  void show_page();
  void press_button();
  void retry();
  void watch_for_answer();
  bool window_shown() const;
  bool is_own(const std::string& uri) const;
  bool cancelled_by_network_change(const GError* error) const;
  void cancel_timer();
  void cancel_answer_watch();

  WebKitWebView* view_;
  GtkWindow* window_;  // cleared by GObject when the window goes first
  LoadFailurePage page_;
  std::string title_;  // the heading when the page gives none
  RecoveryTargets targets_;
  GNetworkMonitor* monitor_;  // a reference of our own to the desktop's monitor

  std::string failed_uri_;  // the address that failed; empty while nothing failed
  bool own_ = false;        // it is one of the application's own, tried again
  std::optional<LoadFailureKind> kind_;
  std::string opening_;     // the page address the shell is opening
  bool showing_ = false;    // the shell's page is in the window
  bool committed_ = false;  // a page of any kind has been in the window
  bool retry_due_ = false;  // a retry came due while the window was not shown
  RetryBackoff backoff_;
  guint timer_ = 0;
  guint answer_watch_ = 0;  // runs out when a load of the shell's has no answer in time
  bool network_went_down_ = false;
  gint64 network_retry_at_ = G_MININT64 / 2;   // monotonic µs of the last network attempt
  gint64 network_report_at_ = G_MININT64 / 2;  // monotonic µs of the last report of a network
  guint shown_check_ = 0;
};

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                        LoadFailureRecovery* self) {
  return self->load_failed(uri, error) ? TRUE : FALSE;
}

gboolean on_load_failed_with_tls_errors(WebKitWebView*, const char* uri, GTlsCertificate*,
                                        GTlsCertificateFlags errors, LoadFailureRecovery* self) {
  if (!is_web_address(uri)) return FALSE;
  self->certificate_failed(uri, errors);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, LoadFailureRecovery* self) {
  self->load_changed(event);
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                               LoadFailureRecovery* self) {
  self->web_process_ended();
}

gboolean on_window_state_changed(GtkWidget*, GdkEvent*, LoadFailureRecovery* self) {
  self->window_shown_changed();
  return FALSE;
}

void on_network_changed(GNetworkMonitor*, gboolean available, LoadFailureRecovery* self) {
  self->network_changed(available != FALSE);
}

gboolean on_retry_timer(gpointer self) {
  static_cast<LoadFailureRecovery*>(self)->retry_due();
  return G_SOURCE_REMOVE;
}

gboolean on_shown_check(gpointer self) {
  static_cast<LoadFailureRecovery*>(self)->shown_check();
  return G_SOURCE_REMOVE;
}

gboolean on_answer_limit(gpointer self) {
  static_cast<LoadFailureRecovery*>(self)->answer_limit_reached();
  return G_SOURCE_REMOVE;
}

LoadFailureRecovery::LoadFailureRecovery(WebKitWebView* view, GtkWindow* window,
                                         LoadFailurePage page, std::string title,
                                         RecoveryTargets targets)
    : view_(view),
      window_(window),
      page_(std::move(page)),
      title_(std::move(title)),
      targets_(std::move(targets)),
      monitor_(G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()))) {
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors),
                   this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_window_state_changed), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state_changed), this);
  g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
}

LoadFailureRecovery::~LoadFailureRecovery() {
  cancel_timer();
  cancel_answer_watch();
  if (shown_check_ != 0) g_source_remove(shown_check_);
  g_signal_handlers_disconnect_by_data(monitor_, this);
  g_object_unref(monitor_);
  g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
}

// Only the shell opens its page, and only at the address it has just made:
// not the page's own history, not a link or a script of any page.
bool LoadFailureRecovery::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  WebKitNavigationAction* action = navigation_action_of(decision, type);
  if (action == nullptr) return false;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr || !is_load_failure_page(uri)) return false;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !opening_.empty() &&
      opening_ == uri) {
    opening_.clear();
    return false;
  }
  webkit_policy_decision_ignore(decision);
  // Reloading the shell's page (F5) means what its button says.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD) {
    cancel_timer();
    press_button();
  }
  return true;
}

bool LoadFailureRecovery::load_failed(const char* uri, const GError* error) {
  if (!is_web_address(uri)) return false;
  if (cancelled_by_network_change(error) && is_own(uri)) {
    // Not a failure of the address: the page that stands keeps its reason,
    // and the address is tried again in a moment.
    failed_uri_ = uri;
    own_ = true;
    cancel_timer();
    timer_ = g_timeout_add(kCancelledRetryMs, on_retry_timer, this);
    return true;
  }
  auto kind = classify_load_error(error, g_network_monitor_get_network_available(monitor_));
  if (!kind) return false;
  failed(*kind, uri);
  return true;
}

void LoadFailureRecovery::certificate_failed(const char* uri, GTlsCertificateFlags errors) {
  // Never an exception for the certificate: the page offers no way past it.
  failed(classify_certificate_errors(errors), uri);
}

void LoadFailureRecovery::load_changed(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) {
    watch_for_answer();
    return;
  }
  if (event != WEBKIT_LOAD_COMMITTED) return;
  cancel_answer_watch();
  committed_ = true;
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri != nullptr && is_load_failure_page(uri)) {
    showing_ = true;
    return;
  }
  // A page of its own is in the window: whatever failed before is over.
  showing_ = false;
  retry_due_ = false;
  failed_uri_.clear();
  own_ = false;
  kind_.reset();
  backoff_.reset();
  cancel_timer();
}

// The window's state is settled only once its event has been handled, so it
// is read from an idle turn of the loop.
void LoadFailureRecovery::window_shown_changed() {
  if (retry_due_ && shown_check_ == 0) shown_check_ = g_idle_add(on_shown_check, this);
}

void LoadFailureRecovery::shown_check() {
  shown_check_ = 0;
  if (retry_due_ && window_shown()) retry();
}

void LoadFailureRecovery::network_changed(bool available) {
  if (!available) {
    network_went_down_ = true;
    return;
  }
  network_report_at_ = g_get_monotonic_time();
  // The desktop tells of one change more than once (GLib's netlink monitor
  // again about a second later): one attempt for it, unless the network
  // went away in between.
  if (!network_went_down_ && network_report_at_ - network_retry_at_ < kSameNetworkChange) {
    return;
  }
  network_went_down_ = false;
  network_retry_at_ = network_report_at_;
  if (failed_uri_.empty() || !own_) return;
  // A new network: the old waits say nothing about it, and an attempt still
  // under way started on the old one.
  backoff_.reset();
  cancel_timer();
  retry();
}

void LoadFailureRecovery::retry_due() {
  timer_ = 0;
  retry();
}

void LoadFailureRecovery::answer_limit_reached() {
  answer_watch_ = 0;
  const char* uri = webkit_web_view_get_uri(view_);
  if (!webkit_web_view_is_loading(view_) || !is_web_address(uri)) return;
  std::string address = uri;
  // The shell's page may already stand, with the attempt still pending behind it.
  webkit_web_view_stop_loading(view_);
  failed(classify_no_answer(g_network_monitor_get_network_available(monitor_)), std::move(address));
}

void LoadFailureRecovery::failed(LoadFailureKind kind, std::string uri) {
  cancel_timer();
  cancel_answer_watch();
  const bool same = showing_ && kind_ == kind && failed_uri_ == uri;
  own_ = is_own(uri);
  failed_uri_ = std::move(uri);
  kind_ = kind;
  if (!same) show_page();
  if (own_ && !is_secure_connection_failure(kind)) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(backoff_.next());
    timer_ = g_timeout_add(milliseconds(wait), on_retry_timer, this);
  }
}

void LoadFailureRecovery::show_page() {
  std::optional<std::string> way_back;
  if (!own_) way_back = targets_.start_address;
  opening_ = load_failure_page_url(
      describe_load_failure(page_, title_, *kind_, failed_uri_, std::move(way_back)));
  webkit_web_view_load_uri(view_, opening_.c_str());
}

void LoadFailureRecovery::press_button() {
  if (own_) {
    retry();
  } else if (!failed_uri_.empty()) {
    webkit_web_view_load_uri(view_, targets_.start_address.c_str());
  }
}

// Only ever an address of the application's own: a foreign one is left to
// the user, through the way back.
void LoadFailureRecovery::retry() {
  if (failed_uri_.empty() || !own_) return;
  if (!window_shown()) {
    // Tried once the user can see the window again.
    retry_due_ = true;
    return;
  }
  retry_due_ = false;
  webkit_web_view_load_uri(view_, failed_uri_.c_str());
}

// Only the shell's own loads are held to the limit: the window's first page,
// and those from the shell's page (its retries and its button). While a page
// of the window's own navigates, that page stays shown, and the wait is its.
void LoadFailureRecovery::watch_for_answer() {
  if (!is_web_address(webkit_web_view_get_uri(view_)) || (committed_ && !showing_)) return;
  cancel_answer_watch();
  answer_watch_ = g_timeout_add(milliseconds(page_.answer_limit), on_answer_limit, this);
}

bool LoadFailureRecovery::window_shown() const {
  if (window_ == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window_))) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  return gdk != nullptr && (gdk_window_get_state(gdk) &
                            (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) == 0;
}

bool LoadFailureRecovery::is_own(const std::string& uri) const {
  return uri == targets_.start_address || (targets_.own && targets_.own(uri));
}

// The network stack reports a connection it gave up as cancelled; the
// engine's own stops come in its own domain.
bool LoadFailureRecovery::cancelled_by_network_change(const GError* error) const {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) &&
         g_get_monotonic_time() - network_report_at_ < kNetworkUnsettled;
}

void LoadFailureRecovery::cancel_timer() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
}

void LoadFailureRecovery::cancel_answer_watch() {
  if (answer_watch_ != 0) g_source_remove(answer_watch_);
  answer_watch_ = 0;
}

}  // namespace

PolicyDecider recover_load_failures(WebKitWebView* view, GtkWindow* window,
                                    const LoadFailurePage& page, std::string fallback_title,
                                    RecoveryTargets targets) {
  auto& recovery =
      own_with(view, std::make_unique<LoadFailureRecovery>(
                         view, window, page, std::move(fallback_title), std::move(targets)));
  return [&recovery](WebKitWebView*, WebKitPolicyDecision* decision,
                     WebKitPolicyDecisionType type) { return recovery.decide(decision, type); };
}

}  // namespace shell
