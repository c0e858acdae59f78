#pragma once
// The command transport between page code and native code: the page global
// __SHELL__, the request scheme, the access check, built-in operations and
// events.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/builtins/builtin_context.h"
#include "shell/core/access_policy.h"
#include "shell/core/invocation.h"
#include "shell/core/settings.h"

namespace shell {

struct IpcConfig {
  const AccessPolicy* policy = nullptr;  // required; outlives the Ipc
  CommandHandler handler;
  BuiltinEnvironment builtins;   // its identity outlives the Ipc
  SharedState* state = nullptr;  // required; outlives the Ipc
  std::shared_ptr<AppHandle> app;
  std::string local_scheme;  // the scheme of the shell's local content
};

class Ipc {
 public:
  explicit Ipc(IpcConfig config);
  ~Ipc();
  Ipc(const Ipc&) = delete;
  Ipc& operator=(const Ipc&) = delete;

  // Registers the request scheme on the context. Once, before any web view.
  void register_schemes(WebKitWebContext* context);

  // The page script that publishes __SHELL__; runs first, in every frame.
  std::string page_interface_script() const;

  // Records the labels of a new web view; requests it carries are attributed
  // to them.
  void attach(WebKitWebView* view, std::string window_label, std::string webview_label);

  // Sends an event to every page that listens for it. Main thread.
  bool emit(std::string_view event, std::string_view json_payload);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with the scheme handler, which holds it weakly
};

}  // namespace shell
