// The transport in a real web view: a page of a local scheme calls
// __SHELL__ and reports what it saw. Needs a display (run under xvfb-run).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "shell/ipc/transport.h"

namespace shell {
namespace {

// The calls run one after another, and settle turns each outcome into {ok: value} or {err:
// reason}, so a refusal is recorded instead of ending the script. The single report goes out only
// after both frames have posted their results. results.seen holds the array itself, so an event
// that came after unlisten would still be counted up to the moment of the report.
constexpr const char* kTopPage = R"html(<!doctype html><html><body>
<iframe id="sandboxed" sandbox="allow-scripts" src="test://localhost/sandboxed.html"></iframe>
<iframe id="same" src="test://localhost/same.html"></iframe>
<script>
const results = {};
const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
const frameReports = new Promise((resolve) => {
  const got = {};
  window.addEventListener('message', (e) => {
    Object.assign(got, e.data);
    if ('sandboxed' in got && 'same' in got) resolve(got);
  });
});
(async () => {
  results.name = await settle(__SHELL__.invoke('app.name'));
  results.title = await settle(__SHELL__.invoke('window.title'));
  results.setTitle = await settle(__SHELL__.invoke('window.set_title', {title: 'x'}));
  results.unknown = await settle(__SHELL__.invoke('no.such'));
  // A lone surrogate is JSON no parser takes; the policy answers first.
  results.unknownBadJson = await settle(__SHELL__.invoke('no.such', {x: '\ud800'}));
  results.echoBadJson = await settle(__SHELL__.invoke('echo', {x: '\ud800'}));
  results.notFound = await settle(__SHELL__.invoke('allowed_unknown'));
  results.echo = await settle(__SHELL__.invoke('echo', {a: [1, 'two']}));
  results.bytes = await settle(__SHELL__.invoke('echo', new Uint8Array([1, 2, 0, 255])));
  results.buffer = await settle(__SHELL__.invoke('echo', new ArrayBuffer(5)));
  results.weird = await settle(__SHELL__.invoke('we/ird?#name'));
  results.throws = await settle(__SHELL__.invoke('throws'));
  results.later = await settle(__SHELL__.invoke('later', {n: 7}));
  const seen = [];
  let delivered;
  const arrived = new Promise((r) => { delivered = r; });
  const unlisten = await __SHELL__.listen('ping', (e) => { seen.push(e); delivered(); });
  results.emit = await settle(__SHELL__.invoke('event.emit', {event: 'ping', payload: {n: 1}}));
  await arrived;
  await unlisten();
  await settle(__SHELL__.invoke('event.emit', {event: 'ping', payload: {n: 2}}));
  await settle(__SHELL__.invoke('echo', {}));  // a round trip after the second emit
  results.seen = seen;
  window.__SHELL__ = null;
  results.stillThere = typeof window.__SHELL__.invoke;
  // Page code that replaces the promise methods later changes nothing in a call.
  const then = Promise.prototype.then;
  Promise.prototype.then = () => { throw 'then replaced'; };
  try {
    results.thenReplaced = {ok: await __SHELL__.invoke('echo', {t: 1})};
  } catch (e) {
    results.thenReplaced = {err: String(e)};
  }
  Promise.prototype.then = then;
  Object.assign(results, await frameReports);
  await __SHELL__.invoke('report', results);
})();
</script></body></html>)html";

// Both frames load this page and tell themselves apart by their path. The sandboxed one may run
// scripts but has an opaque origin, and tries a plain command; the other shares the top page's
// origin and tries to listen. Each posts its outcome to the parent under its own key.
constexpr const char* kFramePage = R"html(<!doctype html><script>
const key = location.pathname.includes('sandboxed') ? 'sandboxed' : 'same';
const call = key === 'sandboxed' ? __SHELL__.invoke('app.name') : __SHELL__.listen('ping', () => {});
call.then((v) => parent.postMessage({[key]: {ok: String(v)}}, '*'),
          (e) => parent.postMessage({[key]: {err: String(e)}}, '*'));
</script>)html";

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* page = std::strcmp(path, "/index.html") == 0 ? kTopPage : kFramePage;
  // The stream reads the page text in place, without a copy and without a function to free it,
  // which holds because the pages are constants that live as long as the program. The request
  // keeps its own reference to the stream, so the release at the end of this function does not cut
  // the answer short.
  g_autoptr(GInputStream) stream =
      g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(page)),
                                   "text/html");
}

AccessPolicy local_policy() {
  Grant grant;
  grant.context = Grant::Context::kLocal;
  grant.windows = {"main"};
  AccessPolicy policy;
  for (const char* name :
       {"app.name", "window.title", "event.listen", "event.unlisten", "event.emit", "echo",
        "report", "allowed_unknown", "we/ird?#name", "throws", "later"}) {
    policy.allowed[name] = {grant};
  }
  return policy;
}

// Everything happens inside one run of the GTK main loop, which ends when the page sends its
// report or after 30 seconds. The page's results are stored as JSON and checked only after the
// loop has ended.
TEST(IpcTransport, PageSeesOutcomesEventsAndRefusals) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  const AccessPolicy policy = local_policy();
  Identity identity;
  identity.name = "TestApp";
  SharedState state;
  std::optional<Json> report;
  std::string last_command;
  std::thread worker;

  IpcConfig config;
  config.policy = &policy;
  config.builtins.identity = &identity;
  config.state = &state;
  config.local_scheme = "test";
  // Returns true once it has taken a request and false for a command it does not know, which the
  // page sees as "not found". app.name, window.title and the event commands get no answer here;
  // theirs come from Ipc itself. The locals are captured by reference, so they are declared before
  // ipc and outlive it.
  config.handler = [&](Invocation& request, CommandContext&, Responder& responder) {
    last_command = request.command;
    if (request.command == "report") {
      report = std::get<Json>(request.payload);
      // Only asks the loop to end; the handler still runs on and answers the request.
      gtk_main_quit();
      responder.respond(Json(nullptr));
      return true;
    }
    if (request.command == "echo") {
      // A Uint8Array or ArrayBuffer arrives as a RawBody, other payloads as Json. The answer is
      // the byte count, so [1, 2, 0, 255] gives "raw:4", which shows that the zero byte does not
      // end the body.
      if (const auto* raw = std::get_if<RawBody>(&request.payload)) {
        responder.respond(Json("raw:" + std::to_string(raw->bytes.size())));
      } else {
        responder.respond(std::get<Json>(request.payload));
      }
      return true;
    }
    if (request.command == "we/ird?#name") {
      responder.respond(Json(request.command));
      return true;
    }
    // Leaves the responder unused, so the caller has to turn the exception into the page's
    // rejection.
    if (request.command == "throws") throw std::runtime_error("body failed");
    // Payload and responder are only references here, so the thread gets a copy of the one and
    // takes over the other. The page may send this command only once: assigning to a std::thread
    // that is still joinable ends the program.
    if (request.command == "later") {
      // Answered from another thread, as a body on a worker lane does.
      worker = std::thread([payload = std::get<Json>(request.payload),
                            taken = std::move(responder)]() mutable { taken.respond(payload); });
      return true;
    }
    return false;
  };
  Ipc ipc(std::move(config));

  g_autoptr(WebKitWebContext) context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "test", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "test");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "test");
  ipc.register_schemes(context);

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  // Injected at document start and into all frames, so __SHELL__ exists before the first script of
  // a page runs, and the two frames can try their calls as well.
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      ipc.page_interface_script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Transport test");
  // The context and the content manager can be set only while the view is being made, so both are
  // passed as construction properties.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Comes before the load, so that the page's first call already finds its view known; the name
  // has to agree with the window in local_policy.
  ipc.attach(view, "main", "main");
  webkit_web_view_load_uri(view, "test://localhost/index.html");
  gtk_widget_show_all(window);
  const guint timeout = g_timeout_add_seconds(
      30,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  gtk_widget_destroy(window);

  // Joined before the ASSERT below, which returns from the test when it fails: destroying a thread
  // that is still joinable would end the whole program and hide the message.
  if (worker.joinable()) worker.join();
  ASSERT_TRUE(report.has_value()) << "the page never reported; last command: " << last_command;
  // Reached only when a report has come. Had the timeout ended the loop instead, its source would
  // already be gone, and the ASSERT above would have returned.
  g_source_remove(timeout);
  const Json& r = *report;
  EXPECT_EQ(r["name"], Json({{"ok", "TestApp"}}));
  EXPECT_EQ(r["title"], Json({{"ok", "Transport test"}}));
  EXPECT_EQ(r["setTitle"], Json({{"err", "Command window.set_title not allowed by ACL"}}));
  EXPECT_EQ(r["unknown"], Json({{"err", "Command no.such not allowed by ACL"}}));
  EXPECT_EQ(r["unknownBadJson"], Json({{"err", "Command no.such not allowed by ACL"}}));
  EXPECT_EQ(r["echoBadJson"], Json({{"err", "request refused: payload is not JSON"}}));
  EXPECT_EQ(r["notFound"], Json({{"err", "Command allowed_unknown not found"}}));
  EXPECT_EQ(r["echo"], Json({{"ok", {{"a", {1, "two"}}}}}));
  EXPECT_EQ(r["bytes"], Json({{"ok", "raw:4"}}));
  EXPECT_EQ(r["buffer"], Json({{"ok", "raw:5"}}));
  EXPECT_EQ(r["weird"], Json({{"ok", "we/ird?#name"}}));
  // A readable rejection, not a failed fetch: the answer carries the CORS header.
  EXPECT_EQ(r["throws"], Json({{"err", "internal error: body failed"}}));
  EXPECT_EQ(r["later"], Json({{"ok", {{"n", 7}}}}));
  EXPECT_EQ(r["emit"], Json({{"ok", nullptr}}));
  // Delivered once, with the subscription's id; nothing after unlisten.
  ASSERT_EQ(r["seen"].size(), 1u) << r["seen"].dump();
  EXPECT_EQ(r["seen"][0]["event"], "ping");
  EXPECT_EQ(r["seen"][0]["payload"], Json({{"n", 1}}));
  EXPECT_TRUE(r["seen"][0]["id"].is_number_unsigned());
  // The page has set window.__SHELL__ to null by then; the assignment must have no effect.
  EXPECT_EQ(r["stillThere"], "function");
  // Awaiting a native promise does not look up the replaced then, so a failure here would come
  // from the interface calling it inside invoke.
  EXPECT_EQ(r["thenReplaced"], Json({{"ok", {{"t", 1}}}}));
  // An opaque-origin frame is refused before anything runs.
  ASSERT_TRUE(r["sandboxed"].contains("err")) << r["sandboxed"].dump();
  // The request itself fails, unlike a policy refusal, which would read "not allowed by ACL".
  EXPECT_TRUE(r["sandboxed"]["err"].get<std::string>().starts_with("IPC request failed"));
  EXPECT_EQ(r["same"], Json({{"err", "listen is only available in the top-level document"}}));
}

}  // namespace
}  // namespace shell
