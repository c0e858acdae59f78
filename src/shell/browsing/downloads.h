#pragma once
// What happens to a download that a page starts (a download link, an
// attachment, a blob: or data: link). It is saved only when the page may
// start it (core/download_start.h): a trusted page in the main frame, or a
// user's gesture; any other is cancelled before it writes anything. It is
// saved into the user's download folder (else the home folder) under its
// suggested name made safe, never over an existing file ("report (1).csv"),
// written under a temporary name beside the target and renamed once
// complete, so a failed or cancelled download leaves nothing behind (also one
// still running when the application ends). A notice over the bottom of the
// web view shows it, and closing the window while downloads run asks first.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <set>
#include <string>

#include "shell/core/access_policy.h"
#include "shell/support/gobject_ptr.h"
#include "shell/support/policy_decider.h"

namespace shell {

namespace downloads_internal {
class Download;
struct View;
}  // namespace downloads_internal

class Downloads {
 public:
  // `policy` must outlive this: the pages it trusts start downloads by
  // themselves. `local_scheme` is the scheme of the shell's own pages.
  Downloads(const AccessPolicy& policy, std::string local_scheme);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Saves every download of `context` so; once, before its first download.
  void serve(WebKitWebContext* context);

  // Downloads of `view`, the web view of the window `label`, show their
  // notices in `notices` (new_download_notice_area, over the view's bottom);
  // the user closing `window` while downloads run is asked first (an exit
  // that the application requests is not). Answers the policy decider that
  // learns, from every decision of the view, what each download is judged by;
  // it takes none, so it comes first.
  PolicyDecider serve(WebKitWebView* view, GtkWindow* window, GtkWidget* notices,
                      const std::string& label);

  // Whether a download is still being written.
  bool in_progress() const;

  // When the application ends: cancels the downloads still running and waits,
  // a little at most, for the engine to let go of their files, then removes
  // what is left of them. Main thread, once the main loop has ended.
  void end();

 private:
  friend class downloads_internal::Download;
  friend struct downloads_internal::View;
  friend void on_download_started(WebKitWebContext*, WebKitDownload*, Downloads*);

  void start(WebKitDownload* download);
  GtkWidget* notices_of(WebKitWebView* view) const;

  const AccessPolicy& policy_;
  std::string local_scheme_;
  GObjectPtr<WebKitWebContext> context_;
  gulong started_handler_ = 0;
  std::set<downloads_internal::Download*> downloads_;  // every one alive
  // The final paths that running downloads claimed, so two downloads of one
  // name never pick the same file.
  std::set<std::string> claimed_paths_;
  std::map<WebKitWebView*, downloads_internal::View*> views_;
};

// A policy decider: a response the server marks as an attachment is meant to
// be saved, even when the engine could show its type (an exported CSV
// report), so it is downloaded rather than shown.
bool save_attachments(WebKitWebView* view, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type);

}  // namespace shell
