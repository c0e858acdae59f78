#include "shell/browsing/spell_checking.h"

#include <string_view>
#include <utility>

#include "shell/core/spelling_languages.h"

namespace shell {
namespace {

// The script runs in a world of its own, so the page neither sees the channel
// nor can it take the listener away; any page may start the checking, which
// does no more than a text field would.
constexpr const char* kWorld = "shellSpelling";
constexpr const char* kChannel = "textField";

// Focus is in a text field when the element focused deep in the composed tree
// takes text. A field in a closed shadow tree is seen only as its host: its
// first input, which reaches the document, tells instead.
constexpr const char* kScript = R"js((() => {
  const channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.textField;
  if (!channel) return;
  const notText = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio',
                           'range', 'reset', 'submit']);
  const takesText = (element) => element instanceof HTMLTextAreaElement ||
      (element instanceof HTMLInputElement && !notText.has(element.type)) ||
      (element instanceof HTMLElement && element.isContentEditable);
  const seen = () => {
    removeEventListener('focusin', onFocus, true);
    removeEventListener('input', seen, true);
    try { channel.postMessage(''); } catch (e) {}
  };
  const onFocus = (event) => { if (takesText(event.composedPath()[0])) seen(); };
  addEventListener('focusin', onFocus, true);
  addEventListener('input', seen, true);
})();
)js";

}  // namespace

SpellChecking::SpellChecking(WebKitWebContext* context, std::vector<std::string> also)
    : context_(WEBKIT_WEB_CONTEXT(g_object_ref(context))),
      also_(std::move(also)),
      script_(webkit_user_script_new_for_world(kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld,
                                               nullptr, nullptr)) {}

SpellChecking::~SpellChecking() { stop_watching(); }

void SpellChecking::watch(WebKitWebView* view) {
  if (started_) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_autofree char* signal = g_strdup_printf("script-message-received::%s", kChannel);
  const gulong handler = g_signal_connect(content, signal, G_CALLBACK(on_text_field), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kChannel, kWorld);
  webkit_user_content_manager_add_script(content, script_.get());
  watched_.push_back(
      {GObjectPtr<WebKitUserContentManager>(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))),
       handler});
}

void SpellChecking::on_text_field(WebKitUserContentManager*, WebKitJavascriptResult*,
                                  gpointer self) {
  static_cast<SpellChecking*>(self)->start();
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
    WebKitUserContentManager* content = watched.content.get();
    g_signal_handler_disconnect(content, watched.handler);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content, kChannel,
                                                                           kWorld);
    webkit_user_content_manager_remove_script(content, script_.get());
  }
}

}  // namespace shell
