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

bool is_web_address(const char* uri) {
  return uri != nullptr && (g_str_has_prefix(uri, "https:") || g_str_has_prefix(uri, "http:"));
}

class LoadFailureRecovery {
 public:
  LoadFailureRecovery(WebKitWebView* view, GtkWindow* window, LoadFailurePage page,
                      std::string title)
      : view_(view),
        window_(window),
        page_(std::move(page)),
        title_(std::move(title)),
        monitor_(G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()))) {
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(on_window_shown_changed), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_shown_changed), this);
    g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
  }

  ~LoadFailureRecovery() {
    cancel_timer();
    if (shown_check_ != 0) g_source_remove(shown_check_);
    g_signal_handlers_disconnect_by_data(monitor_, this);
    g_object_unref(monitor_);
    g_signal_handlers_disconnect_by_data(view_, this);
    if (window_) {
      g_signal_handlers_disconnect_by_data(window_, this);
      g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
  }

  LoadFailureRecovery(const LoadFailureRecovery&) = delete;
  LoadFailureRecovery& operator=(const LoadFailureRecovery&) = delete;

  // Takes navigations and new windows into the shell's page: only the one the
  // shell itself is opening goes on.
  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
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
      retry();
    }
    return true;
  }

 private:
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                 gpointer data) {
    auto* self = static_cast<LoadFailureRecovery*>(data);
    if (!is_web_address(uri)) return FALSE;
    auto kind = classify_load_error(error, g_network_monitor_get_network_available(self->monitor_));
    if (!kind) return FALSE;
    self->failed(*kind, uri);
    return TRUE;
  }

  static gboolean on_tls_failed(WebKitWebView*, const char* uri, GTlsCertificate*,
                                GTlsCertificateFlags errors, gpointer data) {
    if (!is_web_address(uri)) return FALSE;
    // Never an exception for the certificate: the page offers no way past it.
    static_cast<LoadFailureRecovery*>(data)->failed(classify_certificate_errors(errors), uri);
    return TRUE;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<LoadFailureRecovery*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (uri != nullptr && is_load_failure_page(uri)) {
      self->showing_ = true;
      return;
    }
    // A page of its own is in the window: whatever failed before is over.
    self->showing_ = false;
    self->retry_due_ = false;
    self->failed_uri_.clear();
    self->kind_.reset();
    self->backoff_.reset();
    self->cancel_timer();
  }

  // Only the shell opens its page, and only at the address it has just made:
  // not the page's own history, not a link or a script of any page.
  // The window's state is settled only once its event has been handled, so
  // it is read from an idle turn of the loop.
  static gboolean on_window_shown_changed(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<LoadFailureRecovery*>(data);
    if (self->retry_due_ && self->shown_check_ == 0) {
      self->shown_check_ = g_idle_add(on_shown_check, self);
    }
    return FALSE;
  }

  static gboolean on_shown_check(gpointer data) {
    auto* self = static_cast<LoadFailureRecovery*>(data);
    self->shown_check_ = 0;
    if (self->retry_due_ && self->window_shown()) self->retry();
    return G_SOURCE_REMOVE;
  }

  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
    auto* self = static_cast<LoadFailureRecovery*>(data);
    if (!available) {
      self->network_went_down_ = true;
      return;
    }
    // The desktop tells of one change more than once (GLib's netlink monitor
    // again about a second later): one attempt for it, unless the network
    // went away in between.
    const gint64 now = g_get_monotonic_time();
    if (!self->network_went_down_ && now - self->network_retry_at_ < kSameNetworkChange) return;
    self->network_went_down_ = false;
    self->network_retry_at_ = now;
    if (self->failed_uri_.empty()) return;
    // A new network: the old waits say nothing about it, and an attempt still
    // under way started on the old one.
    self->backoff_.reset();
    self->cancel_timer();
    self->retry();
  }

  void failed(LoadFailureKind kind, const char* uri) {
    cancel_timer();
    const bool same = showing_ && kind_ == kind && failed_uri_ == uri;
    failed_uri_ = uri;
    kind_ = kind;
    if (!same) show_page();
    if (!is_secure_connection_failure(kind)) {
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(backoff_.next());
      timer_ = g_timeout_add(static_cast<guint>(wait.count()), on_timer, this);
    }
  }

  void show_page() {
    opening_ = load_failure_page_url(describe_load_failure(page_, title_, *kind_, failed_uri_));
    webkit_web_view_load_uri(view_, opening_.c_str());
  }

  static gboolean on_timer(gpointer data) {
    auto* self = static_cast<LoadFailureRecovery*>(data);
    self->timer_ = 0;
    self->retry();
    return G_SOURCE_REMOVE;
  }

  void retry() {
    if (failed_uri_.empty()) return;
    if (!window_shown()) {
      // Tried once the user can see the window again.
      retry_due_ = true;
      return;
    }
    retry_due_ = false;
    webkit_web_view_load_uri(view_, failed_uri_.c_str());
  }

  bool window_shown() const {
    if (window_ == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window_))) return false;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    return gdk != nullptr && (gdk_window_get_state(gdk) &
                              (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) == 0;
  }

  void cancel_timer() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
  }

  WebKitWebView* view_;
  GtkWindow* window_;  // cleared by GObject when the window goes first
  LoadFailurePage page_;
  std::string title_;         // the heading when the page gives none
  GNetworkMonitor* monitor_;  // a reference of our own to the desktop's monitor

  std::string failed_uri_;  // the address to try again; empty while nothing failed
  std::optional<LoadFailureKind> kind_;
  std::string opening_;     // the page address the shell is opening
  bool showing_ = false;    // the shell's page is in the window
  bool retry_due_ = false;  // a retry came due while the window was not shown
  RetryBackoff backoff_;
  guint timer_ = 0;
  bool network_went_down_ = false;
  gint64 network_retry_at_ = G_MININT64 / 2;  // monotonic µs of the last network attempt
  guint shown_check_ = 0;
};

}  // namespace

PolicyDecider recover_load_failures(WebKitWebView* view, GtkWindow* window,
                                    const LoadFailurePage& page, std::string fallback_title) {
  auto& recovery = own_with(
      view, std::make_unique<LoadFailureRecovery>(view, window, page, std::move(fallback_title)));
  return [&recovery](WebKitWebView*, WebKitPolicyDecision* decision,
                     WebKitPolicyDecisionType type) { return recovery.decide(decision, type); };
}

}  // namespace shell
