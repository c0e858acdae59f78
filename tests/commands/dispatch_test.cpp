// Command bodies reached through the table with decoded arguments and the
// shell-supplied values (update slot, application handle).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "commands/command_table.h"
#include "update/installer_signature.h"
#include "update/update_slot.h"

namespace orvik::commands {
namespace {

using shell::Json;

class RecordingApp : public shell::AppHandle {
 public:
  bool emit(std::string_view event, std::string_view payload) override {
    events.emplace_back(std::string(event) + " " + std::string(payload));
    return true;
  }
  bool request_exit(int) override { return true; }
  void cleanup_before_exit() override {}
  std::vector<std::string> events;
};

// A private TMPDIR for the update directory, restored afterwards.
class DispatchTest : public ::testing::Test {
 protected:
  std::optional<shell::Outcome> run(std::string command, shell::Payload payload) {
    const shell::Invocation request{.command = std::move(command),
                                    .payload = std::move(payload),
                                    .window_label = "main",
                                    .webview_label = "main",
                                    .origin = {.local = true, .url = "shell://localhost"}};
    shell::CommandContext context{.state = state_, .app = app_};
    return dispatch(request, context);
  }

  orvik::testing::TempDir dir_;
  orvik::testing::ScopedEnv tmpdir_{"TMPDIR", dir_.path().string()};
  shell::SharedState state_;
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
  ASSERT_EQ(app_->events.size(), 1u);
  EXPECT_TRUE(app_->events[0].starts_with("orvik://update-progress ")) << app_->events[0];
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

  ASSERT_TRUE(state_.manage(std::make_shared<update::ReleaseKey>()));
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
