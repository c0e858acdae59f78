#include "commands/command_table.h"

#include <array>
#include <string_view>

#include "commands/arguments.h"
#include "speech/speech_service.h"
#include "update/download.h"
#include "update/handoff.h"
#include "update/installer_signature.h"
#include "update/update_slot.h"

namespace orvik::commands {
namespace {

using shell::CommandContext;
using shell::Invocation;
using shell::Json;
using shell::Outcome;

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

base::Expected<update::UpdateSlot*, std::string> update_slot(CommandContext& context) {
  auto* slot = context.state.get<update::UpdateSlot>();
  if (slot == nullptr) return base::Unexpected(std::string("no update state"));
  return slot;
}

Outcome tts_available(const Invocation&, CommandContext&) { return Json(speech::tts_available()); }

Outcome tts_speak(const Invocation& request, CommandContext&) {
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

Outcome tts_stop(const Invocation&, CommandContext&) {
  speech::tts_stop();
  return Json(nullptr);
}

Outcome orvik_update_begin(const Invocation& request, CommandContext& context) {
  const ArgumentReader args(request);
  auto filename = args.required_string("filename");
  if (!filename) return rejected(filename);
  auto total = args.optional_u64("total");
  if (!total) return rejected(total);
  auto slot = update_slot(context);
  if (!slot) return rejected(slot);
  return to_outcome(update::begin(**slot, *filename, *total));
}

Outcome orvik_update_chunk(const Invocation& request, CommandContext& context) {
  const ArgumentReader args(request);
  auto data = args.required_string_view("data");
  if (!data) return rejected(data);
  auto slot = update_slot(context);
  if (!slot) return rejected(slot);
  if (!context.app) return base::Unexpected(std::string("no application"));
  return to_outcome(update::chunk(**slot, *data, *context.app));
}

Outcome orvik_update_install(const Invocation& request, CommandContext& context) {
  update::InstallerCheck check;
  check.release_key = context.state.get<update::ReleaseKey>();
  // Without a release key `signature` is ignored like any other key.
  if (check.release_key != nullptr) {
    const ArgumentReader args(request);
    auto signature = args.optional_string("signature");
    if (!signature) return rejected(signature);
    check.signature = std::move(*signature);
  }
  auto slot = update_slot(context);
  if (!slot) return rejected(slot);
  if (!context.app) return base::Unexpected(std::string("no application"));
  return to_outcome(update::install(**slot, context.app, check));
}

struct CommandRow {
  std::string_view name;
  Outcome (*body)(const Invocation&, CommandContext&);
};

constexpr auto kCommands = std::to_array<CommandRow>({
    {"tts_available", tts_available},
    {"tts_speak", tts_speak},
    {"tts_stop", tts_stop},
    {"orvik_update_begin", orvik_update_begin},
    {"orvik_update_chunk", orvik_update_chunk},
    {"orvik_update_install", orvik_update_install},
});

constexpr auto kCommandNames = [] {
  std::array<std::string_view, kCommands.size()> names;
  for (std::size_t i = 0; i < kCommands.size(); ++i) names[i] = kCommands[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> command_names() { return kCommandNames; }

std::optional<Outcome> dispatch(const Invocation& request, CommandContext& context) {
  // Whole name, byte for byte: no case folding, trimming or prefixes.
  for (const CommandRow& row : kCommands) {
    if (row.name == request.command) return row.body(request, context);
  }
  return std::nullopt;
}

}  // namespace orvik::commands
