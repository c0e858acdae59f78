#include "shell/browsing/spell_checking.h"

#include <string_view>
#include <utility>

#include "shell/core/spelling_languages.h"

namespace shell {

SpellChecking::SpellChecking(WebKitWebContext* context, std::vector<std::string> also)
    : context_(WEBKIT_WEB_CONTEXT(g_object_ref(context))), also_(std::move(also)) {}

SpellChecking::~SpellChecking() { stop_watching(); }

void SpellChecking::watch(WebKitWebView* view) {
  if (started_) return;
  WebKitEditorState* editor = webkit_web_view_get_editor_state(view);
  const gulong handler = g_signal_connect(editor, "changed", G_CALLBACK(on_editor_changed), this);
  watched_.push_back(
      {GObjectPtr<WebKitEditorState>(WEBKIT_EDITOR_STATE(g_object_ref(editor))), handler});
}

// The engine tells the window of every change of the focused frame's
// selection, as input methods need it; a selection that can be pasted into
// is in a text field. No script is needed for it, which would cost every
// document a script world of its own.
void SpellChecking::on_editor_changed(WebKitEditorState* editor, gpointer self) {
  if (webkit_editor_state_is_paste_available(editor)) static_cast<SpellChecking*>(self)->start();
}

void SpellChecking::start() {
  if (started_) return;
  started_ = true;
  // Documents that load from now on need not tell.
  stop_watching();
  std::vector<std::string_view> locale_names;
  for (const char* const* name = g_get_language_names(); *name != nullptr; ++name) {
    locale_names.emplace_back(*name);
  }
  const std::vector<std::string> languages = spelling_languages(locale_names, also_);
  if (languages.empty()) return;
  std::vector<const char*> list;
  list.reserve(languages.size() + 1);
  for (const std::string& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  // The engine keeps those whose dictionary is installed, and checks nothing
  // when none is.
  webkit_web_context_set_spell_checking_languages(context_.get(), list.data());
  webkit_web_context_set_spell_checking_enabled(context_.get(), TRUE);
}

void SpellChecking::stop_watching() {
  for (Watched& watched : std::exchange(watched_, {})) {
    g_signal_handler_disconnect(watched.editor.get(), watched.handler);
  }
}

}  // namespace shell
