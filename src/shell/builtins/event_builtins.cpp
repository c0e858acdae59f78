// event.*: subscriptions of documents to events, and events sent by pages.
#include <array>

#include "shell/builtins/builtin_context.h"

namespace shell {
namespace {

base::Expected<std::string, std::string> event_name(const Json* args) {
  if (args == nullptr || !args->contains("event") || !(*args)["event"].is_string()) {
    return base::Unexpected(std::string("missing event name"));
  }
  std::string name = (*args)["event"].get<std::string>();
  if (!is_valid_event_name(name)) return base::Unexpected("invalid event name " + name);
  return name;
}

Outcome listen(const Invocation& request, BuiltinContext& context) {
  const Json* args = json_arguments(request);
  auto name = event_name(args);
  if (!name) return base::Unexpected(std::move(name).error());
  const auto handler = args->find("handler");
  if (handler == args->end() || !handler->is_number_integer()) {
    return base::Unexpected(std::string("missing handler number"));
  }
  // Delivery later checks that the view still shows a document of this
  // origin, so an event never reaches a page that did not subscribe.
  const std::uint64_t id = context.events.subscribe(
      context.view, std::move(*name), handler->get<std::int64_t>(), request.origin.url);
  return Json(id);
}

Outcome unlisten(const Invocation& request, BuiltinContext& context) {
  const Json* args = json_arguments(request);
  auto name = event_name(args);
  if (!name) return base::Unexpected(std::move(name).error());
  const auto id = args->find("id");
  if (id == args->end() || !id->is_number_unsigned()) {
    return base::Unexpected(std::string("missing subscription id"));
  }
  // Ending a subscription that is already gone is no error: the page's
  // unlisten function may run after a reload dropped it.
  context.events.unsubscribe(context.view, *name, id->get<std::uint64_t>());
  return Json(nullptr);
}

Outcome emit(const Invocation& request, BuiltinContext& context) {
  const Json* args = json_arguments(request);
  auto name = event_name(args);
  if (!name) return base::Unexpected(std::move(name).error());
  const auto payload = args->find("payload");
  context.broadcast(*name, payload == args->end() ? Json(nullptr) : *payload);
  return Json(nullptr);
}

constexpr auto kHandlers = std::to_array<BuiltinHandler>({
    {"event.listen", listen},
    {"event.unlisten", unlisten},
    {"event.emit", emit},
});

}  // namespace

std::span<const BuiltinHandler> event_builtins() { return kHandlers; }

}  // namespace shell
