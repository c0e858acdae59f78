// image.*, menu.*, resources.* and tray.*: open to pages like the rest of the
// modules' default sets, but a single-window shell without menus, tray icons
// or native image and resource handles has nothing to do for them, so they
// answer a clear error instead of pretending to work.
#include <array>

#include "shell/builtins/builtin_context.h"

namespace shell {
namespace {

template <const char* Module>
Outcome not_supported(const Invocation&, BuiltinContext&) {
  return base::Unexpected(std::string(Module) + " not supported");
}

constexpr char kImage[] = "image";
constexpr char kMenu[] = "menu";
constexpr char kResources[] = "resources";
constexpr char kTray[] = "tray";

constexpr auto kHandlers = std::to_array<BuiltinHandler>({
    {"image.new", not_supported<kImage>},
    {"image.size", not_supported<kImage>},
    {"menu.new", not_supported<kMenu>},
    {"menu.append", not_supported<kMenu>},
    {"resources.close", not_supported<kResources>},
    {"tray.new", not_supported<kTray>},
});

}  // namespace

std::span<const BuiltinHandler> unsupported_builtins() { return kHandlers; }

}  // namespace shell
