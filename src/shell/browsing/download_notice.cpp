#include "shell/browsing/download_notice.h"

#include <gio/gio.h>

#include <utility>
#include <vector>

#include "shell/core/download_open.h"
#include "shell/desktop/desktop_launch.h"
#include "shell/support/gobject_ptr.h"
#include "shell/support/object_state.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

// Long enough to reach for "Open" after a look at the notice.
constexpr guint kLingerSeconds = 20;
// How often a notice that outlived its time looks again whether the user
// still has it in hand.
constexpr guint kAttentionCheckSeconds = 1;
constexpr int kMaxWidthChars = 48;

GtkWidget* new_button(const char* label) {
  GtkWidget* button = gtk_button_new_with_label(label);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(button, TRUE);
  // Named for assistive technology whatever the toolkit derives.
  atk_object_set_name(gtk_widget_get_accessible(button), label);
  return button;
}

void on_area_remove(GtkContainer* area, GtkWidget*, gpointer) {
  g_autoptr(GList) rows = gtk_container_get_children(area);
  if (rows == nullptr) gtk_widget_hide(GTK_WIDGET(area));
}

// Whether `widget` is `row` or inside it.
bool is_within(GtkWidget* widget, GtkWidget* row) {
  return widget != nullptr && (widget == row || gtk_widget_is_ancestor(widget, row));
}

// What the type database says of a saved file, asked off the main thread.
struct TypeQuery {
  std::string name;
  std::function<void(bool)> answer;
};

void on_type_known(GObject* file, GAsyncResult* result, gpointer data) {
  std::unique_ptr<TypeQuery> query(static_cast<TypeQuery*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GFileInfo) info = g_file_query_info_finish(G_FILE(file), result, &error);
  if (info == nullptr) return;  // no type, no "Open"
  // By its name alone, as a file manager shows it, and by name and content,
  // as the desktop picks its application. (g_content_type_can_be_executable
  // holds for every text type, a CSV report too, so the executable types are
  // asked for by name.)
  std::vector<std::string> types;
  g_autofree char* by_name = g_content_type_guess(query->name.c_str(), nullptr, 0, nullptr);
  if (by_name != nullptr) types.emplace_back(by_name);
  if (const char* by_content = g_file_info_get_content_type(info)) types.emplace_back(by_content);
  const guint32 mode = g_file_info_get_attribute_uint32(info, G_FILE_ATTRIBUTE_UNIX_MODE);
  const bool open =
      offers_open(types, (mode & 0111) != 0, [](std::string_view type, std::string_view ancestor) {
        return g_content_type_is_a(std::string(type).c_str(), std::string(ancestor).c_str()) !=
               FALSE;
      });
  query->answer(open);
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
  g_signal_connect(area, "remove", G_CALLBACK(on_area_remove), nullptr);
  return area;
}

void on_cancel_clicked(GtkButton*, DownloadNotice* notice) { notice->cancel(); }
void on_open_clicked(GtkButton*, DownloadNotice* notice) { notice->open(); }
void on_show_clicked(GtkButton*, DownloadNotice* notice) { notice->show_in_folder(); }

void on_dismiss_clicked(GtkButton*, DownloadNotice* notice) {
  notice->hand_focus_back();
  gtk_widget_destroy(notice->row_);  // ends `notice`
}

gboolean on_row_crossing(GtkWidget*, GdkEventCrossing* event, DownloadNotice* notice) {
  // Onto or off one of its own buttons is no leaving.
  if (event->detail != GDK_NOTIFY_INFERIOR) notice->hovered_ = event->type == GDK_ENTER_NOTIFY;
  return FALSE;
}

gboolean on_linger_end(gpointer data) {
  auto* notice = static_cast<DownloadNotice*>(data);
  if (notice->holds_attention()) {
    notice->linger_source_ = g_timeout_add_seconds(kAttentionCheckSeconds, on_linger_end, notice);
    return G_SOURCE_REMOVE;
  }
  notice->linger_source_ = 0;
  gtk_widget_destroy(notice->row_);  // ends `notice`
  return G_SOURCE_REMOVE;
}

std::weak_ptr<DownloadNotice> DownloadNotice::show(GtkWidget* area, const std::string& name,
                                                   std::function<void()> cancel) {
  std::shared_ptr<DownloadNotice> notice(new DownloadNotice);
  notice->on_cancel_ = std::move(cancel);
  notice->self_ = notice;
  notice->build(name);
  // The row owns the notice; destroying the row (dismissed, or gone by
  // itself) ends it, and with it every weak reference the download holds.
  own_with(notice->row_, std::make_unique<std::shared_ptr<DownloadNotice>>(notice));
  gtk_box_pack_start(GTK_BOX(area), notice->row_, FALSE, FALSE, 0);
  gtk_widget_show_all(notice->row_);
  gtk_widget_show(area);
  return notice;
}

void DownloadNotice::build(const std::string& name) {
  // An event box, for the pointer's comings and goings over the notice.
  row_ = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(row_), FALSE);
  gtk_widget_add_events(row_, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(row_, "enter-notify-event", G_CALLBACK(on_row_crossing), this);
  g_signal_connect(row_, "leave-notify-event", G_CALLBACK(on_row_crossing), this);
  // A screen reader presents a notification as it appears.
  AtkObject* accessible = gtk_widget_get_accessible(row_);
  atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
  atk_object_set_name(accessible, name.c_str());

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "app-notification");
  gtk_box_pack_start(GTK_BOX(box), build_text(name), TRUE, TRUE, 0);
  build_buttons(box);
  gtk_container_add(GTK_CONTAINER(row_), box);
  set_status(tr("Downloading…"));
}

GtkWidget* DownloadNotice::build_text(const std::string& name) {
  GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  title_ = gtk_label_new(name.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(title_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(title_), kMaxWidthChars);
  gtk_label_set_xalign(GTK_LABEL(title_), 0);
  status_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  gtk_label_set_line_wrap(GTK_LABEL(status_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(status_), kMaxWidthChars);
  bar_ = gtk_progress_bar_new();
  gtk_widget_set_size_request(bar_, 240, -1);
  atk_object_set_name(gtk_widget_get_accessible(bar_), name.c_str());
  gtk_box_pack_start(GTK_BOX(text), title_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text), bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text), status_, FALSE, FALSE, 0);
  return text;
}

void DownloadNotice::build_buttons(GtkWidget* box) {
  cancel_ = new_button(tr("Cancel"));
  open_ = new_button(tr("Open"));
  show_ = new_button(tr("Show in folder"));
  gtk_widget_show(cancel_);
  g_signal_connect(cancel_, "clicked", G_CALLBACK(on_cancel_clicked), this);
  g_signal_connect(open_, "clicked", G_CALLBACK(on_open_clicked), this);
  g_signal_connect(show_, "clicked", G_CALLBACK(on_show_clicked), this);

  dismiss_ = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(dismiss_), GTK_RELIEF_NONE);
  gtk_widget_set_valign(dismiss_, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(dismiss_, tr("Dismiss"));
  atk_object_set_name(gtk_widget_get_accessible(dismiss_), tr("Dismiss"));
  g_signal_connect(dismiss_, "clicked", G_CALLBACK(on_dismiss_clicked), this);
  for (GtkWidget* button : {cancel_, open_, show_, dismiss_}) {
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  }
}

DownloadNotice::~DownloadNotice() {
  if (linger_source_ != 0) g_source_remove(linger_source_);
}

void DownloadNotice::set_status(const char* text) {
  gtk_label_set_text(GTK_LABEL(status_), text);
  atk_object_set_description(gtk_widget_get_accessible(row_), text);
}

void DownloadNotice::progress(double fraction, std::uint64_t received_bytes) {
  if (fraction >= 0) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), fraction);
  } else {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
  }
  // The label only: the notice's description stays "Downloading…", so that
  // assistive technology is not told of every byte.
  g_autofree char* size = g_format_size(received_bytes);
  gtk_label_set_text(GTK_LABEL(status_), size);
}

void DownloadNotice::saved(const std::string& path) {
  path_ = path;
  g_autofree char* name = g_filename_display_basename(path.c_str());
  gtk_label_set_text(GTK_LABEL(title_), name);
  atk_object_set_name(gtk_widget_get_accessible(row_), name);
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  g_autofree char* folder_name = g_filename_display_basename(folder);
  g_autofree char* status = g_strdup_printf(tr("Saved in %s"), folder_name);
  set_status(status);
  gtk_widget_show(show_);
  offer_open_if_safe();
  ended();
}

void DownloadNotice::offer_open_if_safe() {
  g_autoptr(GFile) file = g_file_new_for_path(path_.c_str());
  g_autofree char* name = g_path_get_basename(path_.c_str());
  auto* query = new TypeQuery{name, [weak = self_](bool open) {
                                if (auto notice = weak.lock(); notice && open) {
                                  gtk_widget_show(notice->open_);
                                }
                              }};
  g_file_query_info_async(
      file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_UNIX_MODE,
      G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, G_PRIORITY_DEFAULT, nullptr, on_type_known, query);
}

void DownloadNotice::failed(const std::string& reason) {
  set_status(reason.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(status_), "error");
  ended();
}

void DownloadNotice::ended() {
  // Cancel goes; the keyboard focus, if it was there, stays in the notice.
  if (gtk_widget_has_focus(cancel_)) gtk_widget_grab_focus(dismiss_);
  gtk_widget_hide(bar_);
  gtk_widget_hide(cancel_);
  // The outcome is news: a screen reader is told the notification shows.
  atk_object_notify_state_change(gtk_widget_get_accessible(row_), ATK_STATE_SHOWING, TRUE);
  if (linger_source_ != 0) g_source_remove(linger_source_);
  linger_source_ = g_timeout_add_seconds(kLingerSeconds, on_linger_end, this);
}

bool DownloadNotice::holds_attention() const {
  if (hovered_) return true;
  GtkWidget* toplevel = gtk_widget_get_toplevel(row_);
  return GTK_IS_WINDOW(toplevel) && is_within(gtk_window_get_focus(GTK_WINDOW(toplevel)), row_);
}

void DownloadNotice::hand_focus_back() {
  // The focus would be nowhere once the notice is gone, a stop that a screen
  // reader has nothing to say of: it goes back to what the notices float
  // over (the web view).
  GtkWidget* toplevel = gtk_widget_get_toplevel(row_);
  if (!GTK_IS_WINDOW(toplevel) || !is_within(gtk_window_get_focus(GTK_WINDOW(toplevel)), row_)) {
    return;
  }
  GtkWidget* area = gtk_widget_get_parent(row_);
  GtkWidget* overlay = area != nullptr ? gtk_widget_get_parent(area) : nullptr;
  GtkWidget* under =
      overlay != nullptr && GTK_IS_BIN(overlay) ? gtk_bin_get_child(GTK_BIN(overlay)) : nullptr;
  if (under != nullptr) gtk_widget_grab_focus(under);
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
