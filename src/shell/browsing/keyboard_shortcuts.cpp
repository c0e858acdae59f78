#include "shell/browsing/keyboard_shortcuts.h"

#include <memory>

#include "shell/browsing/developer_tools.h"
#include "shell/core/zoom_steps.h"
#include "shell/support/private_file.h"

namespace shell {
namespace {

struct Shortcuts {
  WebKitWebView* view;
  FindBar* find_bar;
  std::string zoom_file;
};

double remembered_zoom(const std::string& file) {
  const auto text = read_private_file(file);
  if (!text) return kDefaultZoom;
  return parse_zoom(*text).value_or(kDefaultZoom);
}

void set_zoom(const Shortcuts& shortcuts, double level) {
  webkit_web_view_set_zoom_level(shortcuts.view, level);
  auto written = write_private_file(shortcuts.zoom_file, format_zoom(level) + "\n");
  if (!written) g_message("cannot remember the zoom level: %s", written.error().c_str());
}

// The key's Latin letter or digit where the active layout gives another
// script (a Persian layout's R key is "ق"), as browsers match their shortcuts;
// the key's own value otherwise.
guint shortcut_keyval(const GdkEventKey* event) {
  const guint keyval = gdk_keyval_to_lower(event->keyval);
  if (keyval < 0x80 || gdk_keyval_to_unicode(keyval) == 0) return keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  gint count = 0;
  guint latin = keyval;
  if (gdk_keymap_get_entries_for_keycode(keymap, event->hardware_keycode, &keys, &keyvals,
                                         &count)) {
    for (gint i = 0; i < count; ++i) {
      if (keys[i].level == 0 && keyvals[i] < 0x80) {
        latin = gdk_keyval_to_lower(keyvals[i]);
        break;
      }
    }
    g_free(keys);
    g_free(keyvals);
  }
  return latin;
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  const auto& shortcuts = *static_cast<const Shortcuts*>(data);
  const GdkModifierType mods =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  const bool ctrl = (mods & GDK_CONTROL_MASK) != 0;
  const bool shift = (mods & GDK_SHIFT_MASK) != 0;
  const bool other = (mods & ~(GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
  if (other) return FALSE;
  const guint key = shortcut_keyval(event);
  WebKitWebView* view = shortcuts.view;

  if (key == GDK_KEY_F5) {
    if (ctrl || shift) {
      webkit_web_view_reload_bypass_cache(view);
    } else {
      webkit_web_view_reload(view);
    }
    return TRUE;
  }
  if (!ctrl) return FALSE;
  switch (key) {
    case GDK_KEY_r:
      if (shift) {
        webkit_web_view_reload_bypass_cache(view);
      } else {
        webkit_web_view_reload(view);
      }
      return TRUE;
    // Plus sits on the equals key (with Shift) on many layouts.
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      set_zoom(shortcuts, zoom_in(webkit_web_view_get_zoom_level(view)));
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      set_zoom(shortcuts, zoom_out(webkit_web_view_get_zoom_level(view)));
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:  // keypad 0 without Num Lock
      set_zoom(shortcuts, kDefaultZoom);
      return TRUE;
    case GDK_KEY_f:
      if (shift) return FALSE;
      open_find_bar(*shortcuts.find_bar);
      return TRUE;
    case GDK_KEY_i:
      if (!shift) return FALSE;
      show_inspector(view);
      return TRUE;
    case GDK_KEY_g:
      find_again(*shortcuts.find_bar, shift);
      return TRUE;
    case GDK_KEY_p:
      if (shift) return FALSE;
      {
        g_autoptr(WebKitPrintOperation) print = webkit_print_operation_new(view);
        webkit_print_operation_run_dialog(print, GTK_WINDOW(widget));
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void add_keyboard_shortcuts(GtkWindow* window, WebKitWebView* view, FindBar& find_bar,
                            std::string zoom_file) {
  auto* shortcuts = new Shortcuts{view, &find_bar, std::move(zoom_file)};
  webkit_web_view_set_zoom_level(view, remembered_zoom(shortcuts->zoom_file));
  // On the window, so the keys work wherever the focus is, before the page
  // sees them.
  g_signal_connect_data(
      window, "key-press-event", G_CALLBACK(on_key_press), shortcuts,
      +[](gpointer data, GClosure*) { delete static_cast<Shortcuts*>(data); }, GConnectFlags{});
}

}  // namespace shell
