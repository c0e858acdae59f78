// URL parsing and origin-pattern matching as the access policy does them on
// every request. Build in Release (-DORVIK_BENCH=ON -DCMAKE_BUILD_TYPE=Release).
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "url/url.h"
#include "url/url_pattern.h"

namespace {

// Times url::parse on one fixed URL and on a whole list of test inputs, then a ready-made
// UrlPattern against a URL it should match. Test data and pattern are prepared before the timed
// loops, so reading the file, parsing its JSON and creating the pattern are not counted.
void BM_ParsePanelUrl(benchmark::State& state) {
  for (auto _ : state) {
    auto url = url::parse("https://panel.orvik.test/app/pexa-web?standalone=1");
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParsePanelUrl);

// Throughput over every input of urltestdata.json (with its base, if any).
void BM_ParseTestDataInputs(benchmark::State& state) {
  std::ifstream file(URL_TEST_DATA);
  const auto data = nlohmann::json::parse(file, nullptr, false);
  std::vector<std::pair<std::string, std::optional<url::Url>>> cases;
  for (const auto& entry : data) {
    // The test data mixes plain strings, which serve as comments, with its case objects.
    if (!entry.is_object()) continue;
    std::optional<url::Url> base;
    if (entry["base"].is_string()) {
      auto parsed = url::parse(entry["base"].get<std::string>());
      // A base that does not parse stays empty, and its input is then parsed without one.
      if (parsed) base = std::move(*parsed);
    }
    cases.emplace_back(entry["input"].get<std::string>(), std::move(base));
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& [input, base] : cases) {
      auto url = url::parse(input, base ? &*base : nullptr);
      benchmark::DoNotOptimize(url);
      bytes += input.size();
    }
  }
  // bytes has grown through every iteration already, so unlike the case count below it is not
  // multiplied by iterations().
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cases.size()));
}
BENCHMARK(BM_ParseTestDataInputs);

void BM_SubdomainPatternTest(benchmark::State& state) {
  url::UrlPatternInit init;
  init.protocol = "https";
  init.hostname = "*.orvik.test";
  // An empty port matches only the scheme's default, which is 443 for https.
  init.port = "";
  init.pathname = init.search = init.hash = "*";
  const auto pattern = url::UrlPattern::create(init);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pattern->test("https://panel.orvik.test/app/pexa-web?standalone=1"));
  }
}
BENCHMARK(BM_SubdomainPatternTest);

}  // namespace
