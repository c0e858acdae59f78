// Argument decoding and its rejection texts, through the command table: a
// rejected argument ends the request before the body runs, so no speech or
// update happens here.
#include "commands/arguments.h"

#include <gtest/gtest.h>

#include "../support/await_answer.h"
#include "commands/command_table.h"

namespace orvik::commands {
namespace {

using shell::Json;
using shell::Payload;
using shell::RawBody;

shell::Invocation request(std::string command, Payload payload) {
  return {.command = std::move(command),
          .payload = std::move(payload),
          .window_label = "main",
          .webview_label = "main",
          .origin = {.local = true, .url = "shell://localhost"}};
}

// The table's answer, which its bodies give from their worker lanes.
std::optional<shell::Outcome> dispatch(shell::Invocation request, shell::CommandContext& context) {
  return orvik::testing::await_answer(
      [&](shell::Responder& responder) { return commands::dispatch(request, context, responder); });
}

TEST(ArgumentDecoding, RejectionTexts) {
  struct Case {
    const char* command;
    Payload payload;
    const char* rejection;
  };
  const Case cases[] = {
      {"tts_speak", Json::object(),
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {"tts_speak", Json{{"lang", "fa-IR"}},
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {"tts_speak", Json::array({"hello"}),
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {"tts_speak", Json("hello"),
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {"tts_speak", Json(nullptr),
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {"tts_speak", Json{{"text", nullptr}},
       "invalid args `text` for command `tts_speak`: invalid type: null, expected a string"},
      {"tts_speak", Json{{"text", 12}},
       "invalid args `text` for command `tts_speak`: invalid type: integer `12`, expected a "
       "string"},
      {"tts_speak", Json{{"text", "hi"}, {"lang", 5}},
       "invalid args `lang` for command `tts_speak`: invalid type: integer `5`, expected a string"},
      // The first failing argument in table order is the one reported.
      {"tts_speak", Json{{"text", "hi"}, {"lang", false}, {"rate", "x"}},
       "invalid args `lang` for command `tts_speak`: invalid type: boolean `false`, expected a "
       "string"},
      {"tts_speak", Json{{"text", "hi"}, {"rate", "1"}},
       "invalid args `rate` for command `tts_speak`: invalid type: string \"1\", expected f32"},
      {"tts_speak", Json{{"text", "hi"}, {"rate", Json::object()}},
       "invalid args `rate` for command `tts_speak`: invalid type: map, expected f32"},
      {"tts_speak", RawBody{"\x01\x02"},
       "invalid args `text` for command `tts_speak`: command tts_speak expected a value for key "
       "text but the IPC call used a bytes payload"},
      {"orvik_update_begin", Json{{"filename", "a.deb"}, {"total", -1}},
       "invalid args `total` for command `orvik_update_begin`: invalid value: integer `-1`, "
       "expected u64"},
      {"orvik_update_begin", Json{{"filename", "a.deb"}, {"total", 1.5}},
       "invalid args `total` for command `orvik_update_begin`: invalid type: floating point "
       "`1.5`, expected u64"},
      {"orvik_update_begin", Json{{"filename", "a.deb"}, {"total", "10"}},
       "invalid args `total` for command `orvik_update_begin`: invalid type: string \"10\", "
       "expected u64"},
      {"orvik_update_begin", Json{{"filename", Json::object()}, {"total", -1}},
       "invalid args `filename` for command `orvik_update_begin`: invalid type: map, expected a "
       "string"},
      {"orvik_update_chunk", Json{{"data", Json::array({1})}},
       "invalid args `data` for command `orvik_update_chunk`: invalid type: sequence, expected a "
       "string"},
      {"orvik_update_chunk", RawBody{"AAAA"},
       "invalid args `data` for command `orvik_update_chunk`: command orvik_update_chunk expected "
       "a value for key data but the IPC call used a bytes payload"},
  };
  shell::SharedState state;
  shell::WorkerLanes lanes;
  shell::CommandContext context{.state = state, .app = nullptr, .lanes = lanes};
  for (const Case& c : cases) {
    const auto req = request(c.command, c.payload);
    auto outcome = dispatch(req, context);
    ASSERT_TRUE(outcome.has_value()) << c.rejection;
    ASSERT_FALSE(outcome->has_value()) << c.rejection;
    EXPECT_EQ(outcome->error(), c.rejection);
  }
}

TEST(ArgumentDecoding, NamesMatchExactly) {
  shell::SharedState state;
  shell::WorkerLanes lanes;
  shell::CommandContext context{.state = state, .app = nullptr, .lanes = lanes};
  for (const char* name : {"TTS_SPEAK", "tts_speak ", " tts_speak", "tts_spea", "tts_speak2", ""}) {
    EXPECT_FALSE(dispatch(request(name, Json::object()), context).has_value()) << name;
  }
}

TEST(ArgumentDecoding, AcceptedValues) {
  const auto payload =
      Json{{"text", "hi"}, {"lang", nullptr}, {"rate", 1},         {"half", 0.5},
           {"big", 1e300}, {"total", 0},      {"max", UINT64_MAX}, {"none", nullptr}};
  const auto req = request("tts_speak", payload);
  const ArgumentReader args(req);

  EXPECT_EQ(*args.required_string("text"), "hi");
  EXPECT_EQ(*args.optional_string("lang"), std::nullopt);  // null means absent
  EXPECT_EQ(*args.optional_string("missing"), std::nullopt);
  EXPECT_EQ(*args.optional_f32("rate"), 1.0f);  // an integer is a number too
  EXPECT_EQ(*args.optional_f32("half"), 0.5f);
  EXPECT_EQ(*args.optional_f32("big"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(*args.optional_f32("none"), std::nullopt);
  EXPECT_EQ(*args.optional_u64("total"), std::uint64_t{0});
  EXPECT_EQ(*args.optional_u64("max"), UINT64_MAX);
  EXPECT_EQ(*args.optional_u64("none"), std::nullopt);

  // Values just past the float range round by IEEE rules: to the largest
  // float below the halfway point, to infinity from it on.
  const double max = std::numeric_limits<float>::max();
  const auto edge = request("x", Json{{"below", max + std::ldexp(1.0, 102)},
                                      {"halfway", max + std::ldexp(1.0, 103)},
                                      {"negative", -(max + std::ldexp(1.0, 103))}});
  const ArgumentReader edges(edge);
  EXPECT_EQ(*edges.optional_f32("below"), std::numeric_limits<float>::max());
  EXPECT_EQ(*edges.optional_f32("halfway"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(*edges.optional_f32("negative"), -std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace orvik::commands
