#include "shell/browsing/keyboard_shortcuts.h"

#include <memory>

#include "shell/browsing/developer_tools.h"
#include "shell/core/zoom_steps.h"
#include "shell/support/object_state.h"
#include "shell/support/private_file.h"

namespace shell {
namespace {

struct Shortcuts {
  GtkWindow* window;
  WebKitWebView* view;
  FindBar* find_bar;
  std::string zoom_file;
};

// An action answers whether it took the key; one that has nothing to do
// leaves it to the page.
using Action = bool (*)(Shortcuts&);

double remembered_zoom(const std::string& file) {
  const auto text = read_private_file(file);
  if (!text) return kDefaultZoom;
  return parse_zoom(*text).value_or(kDefaultZoom);
}

bool set_zoom(Shortcuts& shortcuts, double level) {
  webkit_web_view_set_zoom_level(shortcuts.view, level);
  auto written = write_private_file(shortcuts.zoom_file, format_zoom(level) + "\n");
  if (!written) g_message("cannot remember the zoom level: %s", written.error().c_str());
  return true;
}

bool reload(Shortcuts& s) {
  webkit_web_view_reload(s.view);
  return true;
}
bool reload_past_cache(Shortcuts& s) {
  webkit_web_view_reload_bypass_cache(s.view);
  return true;
}
bool zoom_closer(Shortcuts& s) {
  return set_zoom(s, zoom_in(webkit_web_view_get_zoom_level(s.view)));
}
bool zoom_farther(Shortcuts& s) {
  return set_zoom(s, zoom_out(webkit_web_view_get_zoom_level(s.view)));
}
bool zoom_reset(Shortcuts& s) { return set_zoom(s, kDefaultZoom); }
bool print(Shortcuts& s) {
  g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(s.view);
  webkit_print_operation_run_dialog(operation, s.window);
  return true;
}
bool find(Shortcuts& s) {
  open_find_bar(*s.find_bar);
  return true;
}
bool find_next(Shortcuts& s) {
  find_again(*s.find_bar, false);
  return true;
}
bool find_previous(Shortcuts& s) {
  find_again(*s.find_bar, true);
  return true;
}
bool inspect(Shortcuts& s) {
  show_inspector(s.view);
  return true;
}
bool go_back(Shortcuts& s) {
  if (!webkit_web_view_can_go_back(s.view)) return false;
  webkit_web_view_go_back(s.view);
  return true;
}
bool go_forward(Shortcuts& s) {
  if (!webkit_web_view_can_go_forward(s.view)) return false;
  webkit_web_view_go_forward(s.view);
  return true;
}

// The modifiers a shortcut is typed with: exactly these of Ctrl, Shift and
// Alt (any other, Super say, is no shortcut); kAnyShift where Shift may be
// held or not, as for plus, which sits on the equals key with Shift on many
// layouts.
enum Modifiers : unsigned {
  kNone = 0,
  kCtrl = 1U << 0,
  kShift = 1U << 1,
  kAlt = 1U << 2,
  kAnyShift = 1U << 3,
  kOther = 1U << 4,  // held only: Super, Hyper, Meta, ...
};

struct KeyShortcut {
  guint key;  // the key's Latin value (shortcut_keyval), lower case
  unsigned modifiers;
  Action action;
};

// Adding a shortcut is adding a row.
constexpr KeyShortcut kKeys[] = {
    {GDK_KEY_F5, kNone, reload},
    {GDK_KEY_F5, kCtrl, reload_past_cache},
    {GDK_KEY_F5, kShift, reload_past_cache},
    {GDK_KEY_F5, kCtrl | kShift, reload_past_cache},
    {GDK_KEY_r, kCtrl, reload},
    {GDK_KEY_r, kCtrl | kShift, reload_past_cache},
    {GDK_KEY_plus, kCtrl | kAnyShift, zoom_closer},
    {GDK_KEY_equal, kCtrl | kAnyShift, zoom_closer},
    {GDK_KEY_KP_Add, kCtrl | kAnyShift, zoom_closer},
    {GDK_KEY_minus, kCtrl | kAnyShift, zoom_farther},
    {GDK_KEY_underscore, kCtrl | kAnyShift, zoom_farther},
    {GDK_KEY_KP_Subtract, kCtrl | kAnyShift, zoom_farther},
    {GDK_KEY_0, kCtrl | kAnyShift, zoom_reset},
    {GDK_KEY_KP_0, kCtrl | kAnyShift, zoom_reset},
    {GDK_KEY_KP_Insert, kCtrl | kAnyShift, zoom_reset},  // keypad 0 without Num Lock
    {GDK_KEY_p, kCtrl, print},
    {GDK_KEY_f, kCtrl, find},
    {GDK_KEY_g, kCtrl, find_next},
    {GDK_KEY_g, kCtrl | kShift, find_previous},
    {GDK_KEY_i, kCtrl | kShift, inspect},
    {GDK_KEY_Left, kAlt, go_back},
    {GDK_KEY_KP_Left, kAlt, go_back},
    {GDK_KEY_Right, kAlt, go_forward},
    {GDK_KEY_KP_Right, kAlt, go_forward},
    {GDK_KEY_Back, kNone, go_back},
    {GDK_KEY_Forward, kNone, go_forward},
};

struct ButtonShortcut {
  guint button;
  Action action;
};

// The side buttons of a mouse, as X11 and the toolkit's Wayland backend number them.
constexpr ButtonShortcut kButtons[] = {
    {8, go_back},
    {9, go_forward},
};

// The key's Latin letter or digit where the active layout gives another
// script (a Persian layout's R key is "ق"), as browsers match their shortcuts;
// the key's own value otherwise.
guint shortcut_keyval(const GdkEventKey* event) {
  const guint keyval = gdk_keyval_to_lower(event->keyval);
  if (keyval < 0x80 || gdk_keyval_to_unicode(keyval) == 0) return keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  g_autofree GdkKeymapKey* keys = nullptr;
  g_autofree guint* keyvals = nullptr;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keycode(keymap, event->hardware_keycode, &keys, &keyvals,
                                          &count)) {
    return keyval;
  }
  for (gint i = 0; i < count; ++i) {
    if (keys[i].level == 0 && keyvals[i] < 0x80) return gdk_keyval_to_lower(keyvals[i]);
  }
  return keyval;
}

// The modifiers held, as the table writes them.
unsigned held_modifiers(guint state) {
  const guint mods = state & gtk_accelerator_get_default_mod_mask();
  if ((mods & ~(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK)) != 0) return kOther;
  return ((mods & GDK_CONTROL_MASK) != 0 ? kCtrl : kNone) |
         ((mods & GDK_SHIFT_MASK) != 0 ? kShift : kNone) |
         ((mods & GDK_MOD1_MASK) != 0 ? kAlt : kNone);
}

bool matches(const KeyShortcut& row, guint key, unsigned held) {
  if (row.key != key) return false;
  if ((row.modifiers & kAnyShift) != 0) return (held & ~kShift) == (row.modifiers & ~kAnyShift);
  return held == row.modifiers;
}

// On the window, so the keys work wherever the focus is, before the page
// sees them.
gboolean on_key_press_event(GtkWidget*, GdkEventKey* event, Shortcuts* shortcuts) {
  const unsigned held = held_modifiers(event->state);
  const guint key = shortcut_keyval(event);
  for (const KeyShortcut& row : kKeys) {
    if (matches(row, key, held)) return row.action(*shortcuts) ? TRUE : FALSE;
  }
  return FALSE;
}

// On the view, before it hands the press to the page.
gboolean on_button_press_event(GtkWidget*, GdkEventButton* event, Shortcuts* shortcuts) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  for (const ButtonShortcut& row : kButtons) {
    if (row.button == event->button) return row.action(*shortcuts) ? TRUE : FALSE;
  }
  return FALSE;
}

}  // namespace

void add_keyboard_shortcuts(GtkWindow* window, WebKitWebView* view, FindBar& find_bar,
                            std::string zoom_file) {
  auto& shortcuts = own_with(window, std::make_unique<Shortcuts>(
                                         Shortcuts{window, view, &find_bar, std::move(zoom_file)}));
  webkit_web_view_set_zoom_level(view, remembered_zoom(shortcuts.zoom_file));
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press_event), &shortcuts);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press_event), &shortcuts);
}

}  // namespace shell
