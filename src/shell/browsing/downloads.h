#pragma once
// What happens to a download that a page starts (a download link, an
// attachment, a blob: or data: link): it is saved into the user's download
// folder (else the home folder) under its suggested name made safe, never
// over an existing file ("report (1).csv"), written under a temporary name
// beside the target and renamed once complete, so a failed or cancelled
// download leaves nothing behind (also one cut short by its window closing,
// which the engine cancels). A notice over the bottom of the web view
// shows it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/support/policy_decider.h"

namespace shell {

// Saves every download of `context` so.
void save_downloads(WebKitWebContext* context);

// Downloads of `view` show their notices in `area` (new_download_notice_area).
void show_downloads_in(WebKitWebView* view, GtkWidget* area);

// A policy decider: a response the server marks as an attachment is meant to
// be saved, even when the engine could show its type (an exported CSV
// report), so it is downloaded rather than shown.
bool save_attachments(WebKitWebView* view, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type);

// When the application ends: cancels the downloads still running and waits,
// a little at most, for the engine to let go of their files, then removes
// what is left of them. Main thread, once the main loop has ended.
void end_downloads();

}  // namespace shell
