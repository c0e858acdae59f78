/*
 * Carries the pages' console calls to standard error and shows the web inspector. The script wraps
 * the console methods, listens for uncaught errors and posts each as one tab-separated string,
 * which the handler splits, cleans and prints. The script gives up at once when it finds no
 * message channel, so the view must be opened to the tools before its page loads.
 */
#include "shell/browsing/developer_tools.h"

#include <cstdio>
#include <string_view>

namespace shell {
namespace {

// The script and the signal's detail below spell this name out again; all three must agree or no
// message arrives.
constexpr const char* kChannel = "shellConsole";

// A message longer than this is cut: one runaway log call must not flood the
// terminal or the journal.
constexpr std::size_t kMaxMessageBytes = 4096;

// The page's console calls go on as before; each also posts "level\torigin\ttext".
constexpr std::string_view kScript = R"js((() => {
  const channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.shellConsole;
  if (!channel) return;
  const text = (value) => {
    if (typeof value === 'string') return value;
    try {
      const json = JSON.stringify(value);
      return json === undefined ? String(value) : json;
    } catch (e) {
      return String(value);
    }
  };
  const post = (level, message) => {
    try { channel.postMessage(level + '\t' + location.origin + '\t' + message); } catch (e) {}
  };
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function (...args) {
      post(level, args.map(text).join(' '));
      return original.apply(this, args);
    };
  }
  addEventListener('error', (event) => post('error', 'uncaught ' + event.message + ' (' +
      event.filename + ':' + event.lineno + ')'));
})();
)js";

// Control characters of the page's text would reach a terminal as escapes.
std::string printable(std::string_view text) {
  // Cut before the scan, and for each field by itself: a text of 5000 bytes comes out as its first
  // 4096 and "...".
  std::string out(text.substr(0, kMaxMessageBytes));
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    // A newline becomes '?' too, which keeps a message on one line. The byte is compared unsigned,
    // since the bytes of a UTF-8 letter may be negative as char and would pass for control
    // characters.
    if ((byte < 0x20 && c != '\t') || byte == 0x7f) c = '?';
  }
  if (text.size() > kMaxMessageBytes) out += "...";
  return out;
}

void on_console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Page code can post to the channel itself, with a value of another type.
  if (!jsc_value_is_string(value)) return;
  g_autofree char* message = jsc_value_to_string(value);
  const std::string_view whole(message);
  const auto level_end = whole.find('\t');
  // Only the first two tabs separate: "warn\tnull\ta\tb" gives level "warn", origin "null" and
  // text "a\tb".
  const auto origin_end = level_end == std::string_view::npos ? std::string_view::npos
                                                              : whole.find('\t', level_end + 1);
  if (origin_end == std::string_view::npos) return;
  const std::string level = printable(whole.substr(0, level_end));
  const std::string origin = printable(whole.substr(level_end + 1, origin_end - level_end - 1));
  const std::string text = printable(whole.substr(origin_end + 1));
  std::fprintf(stderr, "console.%s %s: %s\n", level.c_str(), origin.c_str(), text.c_str());
}

}  // namespace

std::string console_forwarding_script() { return std::string(kScript); }

void open_developer_tools_to(WebKitWebView* view) {
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Connected before the channel is registered, so that no message can come in unheard.
  g_signal_connect(content, "script-message-received::shellConsole", G_CALLBACK(on_console_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, kChannel);
}

void show_inspector(WebKitWebView* view) {
  // Without the developer tools the shortcut does nothing.
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) return;
  webkit_web_inspector_show(webkit_web_view_get_inspector(view));
}

}  // namespace shell
