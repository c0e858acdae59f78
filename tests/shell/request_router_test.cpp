#include "shell/core/request_router.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

class RequestRouterTest : public ::testing::Test {
 protected:
  RequestRouterTest() {
    Grant grant;
    grant.context = Grant::Context::kLocal;
    grant.windows = {"main"};
    for (const char* name : {"builtin.op", "program_cmd", "unknown_but_allowed"}) {
      policy_.allowed[name] = {grant};
    }
  }

  Outcome route(std::string command, std::string window = "main") {
    Invocation request{.command = std::move(command),
                       .payload = Json::object(),
                       .window_label = std::move(window),
                       .webview_label = "main",
                       .origin = {.local = true, .url = "shell://localhost"}};
    const BuiltinRunner builtins = [&](const Invocation& r) -> std::optional<Outcome> {
      if (r.command != "builtin.op") return std::nullopt;
      ++builtin_runs_;
      return Json("builtin");
    };
    const CommandHandler commands = [&](const Invocation& r,
                                        CommandContext&) -> std::optional<Outcome> {
      if (r.command != "program_cmd" && r.command != "builtin.op") return std::nullopt;
      ++command_runs_;
      return Json("command");
    };
    CommandContext context{.state = state_, .app = nullptr};
    return route_request(request, policy_, builtins, commands, context);
  }

  AccessPolicy policy_;
  SharedState state_;
  int builtin_runs_ = 0;
  int command_runs_ = 0;
};

TEST_F(RequestRouterTest, PolicyComesFirstAndRefusalRunsNothing) {
  for (const char* name : {"program_cmd", "builtin.op", "never_heard_of"}) {
    auto refused = route(name, "other");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::string("Command ") + name + " not allowed by ACL");
  }
  // Not in any grant and in no table: the policy's text, not "not found".
  auto unknown = route("never_heard_of");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Command never_heard_of not allowed by ACL");
  EXPECT_EQ(builtin_runs_ + command_runs_, 0);
}

TEST_F(RequestRouterTest, AllowedRequestsReachBuiltinsThenCommands) {
  auto builtin = route("builtin.op");
  ASSERT_TRUE(builtin);
  EXPECT_EQ(*builtin, "builtin");  // a built-in shadows the program's table
  EXPECT_EQ(command_runs_, 0);

  auto command = route("program_cmd");
  ASSERT_TRUE(command);
  EXPECT_EQ(*command, "command");

  auto missing = route("unknown_but_allowed");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Command unknown_but_allowed not found");
}

}  // namespace
}  // namespace shell
