#pragma once
// The answers to pages' permission requests. Only the pages that the access
// policy trusts may ask, and only for what the product lets them ask
// (PermissionSettings): the user is asked once per origin with a small
// dialog, and the answer is kept in a file of the web view's data directory.
// Every other request (geolocation, camera, microphone, screen capture,
// clipboard, pointer lock, device information, storage access, media keys,
// and anything of an untrusted page) is refused without asking; the page goes
// on working either way.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/access_policy.h"
#include "shell/core/permission_answers.h"
#include "shell/core/settings.h"

namespace shell {

struct PermissionView;
struct PermissionQuestion;

class PermissionRequests {
 public:
  // `policy` must outlive this. `answers_file` is read now and written on
  // every answer; `local_scheme` is the scheme of the shell's own pages, which
  // the question names `app_name`.
  PermissionRequests(const AccessPolicy& policy, PermissionSettings asked, std::string answers_file,
                     std::string local_scheme, std::string app_name);
  ~PermissionRequests();
  PermissionRequests(const PermissionRequests&) = delete;
  PermissionRequests& operator=(const PermissionRequests&) = delete;

  // New web processes of `context` start with the remembered notification
  // answers, so a page that only checks Notification.permission sees them.
  void serve(WebKitWebContext* context);
  // Answers the requests and permission queries of `view`, the web view of
  // the window `label`.
  void serve(WebKitWebView* view, GtkWindow* window, const std::string& label);

 private:
  friend struct PermissionView;
  friend struct PermissionQuestion;
  static void on_initialize(WebKitWebContext*, gpointer);
  bool is_trusted(const PermissionView& view, const std::string& origin) const;
  void ask(PermissionView& view, WebKitPermissionRequest* request, const std::string& origin);
  void answer(const std::string& origin, PermissionAnswer answer);

  const AccessPolicy& policy_;
  PermissionSettings asked_;
  std::string answers_file_;
  std::string local_scheme_;
  std::string app_name_;
  PermissionAnswers answers_;
  std::vector<std::string> window_labels_;
  std::vector<std::unique_ptr<PermissionView>> views_;
  std::map<std::string, PermissionQuestion*> open_questions_;  // by origin: one dialog each
};

}  // namespace shell
