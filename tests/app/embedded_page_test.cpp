// The product's own settings assembled into a real application, showing the
// embedded page: the page is the placeholder, served from the shell's local
// origin, and __SHELL__ stands in it before any other script, with native
// commands open to it, and the web view has no developer tools. Needs a display (run under
// xvfb-run).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "app/app_settings.h"
#include "app/main_window.h"
#include "shell/application.h"

namespace orvik::app {
namespace {

// Runs after the shell's page script, like the bridge; what it sends reaches
// the program's command handler only if the access policy admits the page.
constexpr const char* kProbe = R"js(
const report = {
  shell: typeof __SHELL__,
  invoke: typeof (window.__SHELL__ && __SHELL__.invoke),
  listen: typeof (window.__SHELL__ && __SHELL__.listen),
  href: location.href,
  origin: location.origin,
};
document.addEventListener('DOMContentLoaded', () => {
  report.doctype = document.doctype ? document.doctype.name : null;
  report.elements = document.body.children.length;
  report.text = document.body.textContent.trim();
  report.scripts = document.scripts.length;
  __SHELL__.invoke('tts_available', report);
});
)js";

// Every web view anywhere inside `widget`, however the window nests it.
std::vector<WebKitWebView*> web_views_in(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return {WEBKIT_WEB_VIEW(widget)};
  std::vector<WebKitWebView*> found;
  if (!GTK_IS_CONTAINER(widget)) return found;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child != nullptr; child = child->next) {
    for (WebKitWebView* view : web_views_in(GTK_WIDGET(child->data))) found.push_back(view);
  }
  g_list_free(children);
  return found;
}

TEST(EmbeddedPage, IsTheBlankPlaceholderWithTheShellInterface) {
  const orvik::testing::TempDir data_home;
  ASSERT_FALSE(data_home.path().empty());
  const orvik::testing::ScopedEnv xdg_data_home("XDG_DATA_HOME", data_home.path().string());

  const shell::Settings settings = build_app_settings();
  std::optional<shell::Invocation> seen;
  std::vector<bool> developer_extras;  // one entry a web view of the running program
  shell::Application* running = nullptr;
  auto handler = [&](shell::Invocation& request, shell::CommandContext&,
                     shell::Responder& responder) {
    seen = request;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      for (WebKitWebView* view : web_views_in(GTK_WIDGET(item->data))) {
        developer_extras.push_back(webkit_settings_get_enable_developer_extras(
                                       webkit_web_view_get_settings(view)) != FALSE);
      }
    }
    g_list_free(windows);
    running->handle()->request_exit(0);
    responder.respond(shell::Json(true));
    return true;
  };
  auto app = shell::Application::build(settings, handler, "embedded_page_test");
  ASSERT_TRUE(app.has_value()) << app.error().description;
  running = app->get();

  const int status = (*app)->run([](shell::Application& application) {
    shell::WindowOptions options = main_window_options(shell::LocalPage{"index.html"});
    options.init_scripts.push_back({kProbe, true});
    g_timeout_add_seconds(
        30,
        [](gpointer data) {
          static_cast<shell::Application*>(data)->handle()->request_exit(3);
          return G_SOURCE_REMOVE;
        },
        &application);
    return shell::Application::setup_answer(application.create_window(options));
  });
  ASSERT_EQ(status, 0) << "the page never reached the command handler";
  ASSERT_TRUE(seen.has_value());

  EXPECT_EQ(seen->command, "tts_available");
  EXPECT_TRUE(seen->origin.local);
  EXPECT_EQ(seen->window_label, "main");
  const auto& report = std::get<shell::Json>(seen->payload);
  EXPECT_EQ(report["shell"], "object");
  EXPECT_EQ(report["invoke"], "function");
  EXPECT_EQ(report["listen"], "function");
  EXPECT_EQ(report["href"], "shell://localhost/index.html");
  EXPECT_EQ(report["doctype"], "html");
  EXPECT_EQ(report["elements"], 0);
  EXPECT_EQ(report["text"], "");
  EXPECT_EQ(report["scripts"], 0);
  // No web inspector: neither its menu entry nor its keys can open it.
  EXPECT_EQ(developer_extras, std::vector<bool>{false});
}

}  // namespace
}  // namespace orvik::app
