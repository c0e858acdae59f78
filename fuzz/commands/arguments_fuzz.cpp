// The command table fed what a page can send: any command name of the table,
// any body, as JSON text or as raw bytes. Every request ends in exactly one
// outcome of a known form; the first argument that the table's order says
// fails is the one reported; a refused chunk leaves the download as it was.
//
// Input: one selector byte (command, raw or JSON), then the body.
// Bodies run for real against a scratch TMPDIR. PATH names an empty folder,
// so the speech commands find no spd-say and start nothing. The hand-off is
// left out on purpose: it would execute the file the fuzzer just wrote.

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../tests/support/await_answer.h"
#include "commands/command_table.h"
#include "update/update_slot.h"

namespace {

using shell::Json;

struct CommandUnderTest {
  std::string_view name;
  std::vector<std::string_view> keys;  // page arguments in decoding order
};

const std::array<CommandUnderTest, 6> kCommands = {{
    {"tts_available", {}},
    {"tts_speak", {"text", "lang", "rate"}},
    {"tts_stop", {}},
    {"orvik_update_begin", {"filename", "total"}},
    {"orvik_update_chunk", {"data"}},
    {"tts_speak ", {}},  // not in the table: a trailing blank is no match
}};

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "arguments_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

// Records the progress events and checks their form on the way.
class RecordingApp final : public shell::AppHandle {
 public:
  bool emit(std::string_view event, std::string_view json_payload) override {
    if (event != "orvik://update-progress") fail("unexpected event", std::string(event));
    // Ordered, so that dumping it again shows the members in the order sent.
    const auto payload = nlohmann::ordered_json::parse(json_payload, nullptr, false);
    if (!payload.is_object() || payload.size() != 3 || !payload.contains("received") ||
        !payload.contains("total") || !payload.contains("percent") ||
        payload.dump() != json_payload) {
      fail("progress payload", std::string(json_payload));
    }
    const auto percent = payload["percent"].get<std::int64_t>();
    if (percent < -1 || percent > 100) fail("percent out of range", std::string(json_payload));
    ++events;
    return true;
  }
  bool request_exit(int) override { fail("exit requested", ""); }
  void cleanup_before_exit() override {}

  int events = 0;
};

std::filesystem::path g_scratch;

// Which key the table must reject first, from the decoding rules alone, or
// nothing when every page argument decodes.
std::optional<std::string_view> first_bad_key(const CommandUnderTest& command,
                                              const shell::Payload& payload) {
  if (command.keys.empty()) return std::nullopt;
  const Json* json = std::get_if<Json>(&payload);
  if (json == nullptr) return command.keys.front();
  for (std::string_view key : command.keys) {
    const bool required = key == "text" || key == "filename" || key == "data";
    const Json* value = nullptr;
    if (json->is_object()) {
      auto it = json->find(key);
      if (it != json->end()) value = &*it;
    }
    if (value == nullptr) {
      if (required) return key;
      continue;
    }
    if (!required && value->is_null()) continue;
    if (key == "rate") {
      if (!value->is_number()) return key;
    } else if (key == "total") {
      if (!value->is_number_unsigned() &&
          !(value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
        return key;
      }
    } else if (!value->is_string()) {
      return key;
    }
  }
  return std::nullopt;
}

bool is_system_error_text(const std::string& text) {
  return text.ends_with(")") && text.find(" (os error ") != std::string::npos;
}

bool is_body_error(std::string_view command, const std::string& text) {
  if (command == "tts_speak") return text == "no tts backend";
  if (command == "orvik_update_begin") {
    return text == "bad installer name" || text == "unsupported installer kind" ||
           is_system_error_text(text);
  }
  if (command == "orvik_update_chunk") {
    return text == "bad base64" || text == "no download in progress" ||
           text == "failed to write whole buffer" || is_system_error_text(text);
  }
  return false;
}

// The table's answer, which its bodies give from their worker lanes.
std::optional<shell::Outcome> dispatch(shell::Invocation request, shell::CommandContext& context) {
  return orvik::testing::await_answer([&](shell::Responder& responder) {
    return orvik::commands::dispatch(request, context, responder);
  });
}

std::uintmax_t file_size_or_zero(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/arguments-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) fail("mkdtemp", "");
  g_scratch = pattern;
  const std::filesystem::path empty_path = g_scratch / "no-programs";
  std::filesystem::create_directory(empty_path);
  setenv("TMPDIR", g_scratch.c_str(), 1);
  setenv("PATH", empty_path.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const CommandUnderTest& command = kCommands[data[0] % kCommands.size()];
  const bool raw = (data[0] & 0x80) != 0;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

  shell::Payload payload = Json(nullptr);
  if (raw) {
    payload = shell::RawBody{std::move(body)};
  } else {
    // As the transport does: an empty body is null, text that is no JSON is
    // refused before any command sees it.
    Json parsed = body.empty() ? Json(nullptr) : Json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return 0;
    payload = std::move(parsed);
  }

  shell::SharedState state;
  auto slot = std::make_shared<orvik::update::UpdateSlot>();
  state.manage(slot);
  auto app = std::make_shared<RecordingApp>();
  static shell::WorkerLanes lanes;  // their threads serve every input
  shell::CommandContext context{state, app, lanes};

  // A chunk finds a download in progress, its file empty.
  std::string download;
  if (command.name == "orvik_update_chunk") {
    shell::Invocation begin{.command = "orvik_update_begin",
                            .payload = Json{{"filename", "fuzz.deb"}},
                            .window_label = "main",
                            .webview_label = "main",
                            .origin = {.local = true, .url = "shell://localhost"}};
    auto begun = dispatch(std::move(begin), context);
    if (!begun || !*begun || !(*begun)->is_string()) fail("begin of the fixture", "");
    download = (*begun)->get<std::string>();
  }

  const shell::Invocation request{.command = std::string(command.name),
                                  .payload = std::move(payload),
                                  .window_label = "main",
                                  .webview_label = "main",
                                  .origin = {.local = true, .url = "shell://localhost"}};
  const std::optional<shell::Outcome> outcome = dispatch(request, context);

  if (command.name == "tts_speak ") {
    if (outcome) fail("a name outside the table was dispatched", "");
    return 0;
  }
  if (!outcome) fail("a table name was not dispatched", std::string(command.name));

  const std::optional<std::string_view> bad_key = first_bad_key(command, request.payload);
  if (bad_key) {
    const std::string prefix = "invalid args `" + std::string(*bad_key) + "` for command `" +
                               std::string(command.name) + "`: ";
    if (*outcome || !outcome->error().starts_with(prefix)) {
      fail("wrong first rejected key",
           prefix + " vs " + (*outcome ? (*outcome)->dump() : outcome->error()));
    }
  } else if (!*outcome && !is_body_error(command.name, outcome->error())) {
    fail("unexpected rejection", std::string(command.name) + ": " + outcome->error());
  }

  if (command.name == "orvik_update_chunk") {
    const std::uint64_t received = slot->received;
    if (*outcome) {
      if (!(*outcome)->is_number_unsigned() || (*outcome)->get<std::uint64_t>() != received) {
        fail("chunk answer differs from the slot", (*outcome)->dump());
      }
      if (app->events != 1) fail("one progress event per chunk", std::to_string(app->events));
    } else {
      if (received != 0) fail("a refused chunk changed received", std::to_string(received));
      if (app->events != 0) fail("a refused chunk emitted", "");
    }
    if (file_size_or_zero(download) != received) fail("file size differs from received", "");
  }
  if (command.name == "orvik_update_begin" && *outcome) {
    // The new file lies directly in the update directory, whatever was proposed.
    const std::filesystem::path created((*outcome)->get<std::string>());
    if (created.parent_path() != g_scratch / "orvik-update") fail("file outside", created.string());
    std::error_code ignored;
    std::filesystem::remove(created, ignored);  // keeps the scratch folder small
  }
  return 0;
}
