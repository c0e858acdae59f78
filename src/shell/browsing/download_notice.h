#pragma once
// The small notice over the bottom of a web view that tells the user about
// one download: its name and progress, then "Open" (not for files that would
// run) and "Show in folder", or the failure in plain words. Assistive
// technology hears it as a notification with its name and status. It can be
// dismissed and goes by itself a while after the download ended, but not
// while it has the keyboard focus or the pointer over it.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace shell {

// The place that notices stack up in: a box to float over the bottom of the
// web view, as small as its notices, so the page stays reachable around it.
// Hidden while empty, also after its window's gtk_widget_show_all.
GtkWidget* new_download_notice_area();

class DownloadNotice {
 public:
  // Adds a notice for `name` to `area`. The notice lives as long as its row:
  // the answer expires once the user dismissed it or it went by itself.
  // `cancel` is run when the user cancels the download.
  static std::weak_ptr<DownloadNotice> show(GtkWidget* area, const std::string& name,
                                            std::function<void()> cancel);

  ~DownloadNotice();
  DownloadNotice(const DownloadNotice&) = delete;
  DownloadNotice& operator=(const DownloadNotice&) = delete;

  // `fraction` in 0..1, or negative when the size is not known.
  void progress(double fraction, std::uint64_t received_bytes);
  void saved(const std::string& path);
  void failed(const std::string& reason);

 private:
  DownloadNotice() = default;
  void build(const std::string& name);
  GtkWidget* build_text(const std::string& name);
  void build_buttons(GtkWidget* box);
  void set_status(const char* text);
  void offer_open_if_safe();
  void ended();
  bool holds_attention() const;
  void hand_focus_back();
  void cancel();
  void open();
  void show_in_folder();

  friend void on_cancel_clicked(GtkButton*, DownloadNotice*);
  friend void on_open_clicked(GtkButton*, DownloadNotice*);
  friend void on_show_clicked(GtkButton*, DownloadNotice*);
  friend void on_dismiss_clicked(GtkButton*, DownloadNotice*);
  friend gboolean on_row_crossing(GtkWidget*, GdkEventCrossing*, DownloadNotice*);
  friend gboolean on_linger_end(gpointer);

  GtkWidget* row_ = nullptr;  // owned by the area
  GtkWidget* title_ = nullptr;
  GtkWidget* status_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  GtkWidget* open_ = nullptr;
  GtkWidget* show_ = nullptr;
  GtkWidget* dismiss_ = nullptr;
  std::string path_;
  std::function<void()> on_cancel_;
  std::weak_ptr<DownloadNotice> self_;  // for answers that may come after the row is gone
  guint linger_source_ = 0;
  bool hovered_ = false;
};

}  // namespace shell
