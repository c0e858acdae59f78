// Placeholder until the transport lands: publishes nothing, answers nothing.
#include "shell/ipc.h"

namespace shell {

struct Ipc::Impl {
  IpcConfig config;
};

Ipc::Ipc(IpcConfig config) : impl_(std::make_unique<Impl>(Impl{std::move(config)})) {}
Ipc::~Ipc() = default;
void Ipc::register_schemes(WebKitWebContext*) {}
std::string Ipc::page_interface_script() const { return {}; }
void Ipc::attach(WebKitWebView*, std::string, std::string) {}
bool Ipc::emit(std::string_view, std::string_view) { return false; }

}  // namespace shell
