// Desktop-service addresses: parsing, the bounded probe against real local
// sockets, and what the start-up step leaves out of the environment.

#include "shell/desktop/desktop_services.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../support/scoped_env.h"
#include "../support/skip_or_fail.h"
#include "../support/temp_dir.h"
#include "base/unique_fd.h"
#include "shell/core/bus_address.h"
#include "shell/core/bus_handshake.h"
#include "shell/desktop/bus_probe.h"

namespace {

using namespace std::chrono_literals;
using orvik::testing::ScopedEnv;
using orvik::testing::TempDir;
using shell::BusProbeOutcome;

// How far a conversation gets. `hang_up` alone closes the connection; the other four leave it
// open, so a client of `authenticate_only` or `stay_silent` sees no end of stream and has only its
// own time limit to stop it.
enum class Behaviour { answer, authenticate_only, reject, stay_silent, hang_up };

// The bus's reply to the client's first call (serial 1): a method return
// carrying the unique name ":1.7", little-endian, as a bus writes it.
std::string hello_reply() {
  // Offsets matter, because FindsTheReplyToHello changes single bytes: 1 is the message type, 6
  // the third byte of the body length, 17 the length of the first field's signature, 20 the low
  // byte of REPLY_SERIAL and 30 the NUL that ends "s". The fields fill bytes 16 to 30, which is
  // the 15 in the header; one padding byte brings the body to offset 32, and its 9 bytes make 41
  // in all.
  static constexpr unsigned char kReply[] = {
      'l', 2, 1,   1,  9,   0,   0,   0,   1,
      0,   0, 0,   15, 0,   0,   0,             // body 9 bytes, serial 1, fields 15
      5,   1, 'u', 0,  1,   0,   0,   0,        // REPLY_SERIAL 1
      8,   1, 'g', 0,  1,   's', 0,   0,        // SIGNATURE "s", then padding
      4,   0, 0,   0,  ':', '1', '.', '7', 0};  // the body
  // The size is passed because the message is full of zero bytes, at which a plain C string would
  // end.
  return {reinterpret_cast<const char*>(kReply), sizeof kReply};
}

// A local stream socket that takes connections and then behaves like a bus
// (authentication, then the reply to Hello), like one that authenticates and
// then falls silent, one that refuses this user, one that says nothing, or
// one that closes the connection.
class FakeBus {
 public:
  // The socket is bound and listening before the constructor returns, so a test may connect at
  // once, even if the server thread has not run yet. The name must fit in `sun_path` together with
  // one more byte.
  FakeBus(const std::string& name, bool abstract, Behaviour behaviour) : behaviour_(behaviour) {
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts after a leading NUL. The zeroed struct already supplies that byte,
    // so the name is only shifted by one.
    std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // For an abstract socket every byte within the length belongs to the name, so no terminator
    // may be counted; a path counts its NUL. With the two-byte family of Linux, a ten-character
    // name gives 2 + 1 + 10 when abstract and 2 + 10 + 1 as a path.
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                         (abstract ? 0 : 1));
    EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_.get(), 8), 0);
    // Started last, since the thread uses `behaviour_` and `listener_` straight away.
    server_ = std::thread([this] { serve(); });
  }
  // The thread holds `this`, so the object must stay where it was built.
  FakeBus(const FakeBus&) = delete;
  FakeBus& operator=(const FakeBus&) = delete;
  ~FakeBus() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    // The shutdown makes the blocked accept fail, which ends `serve`. The join must come before
    // the members go, because the thread still uses the listener. A conversation in progress ends
    // only when its client sends what is awaited or closes, so clients should be finished by now.
    server_.join();
  }

 private:
  void serve() {
    // Keeps accepted connections open until the thread ends. Without it each one would close at
    // the end of its turn, and a silent server would look like one that hangs up.
    std::vector<base::UniqueFd> held;
    while (true) {
      // Clients are served one after another; those that connect during a conversation wait in the
      // listen queue.
      base::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) return;
      // A silent server still accepts, so the client's connect succeeds and it is the wait for a
      // reply that has to time out.
      if (behaviour_ != Behaviour::stay_silent) converse(client.get());
      // For `hang_up` the descriptor is not moved away, so it closes at the end of this turn.
      if (behaviour_ != Behaviour::hang_up) held.push_back(std::move(client));
    }
  }

  // Reads until `end` has come (or the client has gone).
  static bool read_until(int fd, std::string& received, std::string_view end) {
    char buffer[256];
    // The whole of `received` is searched on each turn, so a marker split over two reads, such as
    // "Hel" and "lo", is found, and so is one that arrived together with an earlier line.
    while (received.find(end) == std::string::npos) {
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      // Zero means the client closed and a negative value an error; either ends the conversation.
      if (got <= 0) return false;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  void converse(int fd) {
    // Read the request first, so that hanging up is a clean end of stream.
    std::string received;
    // The read stands to the left of `||` so that it happens for `hang_up` as well.
    if (!read_until(fd, received, "\r\n") || behaviour_ == Behaviour::hang_up) return;
    // Authentication replies are single lines ended by CR LF; the 32 hex digits after OK stand for
    // the server's GUID.
    const std::string answer = behaviour_ == Behaviour::reject
                                   ? "REJECTED EXTERNAL\r\n"
                                   : "OK 0123456789abcdef0123456789abcdef\r\n";
    (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    // `reject` and `authenticate_only` stop here. Their connection stays open in `held`, so the
    // client gets this one line and then nothing.
    if (behaviour_ != Behaviour::answer) return;
    // BEGIN, then the Hello call: "Hello" is the last name in its header.
    if (!read_until(fd, received, "Hello")) return;
    const std::string reply = hello_reply();
    (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  Behaviour behaviour_;
  base::UniqueFd listener_;
  std::thread server_;
};

// A socket file that nothing listens on any more, as a bus leaves behind.
void leave_stale_socket(const std::string& path) {
  // Bound but never listening. Closing the descriptor on return does not remove the file, so a
  // later connect finds a socket and is refused.
  base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  // The full struct size works for a path, because the name ends at the first of the zero bytes
  // after it. A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

// Abstract names are not tied to a directory, so a TempDir cannot keep them apart; the process id
// does that for test runs side by side. The same `what` gives the same name throughout a process,
// which lets a test name its server's address again.
std::string abstract_name(const char* what) {
  return "orvik-test-" + std::to_string(::getpid()) + "-" + what;
}

// Takes the first entry only. An address that does not parse is recorded as a failure and yields
// an empty entry, so the caller's loop goes on to its other cases.
shell::BusAddressEntry entry_of(const std::string& address) {
  auto entries = shell::parse_bus_address(address);
  EXPECT_TRUE(entries) << address;
  return entries ? entries->front() : shell::BusAddressEntry{};
}

// Tells an unset variable (nullopt) from an empty one, and copies the value so that a later setenv
// cannot change it under the caller.
std::optional<std::string> env(const char* name) {
  const char* value = ::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(BusAddress, ParsesEntriesAndUnescapesValues) {
  // Escapes are given with both cases of hex digit, and the escaped comma and semicolon must not
  // split the entry. The final ";" adds no fourth entry.
  auto entries = shell::parse_bus_address(
      "unix:path=/run/a%2cb%3Bc,guid=0f;unix:abstract=/tmp/dbus-x;tcp:host=h,port=1;");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  // `text` keeps the entry as it was written, escapes included; only `value` decodes.
  EXPECT_EQ((*entries)[0].text, "unix:path=/run/a%2cb%3Bc,guid=0f");
  EXPECT_EQ((*entries)[0].value("path"), "/run/a,b;c");
  EXPECT_EQ((*entries)[0].value("guid"), "0f");
  EXPECT_EQ((*entries)[1].value("abstract"), "/tmp/dbus-x");
  EXPECT_EQ((*entries)[2].transport, "tcp");
  EXPECT_EQ((*entries)[2].value("path"), std::nullopt);
  // A transport with nothing after its colon is a valid entry without keys.
  EXPECT_EQ(shell::parse_bus_address("autolaunch:")->front().keys.size(), 0u);
}

TEST(BusAddress, RejectsWhatNoClientAccepts) {
  // In turn: nothing at all, only a separator, an empty entry between two others, no colon, no
  // transport, a key without "=", an empty key, an escape cut short, an escape that is not hex,
  // and a key given twice. One bad entry spoils the whole address.
  for (const char* bad : {"", ";", "a:;;b:", "unix", ":path=/a", "unix:path", "unix:=x",
                          "unix:path=/a%2", "unix:path=/a%zz", "unix:path=/a,path=/b"}) {
    EXPECT_FALSE(shell::parse_bus_address(bad)) << bad;
  }
}

TEST(BusHandshake, FindsTheReplyToHello) {
  using shell::BusHelloReply;
  const std::string reply = hello_reply();
  // Each variant differs from the good reply in one byte, so a case shows the effect of that byte
  // alone.
  auto changed = [&](std::size_t at, char byte) {
    std::string bytes = reply;
    bytes[at] = byte;
    return bytes;
  };
  // Type 4 is a signal, which a bus may send before the reply. The scan has to step over it by its
  // full length.
  const std::string signal = changed(1, 4);
  // Whole 41-byte signals are added until they pass 65536 bytes: 1599 of them, 65559 bytes. A good
  // reply follows them in the case below, yet the scan is expected to have given up.
  std::string signals;
  while (signals.size() <= std::size_t{64} * 1024) signals += signal;
  // The layout and offsets are those of `hello_reply`; only the byte order within the four-byte
  // numbers differs.
  static constexpr unsigned char kBigEndian[] = {
      'B', 2, 1,   1, 0,   0,   0,   9,   0, 0, 0, 1, 0, 0, 0, 15,  // the same reply, big-endian
      5,   1, 'u', 0, 0,   0,   0,   1,                             // REPLY_SERIAL 1
      8,   1, 'g', 0, 1,   's', 0,   0,                             // SIGNATURE "s"
      0,   0, 0,   4, ':', '1', '.', '7', 0};

  struct Case {
    const char* what;
    std::string bytes;
    BusHelloReply scanned;
  };
  // An error reply counts as answered, since it too shows a bus that speaks. Well-formed messages
  // that are not the reply leave the scan waiting for more, while broken ones end it. Setting byte
  // 6 to 0x10 makes the body length 0x100009, that is 1048585 bytes, which must be refused from
  // the header instead of waited for.
  const Case cases[] = {
      {"the reply", reply, BusHelloReply::answered},
      {"an error in reply", changed(1, 3), BusHelloReply::answered},
      {"big-endian", std::string(reinterpret_cast<const char*>(kBigEndian), sizeof kBigEndian),
       BusHelloReply::answered},
      {"a signal first", signal + reply, BusHelloReply::answered},
      {"a reply to another call", changed(20, 2), BusHelloReply::incomplete},
      {"a method call", changed(1, 1), BusHelloReply::incomplete},
      {"no byte order", changed(0, 'x'), BusHelloReply::malformed},
      {"a field of two types", changed(17, 2), BusHelloReply::malformed},
      {"an unterminated signature", changed(30, 'x'), BusHelloReply::malformed},
      {"a body of a megabyte", changed(6, 0x10), BusHelloReply::malformed},
      {"endless signals", signals + reply, BusHelloReply::malformed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::scan_hello_reply(c.bytes), c.scanned) << c.what;
  }
  // Until its last byte has come, the reply is not there yet.
  for (std::size_t size = 0; size < reply.size(); ++size) {
    // Sizes 0 to 40, the empty string included: a message cut at any byte must read as unfinished,
    // not as malformed, or a slow bus would be given up too early.
    EXPECT_EQ(shell::scan_hello_reply(reply.substr(0, size)), BusHelloReply::incomplete) << size;
  }
}

TEST(BusProbe, AnswersOnlyWhereAServerSpeaks) {
  TempDir dir;
  std::string live = (dir.path() / "live").string();
  std::string closing = (dir.path() / "closing").string();
  std::string stale = (dir.path() / "stale").string();
  std::string file = (dir.path() / "file").string();
  std::string refusing = (dir.path() / "refusing").string();
  FakeBus live_bus(live, false, Behaviour::answer);
  FakeBus closing_bus(closing, false, Behaviour::hang_up);
  FakeBus refusing_bus(refusing, false, Behaviour::reject);
  // Abstract sockets have no file, so this one is reached through the same `abstract_name` call in
  // the table.
  FakeBus abstract_bus(abstract_name("live"), true, Behaviour::answer);
  leave_stale_socket(stale);
  std::ofstream(file) << "not a socket";

  struct Case {
    std::string address;
    BusProbeOutcome outcome;
    std::string reason_part;
  };
  // An empty `reason_part` is found in any string, so the working addresses are checked by outcome
  // only. A missing path has no file, while a missing abstract name is simply refused. The
  // 200-character path is longer than `sun_path` holds. The keys tmpdir, dir and runtime tell a
  // server where to listen, so a client cannot connect to them.
  const Case cases[] = {
      {"unix:path=" + live + ",guid=0f", BusProbeOutcome::answers, ""},
      {"unix:abstract=" + abstract_name("live"), BusProbeOutcome::answers, ""},
      {"unix:path=" + dir.path().string() + "/gone/bus", BusProbeOutcome::fails, "No such file"},
      {"unix:path=" + file, BusProbeOutcome::fails, "not a socket"},
      {"unix:path=" + stale, BusProbeOutcome::fails, "refused"},
      {"unix:path=" + closing, BusProbeOutcome::fails, "without answering"},
      {"unix:path=" + refusing, BusProbeOutcome::fails, "REJECTED"},
      {"unix:abstract=" + abstract_name("gone"), BusProbeOutcome::fails, "refused"},
      {"unix:tmpdir=/tmp", BusProbeOutcome::fails, "listen"},
      {"unix:dir=/tmp", BusProbeOutcome::fails, "listen"},
      {"unix:runtime=yes", BusProbeOutcome::fails, "listen"},
      {"unix:guid=0f", BusProbeOutcome::fails, "exactly one"},
      {"unix:path=/" + std::string(200, 'x'), BusProbeOutcome::fails, "not a usable"},
      {"tcp:host=localhost,port=1", BusProbeOutcome::not_checked, "tcp"},
  };
  for (const auto& c : cases) {
    shell::BusProbe probe = shell::probe_bus_entry(entry_of(c.address), 1s);
    EXPECT_EQ(probe.outcome, c.outcome) << c.address << ": " << probe.reason;
    EXPECT_NE(probe.reason.find(c.reason_part), std::string::npos) << probe.reason;
  }
}

TEST(BusProbe, GivesUpOnASilentServerInTime) {
  // Silent from the start, and silent once authenticated: a client that
  // waits for the reply to its Hello would wait there for ever.
  TempDir dir;
  std::string silent = (dir.path() / "silent").string();
  std::string half = (dir.path() / "half").string();
  FakeBus silent_bus(silent, false, Behaviour::stay_silent);
  FakeBus half_bus(half, false, Behaviour::authenticate_only);
  // The servers are probed one after the other, so each has its own 200 ms and its own
  // measurement.
  for (const std::string& path : {silent, half}) {
    auto started = std::chrono::steady_clock::now();
    shell::BusProbe probe = shell::probe_bus_entry(entry_of("unix:path=" + path), 200ms);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(probe.outcome, BusProbeOutcome::silent) << path << ": " << probe.reason;
    EXPECT_NE(probe.reason.find("within 200 ms"), std::string::npos) << probe.reason;
    // The lower bound leaves 50 ms of slack under the 200 ms limit; the upper one is wide, to
    // allow for a loaded machine.
    EXPECT_GE(took, 150ms);  // it did wait for an answer
    EXPECT_LT(took, 2s);
  }
}

// A real message bus: the opening the probe writes by hand is one that a bus
// takes, and its reply is recognised.
TEST(BusProbe, CompletesTheOpeningWithARealBus) {
  g_autofree char* daemon = g_find_program_in_path("dbus-daemon");
  if (daemon == nullptr) {
    ORVIK_SKIP_OR_FAIL("dbus-daemon is not installed");
  }
  TempDir dir;
  std::string socket = (dir.path() / "bus").string();
  std::string listen = "--address=unix:path=" + socket;
  g_autoptr(GError) error = nullptr;
  // With --nofork the daemon stays the direct child, so the forced exit and the wait below act on
  // the bus itself. The trailing null ends the argument list.
  g_autoptr(GSubprocess) bus = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                    G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      &error, daemon, "--session", "--nofork", "--nosyslog", listen.c_str(), nullptr);
  ASSERT_NE(bus, nullptr) << error->message;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  // The socket file shows that the daemon has got as far as its address. If it never appears, the
  // loop ends after ten seconds and the probe's own reason explains the failure.
  while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  shell::BusProbe probe = shell::probe_bus_entry(entry_of("unix:path=" + socket), 2s);
  // The daemon is ended and reaped before the TempDir that holds its socket is destroyed.
  g_subprocess_force_exit(bus);
  g_subprocess_wait(bus, nullptr, nullptr);
  EXPECT_EQ(probe.outcome, BusProbeOutcome::answers) << probe.reason;
}

// The step, over the real environment of this test process.
class DesktopServices : public ::testing::Test {
 protected:
  // These guards are declared first and so destroyed last, after the fake bus and the directory.
  // The tests can therefore use plain setenv and unsetenv in their bodies.
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", std::nullopt};
  ScopedEnv session_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  ScopedEnv accessibility_{"AT_SPI_BUS_ADDRESS", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  // The order of these three members matters: the path needs the directory and the bus needs the
  // path. On the way out the bus stops before its directory is removed.
  TempDir dir_;
  std::string live_ = (dir_.path() / "live").string();
  FakeBus live_bus_{live_, false, Behaviour::answer};

  // The limit is short because several tests wait for it to run out in full. The result has one
  // line of text per variable changed or reported, and is empty when there is nothing to say.
  static std::vector<std::string> run() {
    return shell::leave_out_unusable_desktop_services(300ms);
  }
};

TEST_F(DesktopServices, KeepsWhatWorksAndSaysNothing) {
  ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + live_ + ",guid=0f").c_str(), 1);
  ::setenv("AT_SPI_BUS_ADDRESS", ("unix:path=" + live_).c_str(), 1);
  // The "guid" part must survive as well: a list whose entries all work is left exactly as
  // written.
  EXPECT_EQ(run(), std::vector<std::string>{});
  EXPECT_EQ(env("XDG_RUNTIME_DIR"), dir_.path().string());
  EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + live_ + ",guid=0f");
  EXPECT_EQ(env("AT_SPI_BUS_ADDRESS"), "unix:path=" + live_);

  // Unchecked transports stay as they are, and no variable is nothing to do.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "autolaunch:", 1);
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(run(), std::vector<std::string>{});
  EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), "autolaunch:");
}

TEST_F(DesktopServices, LeavesOutStaleBusesAndNarrowsLists) {
  std::string gone = "unix:path=" + dir_.path().string() + "/gone/bus_0";
  ::setenv("AT_SPI_BUS_ADDRESS", gone.c_str(), 1);
  // Only the middle entry has a server, so the list must shrink to it from both ends.
  std::string list = gone + ";unix:path=" + live_ + ";unix:abstract=x";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", list.c_str(), 1);
  std::vector<std::string> changes = run();
  ASSERT_EQ(changes.size(), 2u);
  // `rfind(text, 0) == 0` is a test for "starts with"; the reason that follows is left open. The
  // session bus is reported before the accessibility bus.
  EXPECT_EQ(
      changes[0].rfind("narrowed DBUS_SESSION_BUS_ADDRESS=" + list + " to unix:path=" + live_, 0),
      0u)
      << changes[0];
  EXPECT_EQ(changes[1].rfind("left out AT_SPI_BUS_ADDRESS=" + gone, 0), 0u) << changes[1];
  EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + live_);
  EXPECT_EQ(env("AT_SPI_BUS_ADDRESS"), std::nullopt);

  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:abstract=" + abstract_name("gone")).c_str(), 1);
  ::setenv("AT_SPI_BUS_ADDRESS", "unix:path=/a%zz", 1);
  // Two ways to end with no usable entry: a lone address that is refused, and one that does not
  // parse. Both variables are unset, not left empty.
  EXPECT_EQ(run().size(), 2u);
  EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
  EXPECT_EQ(env("AT_SPI_BUS_ADDRESS"), std::nullopt);
}

TEST_F(DesktopServices, NamesABusWhereTheEngineWouldProxyOne) {
  EXPECT_FALSE(shell::desktop_bus_named());
  ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  EXPECT_FALSE(shell::desktop_bus_named());  // no "bus" socket in it
  for (const char* variable : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"}) {
    // Scoped to one turn of the loop, so each variable is shown to be enough without the other.
    ScopedEnv named(variable, "unix:path=" + live_);
    EXPECT_TRUE(shell::desktop_bus_named()) << variable;
  }
  TempDir run_dir;
  // Nothing listens here, yet the bus counts as named: this question is about a socket being
  // present, not about its answering.
  leave_stale_socket((run_dir.path() / "bus").string());
  ::setenv("XDG_RUNTIME_DIR", run_dir.path().c_str(), 1);
  EXPECT_TRUE(shell::desktop_bus_named());
}

TEST_F(DesktopServices, LeavesOutARuntimeDirectoryThatCannotServe) {
  std::string file = (dir_.path() / "file").string();
  std::ofstream(file) << "x";
  // Missing, not a directory, and not an absolute path. Each run unsets the variable, so every
  // turn sets it afresh.
  for (const std::string& bad : {dir_.path().string() + "/gone", file, std::string("relative")}) {
    ::setenv("XDG_RUNTIME_DIR", bad.c_str(), 1);
    std::vector<std::string> changes = run();
    ASSERT_EQ(changes.size(), 1u) << bad;
    EXPECT_EQ(changes[0].rfind("left out XDG_RUNTIME_DIR=" + bad, 0), 0u) << changes[0];
    EXPECT_EQ(env("XDG_RUNTIME_DIR"), std::nullopt);
  }
}

// The engine makes the sockets of its bus proxy in the runtime directory:
// one that another user owns, or that others may write to, would let them
// stand in for those sockets. Not even a Wayland display in it keeps it.
TEST_F(DesktopServices, LeavesOutARuntimeDirectoryOthersControl) {
  if (::geteuid() != 0) {
    ORVIK_SKIP_OR_FAIL("giving a folder to another user needs root");
  }
  struct Case {
    const char* what;
    mode_t mode;
    bool foreign_owner;
    const char* reason_part;
  };
  // In the last case the mode is private, so the owner alone must be enough to reject the
  // directory. The sticky bit does not make up for write access by others.
  const Case cases[] = {
      {"group-writable", 0770, false, "writable by others"},
      {"writable by all", 0777, false, "writable by others"},
      {"sticky and writable by all, like /tmp", 01777, false, "writable by others"},
      {"another user's", 0700, true, "owned by another user"},
  };
  for (const auto& c : cases) {
    TempDir run_dir;
    ASSERT_EQ(::chmod(run_dir.path().c_str(), c.mode), 0);
    if (c.foreign_owner) {
      // Root is the user here, so an owner with any other id is foreign. Root can still create the
      // display file below.
      ASSERT_EQ(::chown(run_dir.path().c_str(), 65534, 65534), 0);
    }
    std::ofstream(run_dir.path() / "wayland-0") << "";
    ::setenv("XDG_RUNTIME_DIR", run_dir.path().c_str(), 1);
    std::vector<std::string> changes = run();
    ASSERT_EQ(changes.size(), 1u) << c.what;
    EXPECT_EQ(changes[0].rfind("left out XDG_RUNTIME_DIR=" + run_dir.path().string(), 0), 0u)
        << changes[0];
    EXPECT_NE(changes[0].find(c.reason_part), std::string::npos) << changes[0];
    EXPECT_EQ(env("XDG_RUNTIME_DIR"), std::nullopt) << c.what;
  }
  // The user's own, private to them, stays.
  ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  EXPECT_EQ(run(), std::vector<std::string>{});
}

TEST_F(DesktopServices, LeavesOutBusesThatFallSilentAfterAuthentication) {
  std::string half = (dir_.path() / "half").string();
  FakeBus bus(half, false, Behaviour::authenticate_only);
  ::setenv("AT_SPI_BUS_ADDRESS", ("unix:path=" + half).c_str(), 1);
  // The entry that falls silent comes first, so the probe must run out of time on it and still go
  // on to the working one.
  std::string list = "unix:path=" + half + ";unix:path=" + live_;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", list.c_str(), 1);
  std::vector<std::string> changes = run();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].rfind("narrowed DBUS_SESSION_BUS_ADDRESS=" + list, 0), 0u) << changes[0];
  EXPECT_EQ(changes[1].rfind("left out AT_SPI_BUS_ADDRESS=unix:path=" + half, 0), 0u) << changes[1];
  EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + live_);
  EXPECT_EQ(env("AT_SPI_BUS_ADDRESS"), std::nullopt);

  // The same as the default session bus of the runtime directory.
  TempDir run_dir;
  // With no session address set, the socket named "bus" in the runtime directory is the default.
  // The first run already unset AT_SPI_BUS_ADDRESS, so a single change is expected.
  FakeBus default_bus((run_dir.path() / "bus").string(), false, Behaviour::authenticate_only);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", run_dir.path().c_str(), 1);
  changes = run();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].rfind("left out XDG_RUNTIME_DIR=" + run_dir.path().string(), 0), 0u)
      << changes[0];
}

TEST_F(DesktopServices, DefaultSessionBusThatNeverAnswers) {
  // A refused default fails clients at once: nothing to leave out.
  TempDir refused;
  leave_stale_socket((refused.path() / "bus").string());
  ::setenv("XDG_RUNTIME_DIR", refused.path().c_str(), 1);
  EXPECT_EQ(run(), std::vector<std::string>{});
  EXPECT_EQ(env("XDG_RUNTIME_DIR"), refused.path().string());

  // A silent one would hold them; only the runtime directory names it.
  TempDir silent;
  FakeBus bus((silent.path() / "bus").string(), false, Behaviour::stay_silent);
  ::setenv("XDG_RUNTIME_DIR", silent.path().c_str(), 1);
  std::vector<std::string> changes = run();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NE(changes[0].find("left out XDG_RUNTIME_DIR"), std::string::npos) << changes[0];
  EXPECT_EQ(env("XDG_RUNTIME_DIR"), std::nullopt);

  // ... unless the Wayland display lives there too: then it stays, and the
  // fault is still reported.
  std::ofstream(silent.path() / "wayland-1") << "";
  ::setenv("WAYLAND_DISPLAY", "wayland-1", 1);
  ::setenv("XDG_RUNTIME_DIR", silent.path().c_str(), 1);
  changes = run();
  ASSERT_EQ(changes.size(), 1u);
  // "kept" in place of "left out": a line in the result does not always mean that the environment
  // changed.
  EXPECT_EQ(changes[0].rfind("kept XDG_RUNTIME_DIR", 0), 0u) << changes[0];
  EXPECT_EQ(env("XDG_RUNTIME_DIR"), silent.path().string());

  // A session bus address that works means the default is not used at all.
  EXPECT_TRUE(shell::desktop_bus_named());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + live_).c_str(), 1);
  // The runtime directory still holds the silent bus, so an empty result shows that its default
  // was not even reported.
  EXPECT_EQ(run(), std::vector<std::string>{});
}

}  // namespace
