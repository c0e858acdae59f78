#pragma once
// Handing back the memory that start-up freed.

#include <webkit2/webkit2.h>

namespace shell {

// Once `view` has first finished loading, and the loop is idle, gives the
// system back the heap pages that nothing holds any more: what start-up built
// and dropped (the access policy's compiled patterns, the first page's
// decoding) would otherwise stay resident for the program's whole life.
// Each window's making frees some more, so each first load trims.
void trim_heap_after_first_load(WebKitWebView* view);

}  // namespace shell
