// Desktop-service addresses: parsing, the bounded probe against real local
// sockets, and what the start-up step leaves out of the environment.

#include "shell/desktop/desktop_services.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "base/unique_fd.h"
#include "shell/core/bus_address.h"
#include "shell/desktop/bus_probe.h"

namespace {

using namespace std::chrono_literals;
using orvik::testing::ScopedEnv;
using orvik::testing::TempDir;
using shell::BusProbeOutcome;

enum class Behaviour { answer, stay_silent, hang_up };

// A local stream socket that takes connections and then answers the first
// line like a bus, says nothing, or closes the connection.
class FakeBus {
 public:
  FakeBus(const std::string& name, bool abstract, Behaviour behaviour) : behaviour_(behaviour) {
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                         (abstract ? 0 : 1));
    EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_.get(), 8), 0);
    server_ = std::thread([this] { serve(); });
  }
  FakeBus(const FakeBus&) = delete;
  FakeBus& operator=(const FakeBus&) = delete;
  ~FakeBus() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    server_.join();
  }

 private:
  void serve() {
    std::vector<base::UniqueFd> held;
    while (true) {
      base::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) return;
      char buffer[128];
      if (behaviour_ == Behaviour::stay_silent) {
        held.push_back(std::move(client));
        continue;
      }
      // Read the request first, so that hanging up is a clean end of stream.
      if (::recv(client.get(), buffer, sizeof buffer, 0) > 0 && behaviour_ == Behaviour::answer) {
        const char reply[] = "OK 0123456789abcdef0123456789abcdef\r\n";
        (void)!::send(client.get(), reply, sizeof reply - 1, MSG_NOSIGNAL);
      }
      if (behaviour_ == Behaviour::answer) held.push_back(std::move(client));
    }
  }

  Behaviour behaviour_;
  base::UniqueFd listener_;
  std::thread server_;
};

// A socket file that nothing listens on any more, as a bus leaves behind.
void leave_stale_socket(const std::string& path) {
  base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

std::string abstract_name(const char* what) {
  return "orvik-test-" + std::to_string(::getpid()) + "-" + what;
}

shell::BusAddressEntry entry_of(const std::string& address) {
  auto entries = shell::parse_bus_address(address);
  EXPECT_TRUE(entries) << address;
  return entries ? entries->front() : shell::BusAddressEntry{};
}

std::optional<std::string> env(const char* name) {
  const char* value = ::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(BusAddress, ParsesEntriesAndUnescapesValues) {
  auto entries = shell::parse_bus_address(
      "unix:path=/run/a%2cb%3Bc,guid=0f;unix:abstract=/tmp/dbus-x;tcp:host=h,port=1;");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].text, "unix:path=/run/a%2cb%3Bc,guid=0f");
  EXPECT_EQ((*entries)[0].value("path"), "/run/a,b;c");
  EXPECT_EQ((*entries)[0].value("guid"), "0f");
  EXPECT_EQ((*entries)[1].value("abstract"), "/tmp/dbus-x");
  EXPECT_EQ((*entries)[2].transport, "tcp");
  EXPECT_EQ((*entries)[2].value("path"), std::nullopt);
  EXPECT_EQ(shell::parse_bus_address("autolaunch:")->front().keys.size(), 0u);
}

TEST(BusAddress, RejectsWhatNoClientAccepts) {
  for (const char* bad : {"", ";", "a:;;b:", "unix", ":path=/a", "unix:path", "unix:=x",
                          "unix:path=/a%2", "unix:path=/a%zz", "unix:path=/a,path=/b"}) {
    EXPECT_FALSE(shell::parse_bus_address(bad)) << bad;
  }
}

TEST(BusProbe, AnswersOnlyWhereAServerSpeaks) {
  TempDir dir;
  std::string live = (dir.path() / "live").string();
  std::string closing = (dir.path() / "closing").string();
  std::string stale = (dir.path() / "stale").string();
  std::string file = (dir.path() / "file").string();
  FakeBus live_bus(live, false, Behaviour::answer);
  FakeBus closing_bus(closing, false, Behaviour::hang_up);
  FakeBus abstract_bus(abstract_name("live"), true, Behaviour::answer);
  leave_stale_socket(stale);
  std::ofstream(file) << "not a socket";

  struct Case {
    std::string address;
    BusProbeOutcome outcome;
    std::string reason_part;
  };
  const Case cases[] = {
      {"unix:path=" + live + ",guid=0f", BusProbeOutcome::answers, ""},
      {"unix:abstract=" + abstract_name("live"), BusProbeOutcome::answers, ""},
      {"unix:path=" + dir.path().string() + "/gone/bus", BusProbeOutcome::fails, "No such file"},
      {"unix:path=" + file, BusProbeOutcome::fails, "not a socket"},
      {"unix:path=" + stale, BusProbeOutcome::fails, "refused"},
      {"unix:path=" + closing, BusProbeOutcome::fails, "without answering"},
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
  TempDir dir;
  std::string silent = (dir.path() / "silent").string();
  FakeBus bus(silent, false, Behaviour::stay_silent);
  auto started = std::chrono::steady_clock::now();
  shell::BusProbe probe = shell::probe_bus_entry(entry_of("unix:path=" + silent), 200ms);
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(probe.outcome, BusProbeOutcome::silent) << probe.reason;
  EXPECT_NE(probe.reason.find("no answer within 200 ms"), std::string::npos) << probe.reason;
  EXPECT_GE(took, 150ms);  // it did wait for an answer
  EXPECT_LT(took, 2s);
}

// The step, over the real environment of this test process.
class DesktopServices : public ::testing::Test {
 protected:
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", std::nullopt};
  ScopedEnv session_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  ScopedEnv accessibility_{"AT_SPI_BUS_ADDRESS", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  TempDir dir_;
  std::string live_ = (dir_.path() / "live").string();
  FakeBus live_bus_{live_, false, Behaviour::answer};

  static std::vector<std::string> run() {
    return shell::leave_out_unusable_desktop_services(300ms);
  }
};

TEST_F(DesktopServices, KeepsWhatWorksAndSaysNothing) {
  ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + live_ + ",guid=0f").c_str(), 1);
  ::setenv("AT_SPI_BUS_ADDRESS", ("unix:path=" + live_).c_str(), 1);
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
  std::string list = gone + ";unix:path=" + live_ + ";unix:abstract=x";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", list.c_str(), 1);
  std::vector<std::string> changes = run();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(
      changes[0].rfind("narrowed DBUS_SESSION_BUS_ADDRESS=" + list + " to unix:path=" + live_, 0),
      0u)
      << changes[0];
  EXPECT_EQ(changes[1].rfind("left out AT_SPI_BUS_ADDRESS=" + gone, 0), 0u) << changes[1];
  EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + live_);
  EXPECT_EQ(env("AT_SPI_BUS_ADDRESS"), std::nullopt);

  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:abstract=" + abstract_name("gone")).c_str(), 1);
  ::setenv("AT_SPI_BUS_ADDRESS", "unix:path=/a%zz", 1);
  EXPECT_EQ(run().size(), 2u);
  EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
  EXPECT_EQ(env("AT_SPI_BUS_ADDRESS"), std::nullopt);
}

TEST_F(DesktopServices, NamesABusWhereTheEngineWouldProxyOne) {
  EXPECT_FALSE(shell::desktop_bus_named());
  ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  EXPECT_FALSE(shell::desktop_bus_named());  // no "bus" socket in it
  for (const char* variable : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"}) {
    ScopedEnv named(variable, "unix:path=" + live_);
    EXPECT_TRUE(shell::desktop_bus_named()) << variable;
  }
  TempDir run_dir;
  leave_stale_socket((run_dir.path() / "bus").string());
  ::setenv("XDG_RUNTIME_DIR", run_dir.path().c_str(), 1);
  EXPECT_TRUE(shell::desktop_bus_named());
}

TEST_F(DesktopServices, LeavesOutARuntimeDirectoryThatCannotServe) {
  std::string file = (dir_.path() / "file").string();
  std::ofstream(file) << "x";
  for (const std::string& bad : {dir_.path().string() + "/gone", file, std::string("relative")}) {
    ::setenv("XDG_RUNTIME_DIR", bad.c_str(), 1);
    std::vector<std::string> changes = run();
    ASSERT_EQ(changes.size(), 1u) << bad;
    EXPECT_EQ(changes[0].rfind("left out XDG_RUNTIME_DIR=" + bad, 0), 0u) << changes[0];
    EXPECT_EQ(env("XDG_RUNTIME_DIR"), std::nullopt);
  }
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
  EXPECT_EQ(changes[0].rfind("kept XDG_RUNTIME_DIR", 0), 0u) << changes[0];
  EXPECT_EQ(env("XDG_RUNTIME_DIR"), silent.path().string());

  // A session bus address that works means the default is not used at all.
  EXPECT_TRUE(shell::desktop_bus_named());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + live_).c_str(), 1);
  EXPECT_EQ(run(), std::vector<std::string>{});
}

}  // namespace
