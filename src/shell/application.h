#pragma once
// A web-view application assembled from its settings: the toolkit, the
// application object, the command transport, the local content, windows with
// one web view each, and the run loop.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "shell/core/invocation.h"
#include "shell/core/settings.h"
#include "shell/core/shared_state.h"
#include "shell/support/fatal_report.h"
#include "shell/support/gobject_ptr.h"
#include "shell/window_options.h"

namespace shell {

class DesktopNotifications;
class Downloads;
class Ipc;
class PermissionRequests;
class RunLoop;
class ShellAppHandle;
class SpellChecking;

class Application {
 public:
  struct BuildError {
    bool toolkit = false;  // the windowing toolkit could not be initialised
    std::string description;
  };

  // Answers success, or the failure that ends start-up: reported as it is,
  // once, by run().
  using SetupHook = std::function<base::Expected<base::Ok, FatalError>(Application&)>;

  // A setup's answer from the window it made last: a window that cannot be
  // made is the shell's failed setup ("Failed to setup app"), with the
  // window's error.
  static base::Expected<base::Ok, FatalError> setup_answer(
      base::Expected<base::Ok, std::string> window);

  // Initialises the toolkit with `program_name` as its only argument (no
  // command-line option reaches it) and creates the application object, with
  // no application id, so every start is an independent instance; it is
  // registered when it runs. `settings`
  // must outlive the application.
  static base::Expected<std::unique_ptr<Application>, BuildError> build(const Settings& settings,
                                                                        CommandHandler handler,
                                                                        std::string program_name);

  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Application-wide state for command bodies.
  SharedState& state() { return state_; }
  std::shared_ptr<AppHandle> handle() const;

  // Creates a shown top-level window whose one web view starts loading the
  // page. The first window also creates the web view data directory.
  base::Expected<base::Ok, std::string> create_window(const WindowOptions& options);

  // Runs `setup` (a failing setup is fatal), then the loop, until the last
  // window closes or an exit request arrives. Answers the exit status after
  // the clean-up before exit has run.
  int run(const SetupHook& setup);

 private:
  Application(const Settings& settings, std::string program_name);
  // The desktop's services checked, the texts bound, the toolkit initialised.
  static base::Expected<base::Ok, BuildError> start_toolkit(const Settings& settings,
                                                            const std::string& program_name);
  base::Expected<WebKitWebContext*, std::string> web_context();
  void quit();
  void cleanup();

  const Settings& settings_;
  std::string program_name_;
  std::string data_dir_;  // the web view's, for its site data, caches and the shell's own files
  SharedState state_;
  std::shared_ptr<RunLoop> loop_;
  std::shared_ptr<ShellAppHandle> handle_;
  std::unique_ptr<Ipc> ipc_;
  GObjectPtr<GtkApplication> gtk_app_;
  GObjectPtr<WebKitWebContext> web_context_;             // made with the first window
  std::unique_ptr<PermissionRequests> permissions_;      // made with the web context
  std::unique_ptr<DesktopNotifications> notifications_;  // made with the web context
  std::unique_ptr<Downloads> downloads_;                 // made with the web context
  std::unique_ptr<SpellChecking> spelling_;              // made with the web context
  std::vector<GtkWindow*> unadded_windows_;              // made by the setup, before registering
};

}  // namespace shell
