// Command bodies reached through the table with decoded arguments and the
// shell-supplied values (update slot, application handle).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../speech/fake_speech_path.h"
#include "../support/await_answer.h"
#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "../update/update_test_support.h"
#include "commands/command_table.h"
#include "update/release_trust.h"
#include "update/update_slot.h"

namespace orvik::commands {
namespace {

using shell::Json;

// Bodies run on worker lanes: what they record is read once their answer
// has come, or under the lock.
class RecordingApp : public shell::AppHandle {
 public:
  bool emit(std::string_view event, std::string_view payload) override {
    std::lock_guard guard(lock);
    events.emplace_back(std::string(event) + " " + std::string(payload));
    return true;
  }
  bool request_exit(int) override { return true; }
  void cleanup_before_exit() override {}
  std::mutex lock;
  std::vector<std::string> events;
};

// Answers that arrive later, from any thread, kept in arrival order.
class AnswerLog {
 public:
  shell::Responder responder(std::string label) {
    return shell::Responder([this, label = std::move(label)](shell::Outcome outcome) {
      std::lock_guard guard(lock_);
      answers_.push_back({label, std::move(outcome), std::chrono::steady_clock::now()});
      changed_.notify_all();
    });
  }
  // Every answer once `count` have come (fewer after ten seconds).
  struct Answer {
    std::string label;
    shell::Outcome outcome;
    std::chrono::steady_clock::time_point at;
  };
  std::vector<Answer> wait_for(std::size_t count) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(10), [&] { return answers_.size() >= count; });
    return answers_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Answer> answers_;
};

// A private TMPDIR for the update directory, restored afterwards.
class DispatchTest : public ::testing::Test {
 protected:
  static shell::Invocation request(std::string command, shell::Payload payload) {
    return {.command = std::move(command),
            .payload = std::move(payload),
            .window_label = "main",
            .webview_label = "main",
            .origin = {.local = true, .url = "shell://localhost"}};
  }

  std::optional<shell::Outcome> run(std::string command, shell::Payload payload) {
    shell::Invocation invocation = request(std::move(command), std::move(payload));
    shell::CommandContext context{.state = state_, .app = app_, .lanes = lanes_};
    return orvik::testing::await_answer(
        [&](shell::Responder& responder) { return dispatch(invocation, context, responder); });
  }

  // Dispatches without waiting for the answer, as the main thread does.
  void send(std::string command, shell::Payload payload, shell::Responder responder) {
    shell::Invocation invocation = request(std::move(command), std::move(payload));
    shell::CommandContext context{.state = state_, .app = app_, .lanes = lanes_};
    ASSERT_TRUE(dispatch(invocation, context, responder));
  }

  orvik::testing::TempDir dir_;
  orvik::testing::ScopedEnv tmpdir_{"TMPDIR", dir_.path().string()};
  shell::SharedState state_;
  shell::WorkerLanes lanes_;
  std::shared_ptr<RecordingApp> app_ = std::make_shared<RecordingApp>();
};

TEST_F(DispatchTest, UpdateCommandsWithoutSlotAnswerAnError) {
  auto outcome = run("orvik_update_begin", Json{{"filename", "setup.deb"}});
  ASSERT_TRUE(outcome && !outcome->has_value());
  EXPECT_EQ(outcome->error(), "no update state");
}

TEST_F(DispatchTest, BeginAndChunkReachTheUpdateService) {
  auto slot = std::make_shared<update::UpdateSlot>();
  ASSERT_TRUE(state_.manage(slot));

  // A "slot" key in the payload is ignored like any other unused key; an
  // absent or null total means none.
  auto begun =
      run("orvik_update_begin", Json{{"filename", "setup.deb"}, {"total", nullptr}, {"slot", "x"}});
  ASSERT_TRUE(begun && begun->has_value()) << (begun && !begun->has_value() ? begun->error() : "");
  ASSERT_TRUE((*begun)->is_string());
  const std::filesystem::path installer = (*begun)->get<std::string>();
  EXPECT_TRUE(std::filesystem::exists(installer));
  EXPECT_EQ(installer.parent_path().parent_path(), dir_.path());

  auto received = run("orvik_update_chunk", Json{{"data", "AAEC"}});
  ASSERT_TRUE(received && received->has_value());
  EXPECT_EQ(**received, Json(3));
  EXPECT_EQ(std::filesystem::file_size(installer), 3u);
  std::lock_guard guard(app_->lock);
  ASSERT_EQ(app_->events.size(), 1u);
  EXPECT_TRUE(app_->events[0].starts_with("orvik://update-progress ")) << app_->events[0];
}

// The main thread hands a speech command over and goes on; the lane keeps
// the page's order: a stop sent right after a speak whose cancel is slow
// acts only once that speak has started its utterance.
TEST_F(DispatchTest, SpeechWaitsOffTheCallerAndKeepsThePagesOrder) {
  orvik::testing::FakeSpeechPath path;
  path.install_spd_say(/*cancel_status=*/0, /*cancel_sleep=*/"1");
  const auto probed = run("tts_available", Json::object());
  ASSERT_TRUE(probed && *probed && **probed == Json(true));
  AnswerLog answers;
  const auto before = std::chrono::steady_clock::now();
  send("tts_speak", Json{{"text", "first"}}, answers.responder("speak"));
  send("tts_stop", Json::object(), answers.responder("stop"));
  send("tts_speak", Json{{"lang", "fa"}}, answers.responder("bad"));
  // Handed over, not run: the first cancel alone takes a second.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  EXPECT_TRUE(answers.wait_for(0).empty());
  // Once probed, availability is a stored answer that waits for nothing.
  AnswerLog at_once;
  send("tts_available", Json::object(), at_once.responder("available"));
  ASSERT_EQ(at_once.wait_for(0).size(), 1u);
  EXPECT_EQ(*at_once.wait_for(0)[0].outcome, Json(true));

  const auto answered = answers.wait_for(3);
  ASSERT_EQ(answered.size(), 3u);
  EXPECT_EQ(answered[0].label, "speak");
  EXPECT_EQ(answered[1].label, "stop");
  EXPECT_EQ(answered[2].label, "bad");
  EXPECT_TRUE(answered[0].outcome && answered[1].outcome);
  ASSERT_FALSE(answered[2].outcome);
  EXPECT_TRUE(answered[2].outcome.error().starts_with("invalid args `text`"));

  // The stop's own cancel (a second) began only once the speak had answered.
  EXPECT_GE(answered[1].at - answered[0].at, std::chrono::milliseconds(900));

  // The utterance is never waited for, so its own record may come at any
  // point after it started; the rest keeps the page's order.
  std::vector<std::vector<std::string>> runs;
  const std::vector<std::string> utterance = {"spd-say", "-r", "0", "--", "first"};
  const auto recorded = path.invocations_when(6);
  for (const auto& run : recorded) {
    if (run.argv != utterance) runs.push_back(run.argv);
  }
  EXPECT_EQ(recorded.size(), runs.size() + 1);
  EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"which", "spd-say"},
                                                         {"which", "spd-say"},
                                                         {"spd-say", "-C"},
                                                         {"which", "spd-say"},
                                                         {"spd-say", "-C"}}));
}

// Begin, chunks and the hand-off sent back to back, none awaited: each sees
// the state the earlier ones left, the bytes land in the order sent, and
// every chunk's progress event comes before its answer.
TEST_F(DispatchTest, UpdateCommandsActInTheOrderSent) {
  ASSERT_TRUE(state_.manage(std::make_shared<update::UpdateSlot>()));
  const std::filesystem::path bin = dir_.path() / "bin";
  std::filesystem::create_directory(bin);
  {
    std::ofstream opener(bin / "xdg-open");
    opener << "#!/bin/sh\nexit 0\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  orvik::testing::ScopedEnv path("PATH", bin.string());

  constexpr int kChunks = 40;
  AnswerLog answers;
  send("orvik_update_begin", Json{{"filename", "setup.deb"}, {"total", kChunks * 3}},
       answers.responder("begin"));
  std::string expected;
  for (int i = 0; i < kChunks; ++i) {
    const std::string bytes = {static_cast<char>('a' + i % 26), static_cast<char>('A' + i % 26),
                               static_cast<char>('0' + i % 10)};
    expected += bytes;
    send("orvik_update_chunk", Json{{"data", update::testing::encode_base64(bytes)}},
         shell::Responder(
             [this, i, inner = std::make_shared<shell::Responder>(answers.responder("chunk"))](
                 shell::Outcome outcome) {
               std::size_t events_before_answer;
               {
                 std::lock_guard guard(app_->lock);
                 events_before_answer = app_->events.size();
               }
               EXPECT_EQ(events_before_answer, static_cast<std::size_t>(i + 1));
               inner->respond(std::move(outcome));
             }));
  }
  send("orvik_update_install", Json::object(), answers.responder("install"));

  const auto answered = answers.wait_for(kChunks + 2);
  ASSERT_EQ(answered.size(), static_cast<std::size_t>(kChunks + 2));
  ASSERT_EQ(answered.front().label, "begin");
  ASSERT_TRUE(answered.front().outcome) << answered.front().outcome.error();
  const std::string installer = answered.front().outcome->get<std::string>();
  for (int i = 0; i < kChunks; ++i) {
    const auto& [label, outcome, at] = answered[i + 1];
    ASSERT_EQ(label, "chunk");
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, Json((i + 1) * 3));
  }
  ASSERT_EQ(answered.back().label, "install");
  ASSERT_TRUE(answered.back().outcome) << answered.back().outcome.error();
  EXPECT_EQ(*answered.back().outcome, Json(installer));
  EXPECT_EQ(orvik::testing::read_file(installer), expected);
  std::lock_guard guard(app_->lock);
  ASSERT_EQ(app_->events.size(), static_cast<std::size_t>(kChunks));
  for (int i = 0; i < kChunks; ++i) {
    EXPECT_TRUE(app_->events[i].find("\"received\":" + std::to_string((i + 1) * 3) + ",") !=
                std::string::npos)
        << app_->events[i];
  }
}

TEST_F(DispatchTest, CommandsWithoutArgumentsAcceptAnyPayload) {
  // No speech backend on an empty search path: the commands still answer.
  std::optional<orvik::testing::ScopedEnv> path(std::in_place, "PATH",
                                                (dir_.path() / "no-such-dir").string());
  auto available = run("tts_available", Json{{"unrelated", 1}});
  auto stopped = run("tts_stop", shell::RawBody{std::string("\x00\x01", 2)});
  path.reset();

  ASSERT_TRUE(available && available->has_value());
  EXPECT_TRUE((*available)->is_boolean());
  ASSERT_TRUE(stopped && stopped->has_value());
  EXPECT_EQ(**stopped, Json(nullptr));
}

TEST_F(DispatchTest, TheSignatureArgumentCountsOnlyWithAReleaseKey) {
  ASSERT_TRUE(state_.manage(std::make_shared<update::UpdateSlot>()));
  ASSERT_TRUE(run("orvik_update_begin", Json{{"filename", "setup.deb"}})->has_value());
  // No chunk yet: every call that reaches the body answers the download's state.
  const Json wrong_type{{"signature", 5}};
  auto ignored = run("orvik_update_install", wrong_type);
  EXPECT_EQ(ignored->error(), "incomplete download");

  ASSERT_TRUE(state_.manage(std::make_shared<update::InstallerTrust>()));
  auto rejected = run("orvik_update_install", wrong_type);
  EXPECT_EQ(rejected->error(),
            "invalid args `signature` for command `orvik_update_install`: invalid type: integer "
            "`5`, expected a string");
  for (const Json& absent : {Json::object(), Json{{"signature", nullptr}},
                             Json{{"signature", "untrusted comment: x"}}}) {
    EXPECT_EQ(run("orvik_update_install", absent)->error(), "incomplete download") << absent;
  }
}

}  // namespace
}  // namespace orvik::commands
