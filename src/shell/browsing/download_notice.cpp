#include "shell/browsing/download_notice.h"

#include <utility>

#include "shell/desktop/desktop_launch.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

constexpr char kNoticeKey[] = "shell-download-notice";
// Long enough to reach for "Open" after a look at the notice.
constexpr guint kLingerSeconds = 20;

GtkWidget* new_button(const char* label) {
  GtkWidget* button = gtk_button_new_with_label(label);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(button, TRUE);
  return button;
}

template <typename Method>
void on_click(GtkWidget* button, DownloadNotice* notice, Method method) {
  struct Call {
    DownloadNotice* notice;
    Method method;
  };
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        auto* call = static_cast<Call*>(data);
        (call->notice->*(call->method))();
      }),
      new Call{notice, method}, +[](gpointer data, GClosure*) { delete static_cast<Call*>(data); },
      GConnectFlags{});
}

}  // namespace

GtkWidget* new_download_notice_area() {
  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area, GTK_ALIGN_END);
  gtk_widget_set_margin_bottom(area, 12);
  // Shown only while it holds a notice, so that no empty overlay window sits
  // over the page (the page would not repaint the place a notice left).
  gtk_widget_set_no_show_all(area, TRUE);
  g_signal_connect(area, "remove", G_CALLBACK(+[](GtkContainer* container, GtkWidget*, gpointer) {
                     g_autoptr(GList) rows = gtk_container_get_children(container);
                     if (rows == nullptr) gtk_widget_hide(GTK_WIDGET(container));
                   }),
                   nullptr);
  return area;
}

std::weak_ptr<DownloadNotice> DownloadNotice::show(GtkWidget* area, const std::string& name,
                                                   std::function<void()> cancel) {
  std::shared_ptr<DownloadNotice> notice(new DownloadNotice);
  notice->on_cancel_ = std::move(cancel);
  notice->self_ = notice;

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(row), "app-notification");
  notice->row_ = row;

  GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  notice->title_ = gtk_label_new(name.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(notice->title_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(notice->title_), 48);
  gtk_label_set_xalign(GTK_LABEL(notice->title_), 0);
  notice->status_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(notice->status_), 0);
  gtk_label_set_line_wrap(GTK_LABEL(notice->status_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(notice->status_), 48);
  notice->bar_ = gtk_progress_bar_new();
  gtk_widget_set_size_request(notice->bar_, 240, -1);
  gtk_box_pack_start(GTK_BOX(text), notice->title_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text), notice->bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text), notice->status_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);

  notice->cancel_ = new_button(tr("Cancel"));
  notice->open_ = new_button(tr("Open"));
  notice->show_ = new_button(tr("Show in folder"));
  gtk_widget_show(notice->cancel_);
  for (GtkWidget* button : {notice->cancel_, notice->open_, notice->show_}) {
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
  }
  DownloadNotice* self = notice.get();
  on_click(notice->cancel_, self, &DownloadNotice::cancel);
  on_click(notice->open_, self, &DownloadNotice::open);
  on_click(notice->show_, self, &DownloadNotice::show_in_folder);

  GtkWidget* dismiss = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(dismiss), GTK_RELIEF_NONE);
  gtk_widget_set_valign(dismiss, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(dismiss, tr("Dismiss"));
  atk_object_set_name(gtk_widget_get_accessible(dismiss), tr("Dismiss"));
  g_signal_connect_swapped(dismiss, "clicked", G_CALLBACK(gtk_widget_destroy), row);
  gtk_box_pack_start(GTK_BOX(row), dismiss, FALSE, FALSE, 0);

  // The row owns the notice; destroying the row (dismissed, or gone by
  // itself) ends it, and with it every weak reference the download holds.
  g_object_set_data_full(
      G_OBJECT(row), kNoticeKey, new std::shared_ptr<DownloadNotice>(notice),
      +[](gpointer data) { delete static_cast<std::shared_ptr<DownloadNotice>*>(data); });
  g_signal_connect(row, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     g_object_set_data(G_OBJECT(widget), kNoticeKey, nullptr);
                   }),
                   nullptr);

  gtk_box_pack_start(GTK_BOX(area), row, FALSE, FALSE, 0);
  gtk_widget_show_all(row);
  gtk_widget_show(area);
  return notice;
}

DownloadNotice::~DownloadNotice() {
  if (linger_source_ != 0) g_source_remove(linger_source_);
}

void DownloadNotice::progress(double fraction, std::uint64_t received_bytes) {
  if (fraction >= 0) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), fraction);
  } else {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
  }
  g_autofree char* size = g_format_size(received_bytes);
  gtk_label_set_text(GTK_LABEL(status_), size);
}

void DownloadNotice::saved(const std::string& path) {
  path_ = path;
  g_autofree char* name = g_filename_display_basename(path.c_str());
  gtk_label_set_text(GTK_LABEL(title_), name);
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  g_autofree char* folder_name = g_filename_display_basename(folder);
  g_autofree char* status = g_strdup_printf(tr("Saved in %s"), folder_name);
  gtk_label_set_text(GTK_LABEL(status_), status);
  gtk_widget_show(open_);
  gtk_widget_show(show_);
  ended();
}

void DownloadNotice::failed(const std::string& reason) {
  gtk_label_set_text(GTK_LABEL(status_), reason.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(status_), "error");
  ended();
}

void DownloadNotice::ended() {
  gtk_widget_hide(bar_);
  gtk_widget_hide(cancel_);
  if (linger_source_ != 0) g_source_remove(linger_source_);
  linger_source_ = g_timeout_add_seconds(
      kLingerSeconds,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<DownloadNotice*>(data);
        self->linger_source_ = 0;
        gtk_widget_destroy(self->row_);  // ends `self`
        return G_SOURCE_REMOVE;
      },
      this);
}

void DownloadNotice::cancel() {
  if (on_cancel_) on_cancel_();
}

void DownloadNotice::open() {
  g_autofree char* uri = g_filename_to_uri(path_.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  launch_default_for_uri(uri, row_, [weak = self_](const std::string& error) {
    if (auto notice = weak.lock(); notice && !error.empty()) {
      notice->failed(tr("No application could open the file."));
    }
  });
}

void DownloadNotice::show_in_folder() {
  shell::show_in_folder(path_, [weak = self_](const std::string& error) {
    if (auto notice = weak.lock(); notice && !error.empty()) {
      notice->failed(tr("The folder could not be shown."));
    }
  });
}

}  // namespace shell
