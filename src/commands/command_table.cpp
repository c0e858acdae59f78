#include "commands/command_table.h"

#include <array>
#include <string_view>

#include "commands/arguments.h"
#include "speech/speech_service.h"
#include "update/handoff.h"
#include "update/installer_transfer.h"
#include "update/release_trust.h"
#include "update/update_slot.h"

namespace orvik::commands {
namespace {

using shell::CommandContext;
using shell::Invocation;
using shell::Json;
using shell::Outcome;

// What a body may use besides its request. Owned by the job that runs it, so
// it stays valid on a worker thread whatever happens to the application.
struct BodyServices {
  std::shared_ptr<update::UpdateSlot> slot;             // null when none is registered
  std::shared_ptr<const update::InstallerTrust> trust;  // null: installers run unchecked
  std::shared_ptr<shell::AppHandle> app;
};

// The rejection of a failed argument or lookup, as the body's outcome.
template <typename T>
Outcome rejected(base::Expected<T, std::string>& failed) {
  return base::Unexpected(std::move(failed).error());
}

template <typename T>
Outcome to_outcome(base::Expected<T, std::string> result) {
  if (!result) return base::Unexpected(std::move(result).error());
  return Json(std::move(*result));
}

base::Expected<update::UpdateSlot*, std::string> update_slot(const BodyServices& services) {
  if (!services.slot) return base::Unexpected(std::string("no update state"));
  return services.slot.get();
}

Outcome tts_available(Invocation&, const BodyServices&) { return Json(speech::tts_available()); }

// Once probed, the answer is a stored flag: no need to leave the main thread.
std::optional<Outcome> tts_available_at_once(const Invocation&) {
  if (auto available = speech::tts_available_if_probed()) return Json(*available);
  return std::nullopt;
}

Outcome tts_speak(Invocation& request, const BodyServices&) {
  const ArgumentReader args(request);
  // In table order: the first argument that fails is the one reported.
  auto text = args.required_string("text");
  if (!text) return rejected(text);
  auto lang = args.optional_string("lang");
  if (!lang) return rejected(lang);
  auto rate = args.optional_f32("rate");
  if (!rate) return rejected(rate);
  auto spoken = speech::tts_speak(*text, *lang, *rate);
  if (!spoken) return base::Unexpected(std::move(spoken).error());
  return Json(nullptr);
}

Outcome tts_stop(Invocation&, const BodyServices&) {
  speech::tts_stop();
  return Json(nullptr);
}

Outcome orvik_update_begin(Invocation& request, const BodyServices& services) {
  const ArgumentReader args(request);
  auto filename = args.required_string("filename");
  if (!filename) return rejected(filename);
  auto total = args.optional_u64("total");
  if (!total) return rejected(total);
  auto slot = update_slot(services);
  if (!slot) return rejected(slot);
  return to_outcome(update::begin(**slot, *filename, *total));
}

Outcome orvik_update_chunk(Invocation& request, const BodyServices& services) {
  // Taken out of the request: the chunk is decoded in its own buffer.
  auto data = take_required_string(request, "data");
  if (!data) return rejected(data);
  auto slot = update_slot(services);
  if (!slot) return rejected(slot);
  if (!services.app) return base::Unexpected(std::string("no application"));
  return to_outcome(update::chunk(**slot, std::move(*data), *services.app));
}

Outcome orvik_update_install(Invocation& request, const BodyServices& services) {
  update::InstallerCheck check;
  check.trust = services.trust.get();
  // Without a release key `signature` is ignored like any other key.
  if (check.trust != nullptr) {
    const ArgumentReader args(request);
    auto signature = args.optional_string("signature");
    if (!signature) return rejected(signature);
    check.signature = std::move(*signature);
  }
  auto slot = update_slot(services);
  if (!slot) return rejected(slot);
  if (!services.app) return base::Unexpected(std::string("no application"));
  return to_outcome(update::install(**slot, services.app, check));
}

// Every body here may wait: on `which` and `spd-say -C`, or on the file
// system. Each runs on its subsystem's worker lane, never on the main thread;
// one lane per subsystem keeps the page's order within it (a stop acts after
// the speak sent before it, chunks land in the order they were sent).
constexpr std::string_view kSpeechLane = "speech";
constexpr std::string_view kUpdateLane = "update";

struct CommandRow {
  std::string_view name;
  std::string_view lane;
  Outcome (*body)(Invocation&, const BodyServices&);
  // Answers on the main thread when that needs no waiting; nothing sends the
  // request on to the lane.
  std::optional<Outcome> (*at_once)(const Invocation&) = nullptr;
};

constexpr auto kCommands = std::to_array<CommandRow>({
    {"tts_available", kSpeechLane, tts_available, tts_available_at_once},
    {"tts_speak", kSpeechLane, tts_speak},
    {"tts_stop", kSpeechLane, tts_stop},
    {"orvik_update_begin", kUpdateLane, orvik_update_begin},
    {"orvik_update_chunk", kUpdateLane, orvik_update_chunk},
    {"orvik_update_install", kUpdateLane, orvik_update_install},
});

constexpr auto kCommandNames = [] {
  std::array<std::string_view, kCommands.size()> names;
  for (std::size_t i = 0; i < kCommands.size(); ++i) names[i] = kCommands[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> command_names() { return kCommandNames; }

bool dispatch(Invocation& request, CommandContext& context, shell::Responder& responder) {
  // Whole name, byte for byte: no case folding, trimming or prefixes.
  for (const CommandRow& row : kCommands) {
    if (row.name != request.command) continue;
    if (row.at_once != nullptr) {
      if (auto outcome = row.at_once(request)) {
        responder.respond(std::move(*outcome));
        return true;
      }
    }
    BodyServices services{context.state.share<update::UpdateSlot>(),
                          context.state.share<update::InstallerTrust>(), context.app};
    // A lane that is closed (the application is ending) destroys the job,
    // whose responder then answers that the request was dropped.
    (void)context.lanes.lane(row.lane).post([body = row.body, request = std::move(request),
                                             services = std::move(services),
                                             responder = std::move(responder)]() mutable {
      shell::answer_guarded(responder, [&] { return body(request, services); });
    });
    return true;
  }
  return false;
}

}  // namespace orvik::commands
