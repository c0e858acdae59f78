#include "shell/browsing/downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/browsing/download_navigations.h"
#include "shell/browsing/download_notice.h"
#include "shell/core/download_name.h"
#include "shell/core/download_start.h"
#include "shell/support/object_state.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

constexpr int kMaxNumber = 9999;
// How long the end of the application waits for cancelled downloads.
constexpr gint64 kEndWaitMicroseconds = gint64{2} * G_USEC_PER_SEC;

std::string download_folder() {
  const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (configured != nullptr && *configured != '\0' && g_mkdir_with_parents(configured, 0755) == 0) {
    return configured;
  }
  return g_get_home_dir();
}

std::string join(const std::string& folder, const std::string& name) {
  g_autofree char* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
  return path;
}

// Renames without ever replacing: EEXIST when `to` exists. File systems
// without RENAME_NOREPLACE get a hard link and an unlink, which fails the same.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  g_unlink(from.c_str());
  return 0;
}

std::string failure_text(const GError* error) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    return tr("The download was cancelled.");
  }
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
    return tr("The file could not be saved in the download folder.");
  }
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK)) {
    return tr("The connection broke before the file was complete.");
  }
  return tr("The download failed.");
}

std::optional<std::string> header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The download's request and what led to it.
DownloadStart start_of(WebKitDownload* download, const DownloadNavigations& navigations) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  SoupMessageHeaders* headers =
      request != nullptr ? webkit_uri_request_get_http_headers(request) : nullptr;
  return DownloadStart{.uri = uri != nullptr ? uri : "",
                       .referer = header(headers, "Referer"),
                       .fetch_site = header(headers, "Sec-Fetch-Site"),
                       .navigation = navigations.behind(uri)};
}

}  // namespace

namespace downloads_internal {

// One download from its start to its end, owned by its WebKitDownload.
class Download {
 public:
  Download(Downloads& owner, WebKitDownload* download, bool refused)
      : owner_(&owner), download_(download), refused_(refused), ended_(refused) {
    owner_->downloads_.insert(this);
  }
  ~Download() {
    discard();
    if (owner_ != nullptr) owner_->downloads_.erase(this);
  }
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  WebKitDownload* download() const { return download_; }
  const std::string& temporary() const { return temporary_; }
  bool running() const { return !ended_; }
  // The owner is gone (the application ends): nothing of it may be touched.
  void orphan() { owner_ = nullptr; }

  void decide_destination(const char* suggested) {
    if (refused_) return;  // cancelled already; it gets no place to write to
    folder_ = download_folder();
    name_ = safe_download_name(suggested != nullptr ? suggested : "", tr("download"));
    const std::string target = free_path(0);
    std::string temporary = target + ".XXXXXX.part";
    int fd = g_mkstemp_full(temporary.data(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      end_with_failure(tr("The file could not be saved in the download folder."));
      webkit_download_cancel(download_);
      return;
    }
    close(fd);
    temporary_ = temporary;
    target_ = target;
    if (owner_ != nullptr) owner_->claimed_paths_.insert(target_);
    g_autofree char* uri = g_filename_to_uri(temporary_.c_str(), nullptr, nullptr);
    // The temporary file is ours (made above): the engine writes into it.
    webkit_download_set_allow_overwrite(download_, TRUE);
    webkit_download_set_destination(download_, uri);
    g_autofree char* shown = g_filename_display_basename(target_.c_str());
    notice(shown, [](DownloadNotice&) {});
  }

  void received() {
    if (ended_) return;
    WebKitURIResponse* response = webkit_download_get_response(download_);
    const guint64 total = response ? webkit_uri_response_get_content_length(response) : 0;
    const guint64 received = webkit_download_get_received_data_length(download_);
    const double fraction =
        total > 0 ? static_cast<double>(received) / static_cast<double>(total) : -1;
    notice(name_, [&](DownloadNotice& n) { n.progress(fraction, received); });
  }

  void fail(const GError* error) {
    if (ended_) return;
    discard();
    end_with_failure(failure_text(error));
  }

  void finish() {
    if (ended_ || temporary_.empty()) return;
    // The name chosen at the start may have been taken meanwhile; the next
    // free number is used then, and nothing is ever replaced.
    for (int n = 0; n <= kMaxNumber; ++n) {
      const std::string path = n == 0 ? target_ : free_path(n);
      const int error = rename_no_replace(temporary_, path);
      if (error == 0) {
        ended_ = true;
        temporary_.clear();
        release_target();
        notice(name_, [&](DownloadNotice& notice) { notice.saved(path); });
        return;
      }
      if (error != EEXIST) break;
    }
    discard();
    end_with_failure(tr("The file could not be saved in the download folder."));
  }

  void cancel() {
    if (!ended_) webkit_download_cancel(download_);
  }

 private:
  void end_with_failure(const std::string& reason) {
    ended_ = true;
    notice(name_.empty() ? fallback_name() : name_, [&](DownloadNotice& n) { n.failed(reason); });
  }

  bool is_taken(const std::string& path) const {
    if (owner_ != nullptr && owner_->claimed_paths_.count(path) != 0) return true;
    GStatBuf status;
    return g_lstat(path.c_str(), &status) == 0 || errno != ENOENT;  // a dangling link too
  }

  std::string free_path(int from) const {
    for (int n = from; n < kMaxNumber; ++n) {
      std::string path = join(folder_, numbered_download_name(name_, n));
      if (!is_taken(path)) return path;
    }
    return join(folder_, numbered_download_name(name_, kMaxNumber));
  }

  std::string fallback_name() const {
    WebKitURIRequest* request = webkit_download_get_request(download_);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    g_autofree char* base = uri ? g_path_get_basename(uri) : nullptr;
    return safe_download_name(base ? base : "", tr("download"));
  }

  void release_target() {
    if (target_.empty()) return;
    if (owner_ != nullptr) owner_->claimed_paths_.erase(target_);
    target_.clear();  // another download may claim the name now
  }

  void discard() {
    if (!temporary_.empty()) {
      g_unlink(temporary_.c_str());
      temporary_.clear();
    }
    release_target();
  }

  // Runs `update` on the notice, first showing one when there is none yet.
  template <typename Update>
  void notice(const std::string& name, Update update) {
    auto shown = notice_.lock();
    if (!shown && !notice_shown_ && owner_ != nullptr) {
      GtkWidget* area = owner_->notices_of(webkit_download_get_web_view(download_));
      if (area == nullptr) return;
      notice_shown_ = true;
      // The notice may outlive the download: its Cancel reaches it only
      // while it lives.
      notice_ = DownloadNotice::show(area, name, [alive = std::weak_ptr<Download*>(self_)] {
        if (auto self = alive.lock()) (*self)->cancel();
      });
      shown = notice_.lock();
    }
    if (shown) update(*shown);
  }

  Downloads* owner_;
  WebKitDownload* download_;  // not owned: it owns this
  bool refused_;              // the page may not start it: cancelled, shown nowhere
  bool ended_;
  std::string folder_;
  std::string name_;
  std::string target_;         // the final path claimed at the start
  std::string temporary_;      // beside the target while the engine writes
  bool notice_shown_ = false;  // once dismissed, no new notice pops up
  std::weak_ptr<DownloadNotice> notice_;
  std::shared_ptr<Download*> self_ = std::make_shared<Download*>(this);
};

// A web view whose downloads are served, owned by the view. Its window
// lives as long: the view goes when the window does.
struct View {
  Downloads* owner = nullptr;
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  GtkWidget* notices = nullptr;
  std::string label;
  DownloadNavigations navigations;
  GtkWidget* question = nullptr;  // asking before the window closes
  bool closing = false;           // the user said to close all the same

  ~View();
  void ask_before_closing();
};

}  // namespace downloads_internal

using downloads_internal::Download;
using downloads_internal::View;

namespace {

gboolean on_decide_destination(WebKitDownload*, gchar* suggested, Download* download) {
  download->decide_destination(suggested);
  return TRUE;
}

void on_received_data(WebKitDownload*, guint64, Download* download) { download->received(); }

void on_failed(WebKitDownload*, GError* error, Download* download) { download->fail(error); }

void on_finished(WebKitDownload*, Download* download) { download->finish(); }

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit,
                         View* view) {
  view->navigations.offered_by_menu(hit);
  return FALSE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, View* view) {
  if (view->closing || view->owner == nullptr || !view->owner->in_progress()) return FALSE;
  view->ask_before_closing();
  return TRUE;
}

void on_question_response(GtkDialog* dialog, gint response, View* view) {
  // Hidden, not destroyed: it is asked again the next time, and destroying
  // a window that assistive technology has read leaves the accessibility
  // bridge stale objects to complain of.
  gtk_widget_hide(GTK_WIDGET(dialog));
  if (response != GTK_RESPONSE_ACCEPT) return;  // Cancel, Escape, the dialog closed
  // Closed as the user asked at first: the window goes, and with it the
  // application, which cancels the downloads and removes their files.
  view->closing = true;
  gtk_window_close(view->window);
}

void on_question_destroy(GtkWidget*, View* view) { view->question = nullptr; }

}  // namespace

namespace downloads_internal {

View::~View() {
  if (owner != nullptr) owner->views_.erase(view);
  g_signal_handlers_disconnect_by_data(window, this);
  if (question != nullptr) {
    g_signal_handlers_disconnect_by_data(question, this);
    gtk_widget_destroy(question);
  }
}

void View::ask_before_closing() {
  if (question == nullptr) {
    question =
        gtk_message_dialog_new(window, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                               "%s", tr("Downloads are in progress. Quit anyway?"));
    gtk_dialog_add_buttons(GTK_DIALOG(question), tr("Cancel"), GTK_RESPONSE_CANCEL, tr("Quit"),
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Staying is the answer that loses nothing: Enter gives it.
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
    g_signal_connect(question, "response", G_CALLBACK(on_question_response), this);
    g_signal_connect(question, "destroy", G_CALLBACK(on_question_destroy), this);
  }
  gtk_widget_grab_focus(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL));
  gtk_window_present(GTK_WINDOW(question));
}

}  // namespace downloads_internal

void on_download_started(WebKitWebContext*, WebKitDownload* download, Downloads* downloads) {
  downloads->start(download);
}

Downloads::Downloads(const AccessPolicy& policy, std::string local_scheme)
    : policy_(policy), local_scheme_(std::move(local_scheme)) {}

Downloads::~Downloads() {
  if (context_ && started_handler_ != 0) {
    g_signal_handler_disconnect(context_.get(), started_handler_);
  }
  for (Download* download : downloads_) download->orphan();
  for (auto& [web_view, view] : views_) view->owner = nullptr;
}

void Downloads::serve(WebKitWebContext* context) {
  context_.reset(static_cast<WebKitWebContext*>(g_object_ref(context)));
  started_handler_ =
      g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), this);
}

PolicyDecider Downloads::serve(WebKitWebView* view, GtkWindow* window, GtkWidget* notices,
                               const std::string& label) {
  auto owned = std::make_unique<View>();
  owned->owner = this;
  owned->view = view;
  owned->window = window;
  owned->notices = notices;
  owned->label = label;
  auto& state = own_with(view, std::move(owned));
  views_[view] = &state;
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &state);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &state);
  return [navigations = &state.navigations](WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type) {
    navigations->record(decision, type);
    return false;
  };
}

void Downloads::start(WebKitDownload* download) {
  auto view = views_.find(webkit_download_get_web_view(download));
  // A download of no served view is none that a page started: refused too.
  bool allowed = false;
  if (view != views_.end()) {
    const std::string& label = view->second->label;
    allowed = may_start_download(
        start_of(download, view->second->navigations), local_scheme_,
        [&](const PageOrigin& origin) { return policy_.trusts(label, label, origin); });
  }
  auto& state = own_with(download, std::make_unique<Download>(*this, download, !allowed));
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), &state);
  g_signal_connect(download, "received-data", G_CALLBACK(on_received_data), &state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), &state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), &state);
  if (!allowed) {
    g_message(
        "a download that no user's gesture asked for, and no trusted page's main frame, "
        "was refused");
    webkit_download_cancel(download);
  }
}

GtkWidget* Downloads::notices_of(WebKitWebView* view) const {
  auto found = views_.find(view);
  return found != views_.end() ? found->second->notices : nullptr;
}

bool Downloads::in_progress() const {
  for (const Download* download : downloads_) {
    if (download->running()) return true;
  }
  return false;
}

void Downloads::end() {
  std::vector<std::string> files;
  std::vector<GObjectPtr<WebKitDownload>> running;
  for (Download* download : downloads_) {
    if (download->temporary().empty()) continue;
    files.push_back(download->temporary());
    // The engine writes beside the destination first, under this suffix.
    files.push_back(download->temporary() + ".wkdownload");
    running.emplace_back(static_cast<WebKitDownload*>(g_object_ref(download->download())));
  }
  if (running.empty()) return;
  for (const auto& download : running) webkit_download_cancel(download.get());
  // The network process lets go of the files a moment after the cancellation
  // is reported; the application ending first would leave them behind.
  const auto left = [&files] {
    for (const std::string& file : files) {
      if (g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) return true;
    }
    return false;
  };
  const gint64 deadline = g_get_monotonic_time() + kEndWaitMicroseconds;
  while (left() && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10000);
  }
  for (const std::string& file : files) g_unlink(file.c_str());
}

bool save_attachments(WebKitWebView*, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  WebKitURIResponse* response =
      webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return false;
  g_autofree char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr) ||
      g_ascii_strcasecmp(disposition, "attachment") != 0) {
    return false;
  }
  webkit_policy_decision_download(decision);
  return true;
}

}  // namespace shell
