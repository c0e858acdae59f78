#include "shell/browsing/downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/browsing/download_notice.h"
#include "shell/core/download_name.h"
#include "shell/support/gobject_ptr.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

constexpr char kAreaKey[] = "shell-download-notice-area";
constexpr char kStateKey[] = "shell-download";
constexpr int kMaxNumber = 9999;
// How long the end of the application waits for cancelled downloads.
constexpr gint64 kEndWaitMicroseconds = gint64{2} * G_USEC_PER_SEC;

class Download;

// Downloads between their start and their end, and the final paths that they
// have claimed, so two downloads of one name never pick the same file.
std::set<Download*>& running() {
  static std::set<Download*> downloads;
  return downloads;
}

std::set<std::string>& claimed_paths() {
  static std::set<std::string> paths;
  return paths;
}

std::string download_folder() {
  const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (configured != nullptr && *configured != '\0' && g_mkdir_with_parents(configured, 0755) == 0) {
    return configured;
  }
  return g_get_home_dir();
}

bool is_taken(const std::string& path) {
  if (claimed_paths().count(path) != 0) return true;
  GStatBuf status;
  return g_lstat(path.c_str(), &status) == 0 || errno != ENOENT;  // a dangling link too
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

// One download from its start to its end, owned by its WebKitDownload.
class Download {
 public:
  explicit Download(WebKitDownload* download) : download_(download) { running().insert(this); }
  ~Download() {
    discard();
    running().erase(this);
  }
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  WebKitDownload* download() const { return download_; }
  const std::string& temporary() const { return temporary_; }

  void decide_destination(const char* suggested) {
    folder_ = download_folder();
    name_ = safe_download_name(suggested != nullptr ? suggested : "", tr("download"));
    const std::string target = free_path(0);
    std::string temporary = target + ".XXXXXX.part";
    int fd = g_mkstemp_full(temporary.data(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      failed_ = true;
      notice(name_, [](DownloadNotice& n) {
        n.failed(tr("The file could not be saved in the download folder."));
      });
      webkit_download_cancel(download_);
      return;
    }
    close(fd);
    temporary_ = temporary;
    target_ = target;
    claimed_paths().insert(target_);
    g_autofree char* uri = g_filename_to_uri(temporary_.c_str(), nullptr, nullptr);
    // The temporary file is ours (made above): the engine writes into it.
    webkit_download_set_allow_overwrite(download_, TRUE);
    webkit_download_set_destination(download_, uri);
    g_autofree char* shown = g_filename_display_basename(target_.c_str());
    notice(shown, [](DownloadNotice&) {});
  }

  void received() {
    if (failed_) return;
    WebKitURIResponse* response = webkit_download_get_response(download_);
    const guint64 total = response ? webkit_uri_response_get_content_length(response) : 0;
    const guint64 received = webkit_download_get_received_data_length(download_);
    const double fraction =
        total > 0 ? static_cast<double>(received) / static_cast<double>(total) : -1;
    notice(name_, [&](DownloadNotice& n) { n.progress(fraction, received); });
  }

  void fail(const GError* error) {
    if (failed_) return;
    failed_ = true;
    discard();
    const std::string reason = failure_text(error);
    notice(name_.empty() ? fallback_name() : name_, [&](DownloadNotice& n) { n.failed(reason); });
  }

  void finish() {
    if (failed_ || temporary_.empty()) return;
    // The name chosen at the start may have been taken meanwhile; the next
    // free number is used then, and nothing is ever replaced.
    for (int n = 0; n <= kMaxNumber; ++n) {
      const std::string path = n == 0 ? target_ : free_path(n);
      const int error = rename_no_replace(temporary_, path);
      if (error == 0) {
        temporary_.clear();
        release_target();
        notice(name_, [&](DownloadNotice& notice) { notice.saved(path); });
        return;
      }
      if (error != EEXIST) break;
    }
    failed_ = true;
    discard();
    notice(name_, [](DownloadNotice& n) {
      n.failed(tr("The file could not be saved in the download folder."));
    });
  }

 private:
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
    claimed_paths().erase(target_);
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
    if (!shown && !notice_shown_) {
      WebKitWebView* view = webkit_download_get_web_view(download_);
      auto* area =
          view ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kAreaKey)) : nullptr;
      if (area == nullptr) return;
      notice_shown_ = true;
      WebKitDownload* download = download_;
      notice_ = DownloadNotice::show(area, name, [download] {
        // Only while the download runs: the button may outlive it.
        for (Download* running_download : running()) {
          if (running_download->download_ == download) {
            webkit_download_cancel(download);
            break;
          }
        }
      });
      shown = notice_.lock();
    }
    if (shown) update(*shown);
  }

  WebKitDownload* download_;  // not owned: it owns this
  std::string folder_;
  std::string name_;
  std::string target_;     // the final path claimed at the start
  std::string temporary_;  // beside the target while the engine writes
  bool failed_ = false;
  bool notice_shown_ = false;  // once dismissed, no new notice pops up
  std::weak_ptr<DownloadNotice> notice_;
};

Download* state_of(gpointer data) { return static_cast<Download*>(data); }

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  auto* state = new Download(download);
  g_object_set_data_full(
      G_OBJECT(download), kStateKey, state, +[](gpointer data) { delete state_of(data); });
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload*, gchar* suggested, gpointer data) -> gboolean {
                     state_of(data)->decide_destination(suggested);
                     return TRUE;
                   }),
                   state);
  g_signal_connect(
      download, "received-data",
      G_CALLBACK(+[](WebKitDownload*, guint64, gpointer data) { state_of(data)->received(); }),
      state);
  g_signal_connect(download, "failed",
                   G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer data) {
                     state_of(data)->fail(error);
                   }),
                   state);
  g_signal_connect(download, "finished",
                   G_CALLBACK(+[](WebKitDownload*, gpointer data) { state_of(data)->finish(); }),
                   state);
}

}  // namespace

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

void save_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void end_downloads() {
  std::vector<std::string> files;
  std::vector<GObjectPtr<WebKitDownload>> downloads;
  for (Download* running_download : running()) {
    if (running_download->temporary().empty()) continue;
    files.push_back(running_download->temporary());
    // The engine writes beside the destination first, under this suffix.
    files.push_back(running_download->temporary() + ".wkdownload");
    downloads.emplace_back(GObjectPtr<WebKitDownload>(
        static_cast<WebKitDownload*>(g_object_ref(running_download->download()))));
  }
  if (downloads.empty()) return;
  for (const auto& download : downloads) webkit_download_cancel(download.get());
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

void show_downloads_in(WebKitWebView* view, GtkWidget* area) {
  g_object_set_data(G_OBJECT(view), kAreaKey, area);
}

}  // namespace shell
