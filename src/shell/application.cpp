#include "shell/application.h"

#include <cstdio>
#include <type_traits>
#include <utility>
#include <variant>

#include "shell/browsing/context_menu.h"
#include "shell/browsing/desktop_handover.h"
#include "shell/browsing/developer_tools.h"
#include "shell/browsing/download_notice.h"
#include "shell/browsing/downloads.h"
#include "shell/browsing/find_bar.h"
#include "shell/browsing/keyboard_shortcuts.h"
#include "shell/browsing/link_rules.h"
#include "shell/browsing/new_window_handoff.h"
#include "shell/browsing/notifications.h"
#include "shell/browsing/permission_requests.h"
#include "shell/browsing/spell_checking.h"
#include "shell/core/ipc_origin.h"
#include "shell/desktop/desktop_services.h"
#include "shell/desktop/sandbox_check.h"
#include "shell/ipc/navigation_guard.h"
#include "shell/ipc/transport.h"
#include "shell/local_content_scheme.h"
#include "shell/policy_decisions.h"
#include "shell/recovery/load_failure_page.h"
#include "shell/recovery/load_failure_recovery.h"
#include "shell/recovery/web_process_recovery.h"
#include "shell/run_loop.h"
#include "shell/shell_app_handle.h"
#include "shell/support/fatal_report.h"
#include "shell/support/heap_trim.h"
#include "shell/support/private_file.h"
#include "shell/support/translation.h"
#include "shell/web_data_directory.h"
#include "shell/window.h"

namespace shell {
namespace {

void set_default_icon(const IconPixels& icon) {
  if (icon.rgba.empty()) return;
  const auto row = static_cast<std::size_t>(icon.width) * 4;
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != row * icon.height) {
    g_warning("the default window icon is not %d x %d RGBA pixels", icon.width, icon.height);
    return;
  }
  // The pixels are static: the image borrows them.
  g_autoptr(GdkPixbuf) image = gdk_pixbuf_new_from_data(
      reinterpret_cast<const guchar*>(icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
      icon.height, static_cast<int>(row), nullptr, nullptr);
  gtk_window_set_default_icon(image);
}

// Whether the window `label` trusts the document at `address`, as it does
// the pages that may call its commands.
bool trusts_address(const AccessPolicy& policy, const std::string& label,
                    std::string_view address) {
  const std::string origin = document_origin(address, kLocalContentScheme);
  auto classified = classify_request_origin(std::string_view(origin), kLocalContentScheme);
  return classified && policy.trusts(label, label, *classified);
}

void on_activate(GApplication*, gpointer) {}

}  // namespace

Application::Application(const Settings& settings, std::string program_name)
    : settings_(settings),
      program_name_(std::move(program_name)),
      data_dir_(web_data_directory(settings.identity.identifier)) {}

base::Expected<base::Ok, Application::BuildError> Application::start_toolkit(
    const Settings& settings, const std::string& program_name) {
  // Before anything reads the desktop's service addresses: the toolkit's
  // accessibility bridge does so while it initialises. Its report carries
  // the program's name, as the toolkit's own messages do.
  if (g_get_prgname() == nullptr) {
    g_autofree char* name = g_path_get_basename(program_name.c_str());
    g_set_prgname(name);
  }
  check_desktop_services();

  // Bound before the toolkit starts, so that its first widgets see the texts.
  bind_translations(settings.text_domain, translation_folder());

  // The toolkit sees the program name alone: options such as --display given
  // on the command line must not change what the program does.
  std::string argv0 = program_name;
  char* toolkit_argv[] = {argv0.data(), nullptr};
  char** toolkit_args = toolkit_argv;
  int toolkit_argc = 1;
  if (!gtk_init_check(&toolkit_argc, &toolkit_args)) {
    const char* display = g_getenv("DISPLAY");
    return base::Unexpected(BuildError{true, display && *display
                                                 ? std::string("cannot open display ") + display
                                                 : std::string("no display is set")});
  }
  apply_text_direction();
  return base::Ok{};
}

base::Expected<std::unique_ptr<Application>, Application::BuildError> Application::build(
    const Settings& settings, CommandHandler handler, std::string program_name) {
  auto started = start_toolkit(settings, program_name);
  if (!started) return base::Unexpected(std::move(started).error());

  std::unique_ptr<Application> app(new Application(settings, std::move(program_name)));
  // Registered only once the setup has started the engine (run()).
  app->gtk_app_.reset(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS));

  Application* self = app.get();
  app->loop_ = std::make_shared<RunLoop>([self] { self->quit(); }, [self] { self->cleanup(); });
  app->handle_ = std::make_shared<ShellAppHandle>(app->loop_);

  IpcConfig ipc;
  ipc.policy = &settings.policy;
  ipc.handler = std::move(handler);
  ipc.builtins = {.identity = &settings.identity, .data_dir = app->data_dir_};
  ipc.state = &app->state_;
  ipc.app = app->handle_;
  ipc.local_scheme = std::string(kLocalContentScheme);
  app->ipc_ = std::make_unique<Ipc>(std::move(ipc));
  app->handle_->set_emitter([self](std::string_view event, std::string_view payload) {
    return self->ipc_->emit(event, payload);
  });

  set_default_icon(settings.default_icon);
  return app;
}

Application::~Application() {
  // A failed build leaves some of these unset.
  if (loop_) loop_->stop_accepting();
  if (handle_) handle_->set_emitter(nullptr);
  ipc_.reset();  // before the context whose schemes it serves
}

std::shared_ptr<AppHandle> Application::handle() const { return handle_; }

base::Expected<WebKitWebContext*, std::string> Application::web_context() {
  if (web_context_) return web_context_.get();
  const std::string& data_dir = data_dir_;
  auto created = ensure_private_directory(data_dir);
  if (!created) return base::Unexpected(std::move(created).error());

  // Site data and caches both live in the one data directory.
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", data_dir.c_str(), nullptr);
  g_autofree char* cookies = g_build_filename(data_dir.c_str(), "cookies", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
  // A certificate the system does not accept fails the load, and nothing
  // offers a way past it.
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);

  web_context_.reset(webkit_web_context_new_with_website_data_manager(data));
  enable_web_process_sandbox(web_context_.get());  // before its first web process
  downloads_ = std::make_unique<Downloads>(settings_.policy, std::string(kLocalContentScheme));
  downloads_->serve(web_context_.get());
  spelling_ = std::make_unique<SpellChecking>(web_context_.get(), settings_.spelling_languages);
  g_autofree char* answers = g_build_filename(data_dir.c_str(), "permissions", nullptr);
  permissions_ = std::make_unique<PermissionRequests>(settings_.policy, settings_.permissions,
                                                      answers, std::string(kLocalContentScheme),
                                                      settings_.identity.name);
  permissions_->serve(web_context_.get());
  notifications_ = std::make_unique<DesktopNotifications>(NotificationSender{
      settings_.identity.name, settings_.identity.identifier, settings_.icon_name});
  register_local_content_scheme(web_context_.get(), settings_.embedded_content);
  ipc_->register_schemes(web_context_.get());
  register_load_failure_scheme(web_context_.get());
  return web_context_.get();
}

base::Expected<base::Ok, std::string> Application::create_window(const WindowOptions& options) {
  auto context = web_context();
  if (!context) return base::Unexpected(std::move(context).error());

  std::vector<InitScript> scripts;
  if (settings_.publish_script_interface) {
    // The command interface comes first and reaches every frame; the window's
    // own scripts run after it and may rely on it.
    scripts.push_back({ipc_->page_interface_script(), false});
  }
  // Before the page's own scripts, so that their first messages are seen too.
  if (settings_.developer_tools) scripts.push_back({console_forwarding_script(), false});
  scripts.insert(scripts.end(), options.init_scripts.begin(), options.init_scripts.end());

  std::string url = std::visit(
      [](const auto& page) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(page)>, LocalPage>) {
          return local_content_url(page.path);
        } else {
          return page.url;
        }
      },
      options.page);

  WebViewWindow window =
      create_web_view_window(*context, options, scripts, settings_.identity.identifier);
  if (settings_.developer_tools) open_developer_tools_to(window.view);
  ipc_->attach(window.view, options.label, options.label);
  DesktopHandover& handover = hand_over_to_desktop(window.view);
  // The product's pages are those its access policy trusts in this window.
  LinkRules& links = follow_link_rules(
      window.view, handover, std::string(kLocalContentScheme),
      [policy = &settings_.policy, label = options.label](const PageOrigin& origin) {
        return policy->trusts(label, label, origin);
      });
  hand_new_windows_to_desktop(window.view, handover);
  mend_context_menus(
      window.view,
      {.destination = [&links](const std::string& link) { return links.destination(link); },
       .open_link = [&links](const std::string& link) { links.open(link); },
       .open_in_browser =
           [&handover](const DesktopAddress& address) { handover.hand_over(address); }});
  // Download notices float over the view's bottom, shown only while there is
  // one.
  GtkWidget* notices = new_download_notice_area();
  gtk_overlay_add_overlay(window.overlay, notices);
  PolicyDecider download_starts =
      downloads_->serve(window.view, window.window, notices, options.label);
  permissions_->serve(window.view, window.window, options.label);
  notifications_->serve(window.view, window.window);
  spelling_->watch(window.view);
  FindBar& find_bar = new_find_bar(window.view, window.bars);
  g_autofree char* zoom_file = g_build_filename(data_dir_.c_str(), "zoom", nullptr);
  add_keyboard_shortcuts(window.window, window.view, find_bar, zoom_file);
  recover_web_process_crashes(window.view, url);
  // The shell tries again only what the window trusts; from anywhere else,
  // its page offers the way back to the window's first page.
  RecoveryTargets targets{
      url, [&policy = settings_.policy, label = options.label](std::string_view address) {
        return trusts_address(policy, label, address);
      }};
  PolicyDecider load_failures =
      recover_load_failures(window.view, window.window, settings_.load_failure,
                            settings_.identity.name, std::move(targets));
  // Every policy decision of the view, in this order; the first part that
  // takes one ends it. What downloads are judged by is learnt from every
  // decision (it takes none); the request scheme is never a document; the
  // shell's own page is opened only by the shell; new windows go to the
  // desktop; clicked links leave the window only by the link rules;
  // attachments are saved.
  take_policy_decisions(window.view, {std::move(download_starts), refuse_request_scheme_navigation,
                                      std::move(load_failures), new_windows_to_desktop(handover),
                                      links.decider(), save_attachments});
  trim_heap_after_first_load(window.view);
  webkit_web_view_load_uri(window.view, url.c_str());
  gtk_widget_show(GTK_WIDGET(window.window));  // once loading, so that the first frame is the page
  if (g_application_get_is_registered(G_APPLICATION(gtk_app_.get()))) {
    gtk_application_add_window(gtk_app_.get(), window.window);
  } else {
    // The setup's windows: added once the application is registered, before
    // the loop's first turn.
    unadded_windows_.push_back(window.window);
  }
  return base::Ok{};
}

void Application::quit() {
  // Closing every window ends the application the same way as the user
  // closing the last one.
  g_autoptr(GList) windows = g_list_copy(gtk_application_get_windows(gtk_app_.get()));
  for (GList* item = windows; item; item = item->next) gtk_widget_destroy(GTK_WIDGET(item->data));
  g_application_quit(G_APPLICATION(gtk_app_.get()));
}

void Application::cleanup() {
  std::fflush(stdout);
  std::fflush(stderr);
}

base::Expected<base::Ok, FatalError> Application::setup_answer(
    base::Expected<base::Ok, std::string> window) {
  if (window) return base::Ok{};
  return base::Unexpected(
      FatalError{"Failed to setup app", "error encountered during setup hook: " + window.error()});
}

int Application::run(const SetupHook& setup) {
  // Before the loop handles any event; the settings declare no windows of
  // their own, so setup comes first. Its windows start the engine's
  // processes, which come up while the application registers: registering
  // asks for the session bus, which costs a child process where none is
  // named, and nothing the engine starts with depends on it. Until the loop
  // runs, a window that is not yet the application's is not told apart.
  if (auto result = setup(*this); !result) report_fatal(result.error());
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(gtk_app_.get()), nullptr, &error)) {
    // Without an id it registers as one instance among others, which cannot
    // be refused; a failure here is a fault of the toolkit.
    report_fatal("the application cannot register", error->message);
  }
  // Nothing ran between the setup and here that could have destroyed one.
  for (GtkWindow* window : std::exchange(unadded_windows_, {})) {
    gtk_application_add_window(gtk_app_.get(), window);
  }
  // The setup has run already; the signal needs a handler all the same, or
  // GIO warns that the application does nothing when activated.
  g_signal_connect(gtk_app_.get(), "activate", G_CALLBACK(on_activate), nullptr);
  // Announces the end, once no window is left or an exit was requested.
  g_signal_connect(gtk_app_.get(), "shutdown", G_CALLBACK(+[](GApplication*, gpointer data) {
                     static_cast<Application*>(data)->loop_->cleanup_before_exit();
                   }),
                   this);

  std::string argv0 = program_name_;
  char* argv[] = {argv0.data(), nullptr};
  g_application_run(G_APPLICATION(gtk_app_.get()), 1, argv);
  if (downloads_) downloads_->end();
  loop_->stop_accepting();
  loop_->cleanup_before_exit();
  return loop_->exit_status();
}

}  // namespace shell
