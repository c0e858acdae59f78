#pragma once
// Finding text in the page: a search bar at the top of the window. Typing
// searches as one types (case-insensitive, wrapping round the page), Enter and
// Ctrl+G go to the next match, Shift+Enter and Ctrl+Shift+G to the previous
// one, the bar says how many matches there are or that there is none, and
// Escape closes it and gives the focus back to the page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell {

class FindBar;

// A new bar for `view`, which goes into `place` (above the view) when it is
// first opened. The bar lives as long as `place`.
FindBar& new_find_bar(WebKitWebView* view, GtkBox* place);

// Shows the bar with the focus in its field, the earlier text selected.
void open_find_bar(FindBar& bar);

// The next or previous match of the bar's text; opens the bar when it is
// closed. False when there is no text to look for.
bool find_again(FindBar& bar, bool backwards);

}  // namespace shell
