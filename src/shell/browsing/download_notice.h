#pragma once
// The small notice over the bottom of a web view that tells the user about
// one download: its name and progress, then "Open" and "Show in folder", or
// the failure in plain words. It can be dismissed and goes by itself a while
// after the download ended.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace shell {

// The place that notices stack up in: a box over the bottom of the web view,
// as small as its notices, so the page stays reachable around it.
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
  void ended();
  void cancel();
  void open();
  void show_in_folder();

  GtkWidget* row_ = nullptr;  // owned by the area
  GtkWidget* title_ = nullptr;
  GtkWidget* status_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  GtkWidget* open_ = nullptr;
  GtkWidget* show_ = nullptr;
  std::string path_;
  std::function<void()> on_cancel_;
  std::weak_ptr<DownloadNotice> self_;  // for answers that may come after the row is gone
  guint linger_source_ = 0;
};

}  // namespace shell
