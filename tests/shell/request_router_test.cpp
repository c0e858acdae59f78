/*
 * Takes requests along the path from admit(), which holds them against an AccessPolicy, to
 * route_request(), which offers them to the built-in runner and then to the command handler. The
 * fixture's tests check which stage answers and that a refused request reaches neither runner. A
 * further test has handlers throw, answer from another thread or drop the Responder, and expects
 * one answer each time. The last compares Admission, which remembers verdicts, with a fresh
 * admit() for the same request.
 */
#include "shell/core/request_router.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace shell {
namespace {

// GoogleTest builds a new fixture for each test, so the run counters start at zero and count only
// that test's calls to route().
class RequestRouterTest : public ::testing::Test {
 protected:
  RequestRouterTest() {
    Grant grant;
    grant.context = Grant::Context::kLocal;
    grant.windows = {"main"};
    // All three names share one grant, for local origins in window "main". Neither runner below
    // handles "unknown_but_allowed", which is what tells "not found" apart from "not allowed by
    // ACL".
    for (const char* name : {"builtin.op", "program_cmd", "unknown_but_allowed"}) {
      policy_.allowed[name] = {grant};
    }
  }

  // Sends one local request down the whole path and returns its answer. The answer is read as soon
  // as routing returns, so this suits only handlers that respond before they return.
  Outcome route(std::string command, std::string window = "main") {
    Invocation request{.command = std::move(command),
                       .payload = Json::object(),
                       .window_label = std::move(window),
                       .webview_label = "main",
                       .origin = {.local = true, .url = "shell://localhost"}};
    // nullopt means the command is not a built-in and lets the request go on to `commands`; an
    // Outcome ends the routing with that answer.
    const BuiltinRunner builtins = [&](const Invocation& r) -> std::optional<Outcome> {
      if (r.command != "builtin.op") return std::nullopt;
      ++builtin_runs_;
      return Json("builtin");
    };
    // Returning false disowns the command, which ends in the "not found" error. "builtin.op" is
    // accepted here too, so if commands were asked first, command_runs_ and the answer would both
    // show it.
    const CommandHandler commands = [&](Invocation& r, CommandContext&, Responder& responder) {
      if (r.command != "program_cmd" && r.command != "builtin.op") return false;
      ++command_runs_;
      responder.respond(Json("command"));
      return true;
    };
    CommandContext context{.state = state_, .app = nullptr, .lanes = lanes_};
    std::optional<Outcome> answer;
    int answers = 0;
    Responder responder([&](Outcome outcome) {
      answer = std::move(outcome);
      ++answers;
    });
    // Copied because `request` is moved from on the next line, while the name is still needed for
    // the failure message.
    const std::string name = request.command;
    auto admitted = admit(std::move(request), policy_);
    if (admitted) {
      route_request(std::move(*admitted), builtins, commands, context, std::move(responder));
    } else {
      // A refused request never enters route_request(), so the Responder has not been moved away
      // and can still carry the policy's error.
      responder.respond(base::Unexpected(std::move(admitted).error()));
    }
    EXPECT_EQ(answers, 1) << name;
    // With no answer the caller gets an error to compare rather than an empty optional to
    // dereference.
    return answer.value_or(base::Unexpected(std::string("no answer")));
  }

  AccessPolicy policy_;
  SharedState state_;
  WorkerLanes lanes_;
  int builtin_runs_ = 0;
  int command_runs_ = 0;
};

// No grant names window "other", so even the two commands that have a handler are refused there,
// with the same text as a name the policy does not hold.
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

  // The policy admits this one, then the built-in runner gives nullopt and the handler gives
  // false.
  auto missing = route("unknown_but_allowed");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Command unknown_but_allowed not found");
}

// Whatever a handler does with the responder, the page gets one answer it
// can read: an escaping exception, a body that answers later from another
// thread, a body that lets the responder go unanswered.
TEST(RequestRouterAnswers, ExactlyOneAnswerOnEveryPath) {
  Grant grant;
  grant.context = Grant::Context::kLocal;
  grant.windows = {"main"};
  AccessPolicy policy;
  for (const char* name : {"throws", "builtin_throws", "later", "forgets", "throws_after_taking"}) {
    policy.allowed[name] = {grant};
  }
  const BuiltinRunner builtins = [](const Invocation& r) -> std::optional<Outcome> {
    if (r.command == "builtin_throws") throw std::runtime_error("bad builtin");
    return std::nullopt;
  };
  // Lives outside the handler because the thread outlasts the call that starts it. It has to be
  // joined before it is destroyed or assigned again, or std::terminate is called.
  std::thread worker;
  const CommandHandler commands = [&](Invocation& r, CommandContext&, Responder& responder) {
    if (r.command == "throws") throw std::out_of_range("no such key");
    if (r.command == "later") {
      worker = std::thread(
          [taken = std::move(responder)]() mutable { taken.respond(Json("from a worker")); });
      return true;
    }
    // `taken` is destroyed while the exception unwinds, before it can be caught, so the answer for
    // an unanswered request goes out first. The exception must not then add an "internal error" as
    // a second one.
    if (r.command == "throws_after_taking") {
      Responder taken = std::move(responder);
      throw std::runtime_error("after taking");
    }
    return true;  // "forgets" keeps the responder and never answers
  };
  SharedState state;
  WorkerLanes lanes;
  CommandContext context{.state = state, .app = nullptr, .lanes = lanes};

  struct Case {
    const char* command;
    Outcome expected;
  } cases[] = {
      {"throws", base::Unexpected(std::string("internal error: no such key"))},
      {"builtin_throws", base::Unexpected(std::string("internal error: bad builtin"))},
      {"later", Json("from a worker")},
      {"forgets", base::Unexpected(std::string(kUnansweredRequest))},
      {"throws_after_taking", base::Unexpected(std::string(kUnansweredRequest))},
  };
  for (Case& c : cases) {
    // In the "later" case the callback runs on the worker's thread, hence the lock around the
    // push.
    std::mutex mutex;
    std::vector<Outcome> answers;
    Invocation request{.command = c.command,
                       .payload = Json::object(),
                       .window_label = "main",
                       .webview_label = "main",
                       .origin = {.local = true, .url = "shell://localhost"}};
    auto admitted = admit(std::move(request), policy);
    ASSERT_TRUE(admitted) << c.command;
    route_request(std::move(*admitted), builtins, commands, context,
                  Responder([&](Outcome outcome) {
                    std::lock_guard guard(mutex);
                    answers.push_back(std::move(outcome));
                  }));
    // Joining puts the worker's push before the reads below, which take no lock, and leaves
    // `worker` free for another case.
    if (worker.joinable()) worker.join();
    ASSERT_EQ(answers.size(), 1u) << c.command;
    if (c.expected) {
      ASSERT_TRUE(answers[0]) << c.command << ": " << answers[0].error();
      EXPECT_EQ(*answers[0], *c.expected) << c.command;
    } else {
      ASSERT_FALSE(answers[0]) << c.command;
      EXPECT_EQ(answers[0].error(), c.expected.error()) << c.command;
    }
  }
}

// Remembered verdicts are the policy's own, first time and every time after,
// also for names that hold the bytes a key is made of, and past the bound.
TEST(Admission, GivesThePolicysVerdictEveryTime) {
  Grant local;
  local.context = Grant::Context::kLocal;
  local.windows = {"main"};
  AccessPolicy policy;
  policy.allowed["open"] = {local};
  // The explicit length keeps the NUL and the "b" after it; from the bare literal the name would
  // be just "a". Plain "a" is requested below without a grant, so a key cut at the NUL would mix
  // up the two verdicts.
  policy.allowed[std::string("a\0b", 3)] = {local};
  policy.allowed["4:main"] = {local};
  Admission admission(policy);

  const auto request = [](std::string command, std::string window, bool is_local) {
    return Invocation{.command = std::move(command),
                      .payload = Json(nullptr),
                      .window_label = std::move(window),
                      .webview_label = "main",
                      .origin = {.local = is_local, .url = is_local ? "shell://localhost" : "x"}};
  };
  std::vector<Invocation> requests = {
      request("open", "main", true),
      request("open", "other", true),
      request("open", "main", false),
      request("closed", "main", true),
      request(std::string("a\0b", 3), "main", true),
      request("a", "main", true),
      request("4:main", "main", true),
      request("4", "main", true),
  };
  // None of these names has a grant, so they add 1500 refusals to the eight requests above. The
  // second round then asks for all 1508 again, after the whole list has been through `admission`
  // once.
  for (int i = 0; i < 1500; ++i)
    requests.push_back(request("name" + std::to_string(i), "main", true));
  for (int round = 0; round < 2; ++round) {
    for (const Invocation& r : requests) {
      // Worked out afresh from the policy on each pass, as the yardstick for the remembered
      // verdict.
      auto expected = admit(r, policy);
      auto remembered = admission.admit(r);
      ASSERT_EQ(remembered.has_value(), expected.has_value()) << r.command << " " << round;
      if (!expected) {
        EXPECT_EQ(remembered.error(), expected.error());
      } else {
        // A remembered verdict must still come with the request just passed in, not with one seen
        // earlier.
        EXPECT_EQ(remembered->request().command, r.command);
      }
    }
  }
}

}  // namespace
}  // namespace shell
