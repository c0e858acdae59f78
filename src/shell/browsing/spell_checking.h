#pragma once
// Text fields underline misspelt words, and their context menu offers
// corrections, as in any desktop application.
//
// The dictionaries are loaded when a text field first takes focus, in any
// window: loading them holds the main thread for some 150 ms and keeps some
// 50 MiB, which a page without a text field never needs, and which at start-up
// would delay the first page.

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/support/gobject_ptr.h"

namespace shell {

class SpellChecking {
 public:
  // Checks spelling in the web views of `context` in the user's languages and
  // in `also`, where dictionaries for them are installed.
  SpellChecking(WebKitWebContext* context, std::vector<std::string> also);
  ~SpellChecking();
  SpellChecking(const SpellChecking&) = delete;
  SpellChecking& operator=(const SpellChecking&) = delete;

  // The text fields of `view`, a view of the context, may be the first.
  void watch(WebKitWebView* view);

 private:
  struct Watched {
    GObjectPtr<WebKitEditorState> editor;  // the view's, held so that it can be let go
    gulong handler;
  };
  static void on_editor_changed(WebKitEditorState* editor, gpointer self);
  void start();
  void stop_watching();

  GObjectPtr<WebKitWebContext> context_;
  std::vector<std::string> also_;
  std::vector<Watched> watched_;
  bool started_ = false;
};

}  // namespace shell
