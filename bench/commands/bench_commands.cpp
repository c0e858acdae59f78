// The command layer's share of one request: decoding the arguments of an
// update chunk (the largest request a page sends) and resolving the access
// policy (which every request passes). Build in Release.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "app/build_settings.h"
#include "commands/arguments.h"
#include "commands/capability.h"
#include "shell/core/invocation.h"
#include "shell/core/json_payload.h"

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

// The request body a page sends for one 1 MiB chunk: {"data":"<base64>"}.
std::string chunk_request_body() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 random(1);
  std::string text;
  text.reserve((kChunkBytes + 2) / 3 * 4);
  for (std::size_t i = 0; i < (kChunkBytes + 2) / 3 * 4; ++i)
    text.push_back(kAlphabet[random() & 63]);
  return R"({"data":")" + text + R"("})";
}

std::string panel_origin() { return "https://" + std::string(orvik::build_settings::kPanelHost); }

shell::Invocation panel_request(std::string command, shell::Json payload) {
  return shell::Invocation{.command = std::move(command),
                           .payload = std::move(payload),
                           .window_label = "main",
                           .webview_label = "main",
                           .origin = {.local = false, .url = panel_origin()}};
}

// What the transport and the command table do with the body: parse it, then
// take the one string argument out.
void decode_chunk_request(benchmark::State& state, shell::Json (*parse)(std::string)) {
  const std::string body = chunk_request_body();
  for (auto _ : state) {
    state.PauseTiming();  // the transport owns a body it has just read
    std::string received = body;
    state.ResumeTiming();
    const shell::Invocation request =
        panel_request("orvik_update_chunk", parse(std::move(received)));
    auto data = orvik::commands::ArgumentReader(request).required_string_view("data");
    if (!data) state.SkipWithError("the chunk request did not decode");
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
// As the transport parses it.
BENCHMARK_CAPTURE(decode_chunk_request, Transport, shell::parse_json_payload)
    ->Unit(benchmark::kMicrosecond);
// With the general JSON parser, for comparison.
BENCHMARK_CAPTURE(decode_chunk_request, GeneralParser, [](std::string text) {
  return shell::Json::parse(text);
})->Unit(benchmark::kMillisecond);

// The argument reader alone, on a payload already parsed.
void BM_ReadChunkArgument(benchmark::State& state) {
  const std::string body = chunk_request_body();
  const shell::Invocation request = panel_request("orvik_update_chunk", shell::Json::parse(body));
  for (auto _ : state) {
    auto data = orvik::commands::ArgumentReader(request).required_string_view("data");
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_ReadChunkArgument);

// One resolution of the program's own policy: admitted from the panel (the
// first remote grant), admitted from a subdomain (the second) and refused
// from a foreign origin (every grant tried).
void resolve(benchmark::State& state, std::string origin, bool admitted) {
  const shell::AccessPolicy policy = orvik::commands::build_access_policy(
      orvik::build_settings::kPanelHost, orvik::build_settings::kProductDomain);
  const shell::PageOrigin page{.local = false, .url = std::move(origin)};
  if ((policy.resolve("tts_available", "main", "main", page) != nullptr) != admitted) {
    state.SkipWithError("the policy does not decide as this benchmark assumes");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(policy.resolve("tts_available", "main", "main", page));
  }
}
BENCHMARK_CAPTURE(resolve, Panel, panel_origin(), true);
BENCHMARK_CAPTURE(resolve, Subdomain,
                  "https://a." + std::string(orvik::build_settings::kProductDomain), true);
BENCHMARK_CAPTURE(resolve, Refused, std::string("https://other.example.test"), false);

}  // namespace

BENCHMARK_MAIN();
