// app.*: the application's identity.
#include <array>

#include "shell/builtins/builtin_context.h"

namespace shell {
namespace {

// The field is a template argument, so each instantiation is a plain function that fits
// BuiltinBody without a capture.
template <std::string Identity::*Field>
Outcome identity_field(const Invocation&, BuiltinContext& context) {
  // The environment's identity is null by default; the request then fails instead of dereferencing
  // it.
  if (context.environment.identity == nullptr) return base::Unexpected(std::string("no identity"));
  return Json(context.environment.identity->*Field);
}

constexpr auto kHandlers = std::to_array<BuiltinHandler>({
    {"app.name", identity_field<&Identity::name>},
    {"app.version", identity_field<&Identity::version>},
    {"app.identifier", identity_field<&Identity::identifier>},
});

}  // namespace

// The span stays valid after the return, since the table has static storage.
std::span<const BuiltinHandler> app_builtins() { return kHandlers; }

}  // namespace shell
