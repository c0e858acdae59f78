#include "shell/browsing/find_bar.h"

#include <memory>
#include <string>

#include "shell/support/gobject_ptr.h"
#include "shell/support/object_state.h"
#include "shell/support/translation.h"

namespace shell {

class FindBar {
 public:
  FindBar(WebKitWebView* web_view, GtkBox* bar_place)
      : view(web_view),
        place(bar_place),
        finder(
            WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(web_view)))) {}
  ~FindBar() {
    g_signal_handlers_disconnect_by_data(finder.get(), this);
    if (focus_timer != 0) g_source_remove(focus_timer);
  }
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  WebKitWebView* view;
  GtkBox* place;  // where the bar goes, which owns this state
  // Held so that its handlers can be taken off whichever of the view and the
  // bar goes first.
  GObjectPtr<WebKitFindController> finder;
  GtkWidget* bar = nullptr;       // the GtkSearchBar, once the bar is first opened
  GtkWidget* entry = nullptr;     // its GtkSearchEntry
  GtkWidget* status = nullptr;    // the number of matches, or that there is none
  bool closing_key_down = false;  // Escape is down in the field
  guint focus_timer = 0;          // gives the page the focus should the release not come
};

namespace {

// Counting stops here, so that a short text in a long page costs little.
constexpr guint kMaxCountedMatches = 1000;

constexpr auto kFindOptions = static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE |
                                                             WEBKIT_FIND_OPTIONS_WRAP_AROUND);

WebKitFindController* finder(const FindBar& bar) { return bar.finder.get(); }

const char* text_of(const FindBar& bar) { return gtk_entry_get_text(GTK_ENTRY(bar.entry)); }

void say(const FindBar& bar, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(bar.status), text.c_str());
}

void search(FindBar& bar) {
  const char* text = text_of(bar);
  if (*text == '\0') {
    webkit_find_controller_search_finish(finder(bar));
    say(bar, "");
    return;
  }
  webkit_find_controller_search(finder(bar), text, kFindOptions, kMaxCountedMatches);
  webkit_find_controller_count_matches(finder(bar), text, kFindOptions, kMaxCountedMatches);
}

void on_search_changed(GtkSearchEntry*, FindBar* bar) { search(*bar); }

void on_activate(GtkEntry*, FindBar* bar) { find_again(*bar, false); }

void on_next_match(GtkSearchEntry*, FindBar* bar) { find_again(*bar, false); }

void on_previous_match(GtkSearchEntry*, FindBar* bar) { find_again(*bar, true); }

// Shift+Enter: the entry's own activate does not tell Shift apart. Escape
// closes the bar (the entry's own binding); its release is awaited.
gboolean on_entry_key_press(GtkWidget*, GdkEventKey* event, FindBar* bar) {
  if (event->keyval == GDK_KEY_Escape) {
    bar->closing_key_down = true;
    return FALSE;
  }
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                     event->keyval == GDK_KEY_ISO_Enter;
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (!enter || mods != GDK_SHIFT_MASK) return FALSE;
  find_again(*bar, true);
  return TRUE;
}

void on_counted_matches(WebKitFindController*, guint count, FindBar* bar) {
  if (count == 0) {
    say(*bar, tr("Not found"));
  } else if (count >= kMaxCountedMatches) {
    g_autofree char* text = g_strdup_printf(tr("More than %u matches"), kMaxCountedMatches - 1);
    say(*bar, text);
  } else {
    g_autofree char* text = g_strdup_printf(tr_plural("%u match", "%u matches", count), count);
    say(*bar, text);
  }
}

void on_failed_to_find_text(WebKitFindController*, FindBar* bar) { say(*bar, tr("Not found")); }

void give_focus_back(FindBar& bar) {
  if (bar.focus_timer != 0) g_source_remove(bar.focus_timer);
  bar.focus_timer = 0;
  bar.closing_key_down = false;
  if (gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar.bar))) return;
  gtk_widget_grab_focus(GTK_WIDGET(bar.view));
}

// The page gets the focus back once the key that closed the bar is up: the
// engine, handed that key's release alone, takes the next key pressed for
// its missing press and drops it. The release reaches the field as long as
// the field keeps the focus; should the field lose it first, the page gets
// the focus at once.
constexpr guint kFocusCheckMs = 100;

gboolean on_focus_check(gpointer data) {
  auto* bar = static_cast<FindBar*>(data);
  if (bar->closing_key_down && gtk_widget_has_focus(bar->entry)) return G_SOURCE_CONTINUE;
  bar->focus_timer = 0;  // ended by the answer below
  give_focus_back(*bar);
  return G_SOURCE_REMOVE;
}

gboolean on_entry_key_release(GtkWidget*, GdkEventKey* event, FindBar* bar) {
  if (event->keyval == GDK_KEY_Escape && bar->closing_key_down) give_focus_back(*bar);
  return FALSE;
}

// Closed by Escape or its close button: the highlights go, and the page gets
// the keys again.
void on_search_mode_changed(GObject*, GParamSpec*, FindBar* bar) {
  if (gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar->bar))) return;
  webkit_find_controller_search_finish(finder(*bar));
  say(*bar, "");
  if (!bar->closing_key_down) {
    give_focus_back(*bar);
    return;
  }
  if (bar->focus_timer == 0) bar->focus_timer = g_timeout_add(kFocusCheckMs, on_focus_check, bar);
}

GtkWidget* new_bar_content(FindBar& bar) {
  bar.entry = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(bar.entry), 30);
  gtk_entry_set_placeholder_text(GTK_ENTRY(bar.entry), tr("Find in page"));
  AtkObject* accessible = gtk_widget_get_accessible(bar.entry);
  atk_object_set_name(accessible, tr("Find in page"));

  bar.status = gtk_label_new("");
  // Read out as it changes, so a screen reader says how many were found.
  atk_object_set_role(gtk_widget_get_accessible(bar.status), ATK_ROLE_STATUSBAR);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(box), bar.entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), bar.status, FALSE, FALSE, 0);
  return box;
}

// The bar's widgets are made when it first opens: most windows never show
// it, and a shown bar costs the window's process the toolkit's search widgets
// and their icons from the start.
void build(FindBar& bar) {
  GtkWidget* widget = gtk_search_bar_new();
  bar.bar = widget;
  gtk_container_add(GTK_CONTAINER(widget), new_bar_content(bar));
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(widget), GTK_ENTRY(bar.entry));
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(widget), TRUE);

  g_signal_connect(bar.entry, "search-changed", G_CALLBACK(on_search_changed), &bar);
  g_signal_connect(bar.entry, "activate", G_CALLBACK(on_activate), &bar);
  g_signal_connect(bar.entry, "next-match", G_CALLBACK(on_next_match), &bar);
  g_signal_connect(bar.entry, "previous-match", G_CALLBACK(on_previous_match), &bar);
  g_signal_connect(bar.entry, "key-press-event", G_CALLBACK(on_entry_key_press), &bar);
  g_signal_connect(bar.entry, "key-release-event", G_CALLBACK(on_entry_key_release), &bar);
  g_signal_connect(widget, "notify::search-mode-enabled", G_CALLBACK(on_search_mode_changed), &bar);
  g_signal_connect(finder(bar), "counted-matches", G_CALLBACK(on_counted_matches), &bar);
  g_signal_connect(finder(bar), "failed-to-find-text", G_CALLBACK(on_failed_to_find_text), &bar);
  gtk_box_pack_start(bar.place, widget, FALSE, FALSE, 0);
  gtk_widget_show_all(widget);
}

}  // namespace

FindBar& new_find_bar(WebKitWebView* view, GtkBox* place) {
  return own_with(place, std::make_unique<FindBar>(view, place));
}

void open_find_bar(FindBar& bar) {
  if (bar.bar == nullptr) build(bar);
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar.bar), TRUE);
  gtk_widget_grab_focus(bar.entry);
  gtk_editable_select_region(GTK_EDITABLE(bar.entry), 0, -1);
}

bool find_again(FindBar& bar, bool backwards) {
  if (bar.bar == nullptr || !gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar.bar))) {
    open_find_bar(bar);
    search(bar);
  }
  if (*text_of(bar) == '\0') return false;
  if (backwards) {
    webkit_find_controller_search_previous(finder(bar));
  } else {
    webkit_find_controller_search_next(finder(bar));
  }
  return true;
}

}  // namespace shell
