// The speech commands against a fake spd-say and a logging which, the only
// programs on PATH.
#include "speech/speech_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../support/zombies.h"
#include "base/child_process.h"
#include "fake_speech_path.h"

namespace {

using orvik::testing::FakeSpeechPath;
using orvik::testing::Invocation;
using Argv = std::vector<std::string>;

const std::string kNull = "/dev/null";

// Reads where a descriptor of the test itself points. A child that inherits the stream reports the
// same target in its log record.
std::string own_stream(int fd) {
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

// The search and the speaking run must have both output streams on the null device, while the
// cancel run inherits the test's own; the log records the targets, so a changed redirection fails
// the comparison.
Invocation which_run() { return {{"which", "spd-say"}, kNull, kNull}; }
Invocation cancel_run() { return {{"spd-say", "-C"}, own_stream(1), own_stream(2)}; }
// Takes the arguments without the program name and puts it in front, as the log keeps it as the
// first element.
Invocation speak_run(Argv arguments) {
  arguments.insert(arguments.begin(), "spd-say");
  return {std::move(arguments), kNull, kNull};
}

// Waits until `count` runs are logged and every child is reaped: the
// speaking spd-say is never waited for by the command itself.
std::vector<Invocation> settled_invocations(const FakeSpeechPath& path, std::size_t count) {
  // The records come first, since a run that was never waited for may still be starting. If fewer
  // than `count` arrive, the wait ends after ten seconds and the caller's comparison fails instead
  // of hanging.
  auto runs = path.invocations_when(count);
  EXPECT_TRUE(orvik::testing::reap_until_no_zombies(std::chrono::seconds(10)));
  return runs;
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TtsSpeak, SearchesThenCancelsThenSpeaksWithTheExactArguments) {
  FakeSpeechPath path;
  path.install_spd_say();
  const std::string astral = repeat("\U0001F50A", 400);
  // An absent language leaves out "-l", while an empty one, or one such as "-x" with nothing
  // before its separator, passes "-l" with an empty value. "--" must precede the text, or "-C" and
  // "--help" would be read as options. The text with quotes and "$(...)" must arrive unchanged,
  // which shows that no shell expands it.
  struct Case {
    std::string text;
    std::optional<std::string> lang;
    std::optional<float> rate;
    Argv arguments;
  } cases[] = {
      {"hello", std::nullopt, std::nullopt, {"-r", "0", "--", "hello"}},
      {"hello", "fa-IR", 1.5f, {"-r", "50", "-l", "fa", "--", "hello"}},
      {"  spaced \n", "en_US", 0.995f, {"-r", "0", "-l", "en", "--", "  spaced \n"}},
      {"-C", "", 2.5f, {"-r", "100", "-l", "", "--", "-C"}},
      {"--help", "-x", 0.05f, {"-r", "-90", "-l", "", "--", "--help"}},
      {repeat("a", 401), "de", 0.875f, {"-r", "-13", "-l", "de", "--", repeat("a", 400)}},
      {astral, std::nullopt, 1.125f, {"-r", "13", "--", astral}},
      {"$(touch x); `id` 'q' \"w\" *",
       "zh-Hant",
       std::nullopt,
       {"-r", "0", "-l", "zh", "--", "$(touch x); `id` 'q' \"w\" *"}},
  };
  for (const Case& c : cases) {
    // The cases share one log. Clearing it is sound only because the previous case waited for all
    // three of its records; a late one would otherwise land in this case's log.
    path.clear_log();
    auto result = orvik::speech::tts_speak(c.text, c.lang, c.rate);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(settled_invocations(path, 3),
              (std::vector<Invocation>{which_run(), cancel_run(), speak_run(c.arguments)}))
        << "text " << c.text.substr(0, 20);
  }
}

// Blank text succeeds without even a cancel run, so the log holds the search alone. The last text
// shows the order of the rules: 400 blanks and an "x" are first cut to 400 characters, which drops
// the "x" and leaves only blanks.
TEST(TtsSpeak, BlankTextRunsOnlyTheSearch) {
  FakeSpeechPath path;
  path.install_spd_say();
  for (const std::string& text :
       std::vector<std::string>{"", " \n\t\r", "\u3000\u00a0\u2028", repeat(" ", 400) + "x"}) {
    path.clear_log();
    EXPECT_TRUE(orvik::speech::tts_speak(text, "fa-IR", 1.0f));
    EXPECT_EQ(settled_invocations(path, 1), std::vector<Invocation>{which_run()});
  }
}

// Program arguments end at their first NUL, so such text or language cannot be passed on whole.
// The failure comes only after the cancel run, hence two records and no speaking run. A lone NUL
// is not blank and fails the same way.
TEST(TtsSpeak, NulByteCancelsThenFails) {
  FakeSpeechPath path;
  path.install_spd_say();
  struct Case {
    std::string text;
    std::optional<std::string> lang;
  } cases[] = {{std::string("a\0b", 3), "fa"},
               {"hello", std::string("f\0a", 3)},
               {std::string("\0", 1), std::nullopt}};
  for (const Case& c : cases) {
    path.clear_log();
    auto result = orvik::speech::tts_speak(c.text, c.lang, std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "nul byte found in provided data");
    EXPECT_EQ(settled_invocations(path, 2), (std::vector<Invocation>{which_run(), cancel_run()}));
  }
}

TEST(TtsSpeak, FailedCancelIsIgnored) {
  FakeSpeechPath path;
  path.install_spd_say(/*cancel_status=*/1);
  EXPECT_TRUE(orvik::speech::tts_speak("hi", std::nullopt, std::nullopt));
  EXPECT_EQ(
      settled_invocations(path, 3),
      (std::vector<Invocation>{which_run(), cancel_run(), speak_run({"-r", "0", "--", "hi"})}));
}

// The script answers the search with success although no spd-say exists, so the failure appears
// only when the program is started. A program that never starts writes no record, which leaves the
// search as the only one.
TEST(TtsSpeak, SpdSayThatCannotStartGivesTheSystemErrorText) {
  FakeSpeechPath path;
  path.install_which("exit 0\n");  // claims spd-say exists, but it is not on PATH
  auto result = orvik::speech::tts_speak("hi", std::nullopt, std::nullopt);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
  EXPECT_EQ(settled_invocations(path, 1), std::vector<Invocation>{which_run()});
}

// The cases run in order on one path, each replacing the `which` script of the one before, so
// removing it comes last. A killed `which` still counts as one run, because the script logs before
// it answers.
TEST(SpeechCommands, NoBackend) {
  FakeSpeechPath path;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::size_t which_runs;
  } cases[] = {
      {"spd-say not on PATH", [] {}, 1},
      {"which fails", [&] { path.install_which("exit 1\n"); }, 1},
      {"which killed", [&] { path.install_which("kill -9 $$\n"); }, 1},
      {"which missing", [&] { path.remove_which(); }, 0},
  };
  for (const Case& c : cases) {
    c.arrange();
    // Blank text fails here too, although it succeeds when a backend is found: the search comes
    // before the look at the text.
    for (const std::string text : {"hello", "  "}) {
      path.clear_log();
      auto result = orvik::speech::tts_speak(text, "fa", 1.0f);
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), "no tts backend") << c.name;
      EXPECT_EQ(settled_invocations(path, c.which_runs).size(), c.which_runs) << c.name;
    }
    path.clear_log();
    orvik::speech::tts_stop();
    EXPECT_EQ(settled_invocations(path, c.which_runs).size(), c.which_runs) << c.name;
  }
}

// The fake cancel exits with 3 to show that a stop runs to its end whatever the status.
TEST(TtsStop, SearchesThenCancels) {
  FakeSpeechPath path;
  path.install_spd_say(/*cancel_status=*/3);
  orvik::speech::tts_stop();
  EXPECT_EQ(settled_invocations(path, 2), (std::vector<Invocation>{which_run(), cancel_run()}));
}

TEST(TtsSpeak, ManyUtterancesLeaveNoZombie) {
  FakeSpeechPath path;
  path.install_spd_say();
  constexpr int kUtterances = 100;
  for (int i = 0; i < kUtterances; ++i) {
    ASSERT_TRUE(orvik::speech::tts_speak("word " + std::to_string(i), "en", 1.0f));
  }
  // The log is not cleared between utterances, so each adds a search, a cancel and a speaking run:
  // 300 records for 100 utterances.
  EXPECT_EQ(settled_invocations(path, std::size_t{3} * kUtterances).size(), 3u * kUtterances);
  EXPECT_EQ(orvik::testing::zombie_children(), 0);
}

// The availability cache lives for the whole process, so each case runs in
// a fresh copy of this test program.
class TtsAvailable : public ::testing::Test {
 protected:
  // The "threadsafe" style starts the test program anew for the death test instead of going on
  // from a plain fork, so the child begins with an empty cache.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Two searches are expected: one from the first availability call and one from tts_speak, which
// then fails because spd-say is gone. The second availability call adds none. The exit status
// carries the verdict, as the child's state is out of the parent's reach.
TEST_F(TtsAvailable, FoundIsProbedOnceAndKept) {
  EXPECT_EXIT(
      {
        FakeSpeechPath path;
        path.install_spd_say();
        bool first = orvik::speech::tts_available();
        path.remove_spd_say();
        bool second = orvik::speech::tts_available();
        // tts_speak searches anew every time, unlike tts_available.
        bool spoke = static_cast<bool>(orvik::speech::tts_speak("x", std::nullopt, std::nullopt));
        std::exit(first && second && !spoke && path.invocations().size() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A negative answer is kept as well: installing spd-say afterwards changes nothing, and the log
// stays at the first call's single search.
TEST_F(TtsAvailable, NotFoundIsProbedOnceAndKept) {
  EXPECT_EXIT(
      {
        FakeSpeechPath path;
        bool first = orvik::speech::tts_available();
        path.install_spd_say();
        bool second = orvik::speech::tts_available();
        std::exit(!first && !second && path.invocations().size() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
