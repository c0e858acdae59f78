/*
 * Tests one unix-socket bus address by acting as a client would. The entry is first checked
 * without any traffic (transport, keys, name length, kind of file), then a non-blocking socket is
 * connected and the conversation sends the authentication request, reads one line, sends Hello and
 * scans for the reply. Bytes gather in one buffer that both reading stages share, and one deadline
 * covers both. Each helper returns an outcome only when the probe must stop, so an empty optional
 * means carry on.
 */
#include "shell/desktop/bus_probe.h"

#include <errno.h>
#include <glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "base/unique_fd.h"
#include "shell/core/bus_handshake.h"

namespace shell {
namespace {

BusProbe fails(std::string reason) { return {BusProbeOutcome::fails, std::move(reason)}; }
BusProbe silent(std::string reason) { return {BusProbeOutcome::silent, std::move(reason)}; }

std::string error_text(int error_number) { return g_strerror(error_number); }

// Tested before each read of at most 512 bytes, so the buffer can grow to 1536 bytes before the
// probe gives up.
constexpr std::size_t kLongestAnswer = 1024;

// One connection's exchange, all of it within one deadline.
class Conversation {
 public:
  // The deadline is fixed here, once: a server that trickles single bytes cannot extend it.
  Conversation(int fd, std::string shown, std::chrono::milliseconds timeout)
      : fd_(fd),
        shown_(std::move(shown)),
        timeout_(timeout),
        deadline_(std::chrono::steady_clock::now() + timeout) {}

  std::optional<BusProbe> send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a peer that has already closed into an EPIPE error here; otherwise
    // SIGPIPE could end the whole process.
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(bytes.size())) {
      return fails(shown_ + ": " + error_text(errno));
    }
    return std::nullopt;
  }

  // Waits for more bytes into `received`; an outcome when none can come,
  // its reason "no <awaited> within ..." or "closed the connection without
  // <answering>".
  std::optional<BusProbe> receive(std::string_view awaited, std::string_view answering) {
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      // The cast drops fractions, so less than one millisecond counts as none left. This test also
      // keeps a negative number from poll, which would take it as no time limit.
      if (left.count() <= 0) {
        return silent(shown_ + ": no " + std::string(awaited) + " within " +
                      std::to_string(timeout_.count()) + " ms");
      }
      pollfd ready{fd_, POLLIN, 0};
      int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
      if (polled < 0 && errno == EINTR) continue;
      if (polled < 0) return fails(shown_ + ": " + error_text(errno));
      if (polled == 0) continue;  // the deadline check above ends it
      char buffer[512];
      ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      // The socket does not block, so a wake-up with nothing to read ends in EAGAIN; going round
      // again passes the deadline check.
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got < 0) return fails(shown_ + ": " + error_text(errno));
      if (got == 0) {
        return fails(shown_ + ": closed the connection without " + std::string(answering));
      }
      received.append(buffer, static_cast<std::size_t>(got));
      return std::nullopt;
    }
  }

  std::string received;

 private:
  // Borrowed: the caller keeps the descriptor open for the conversation's lifetime and closes it.
  int fd_;
  std::string shown_;
  std::chrono::milliseconds timeout_;
  std::chrono::steady_clock::time_point deadline_;
};

// The opening that every client makes: authentication, then Hello, whose
// reply a client waits for without end.
BusProbe converse(int fd, const std::string& shown, std::chrono::milliseconds timeout) {
  Conversation conversation(fd, shown, timeout);
  if (auto failed = conversation.send(bus_authentication_request(::getuid()))) return *failed;
  std::size_t line_end = std::string::npos;
  // The whole buffer is searched after every read, because "\r" and "\n" may arrive in separate
  // pieces.
  while ((line_end = conversation.received.find("\r\n")) == std::string::npos) {
    // A bus's answer is one short line.
    if (conversation.received.size() > kLongestAnswer) return fails(shown + ": not a bus");
    if (auto ended = conversation.receive("answer", "answering")) return *ended;
  }
  std::string line = conversation.received.substr(0, line_end);
  // Only the line and its "\r\n" go; anything received after them stays for the Hello scan.
  conversation.received.erase(0, line_end + 2);
  switch (read_authentication_answer(line)) {
    case BusAuthentication::accepted:
      break;
    case BusAuthentication::rejected:
      return fails(shown + ": refused this user (" + line + ")");
    case BusAuthentication::other:
      return fails(shown + ": not a bus's answer (" + line.substr(0, 64) + ")");
  }
  if (auto failed = conversation.send(bus_hello_request())) return *failed;
  while (true) {
    switch (scan_hello_reply(conversation.received)) {
      case BusHelloReply::answered:
        return {BusProbeOutcome::answers, {}};
      case BusHelloReply::malformed:
        return fails(shown + ": not a bus's reply to Hello");
      case BusHelloReply::incomplete:
        // Leaves the switch, not the loop, so control reaches the receive below and the longer
        // buffer is scanned again.
        break;
    }
    if (auto ended = conversation.receive("answer to Hello", "answering Hello")) return *ended;
  }
}

}  // namespace

BusProbe probe_bus_entry(const BusAddressEntry& entry, std::chrono::milliseconds timeout) {
  if (entry.transport != "unix") {
    return {BusProbeOutcome::not_checked, "transport " + entry.transport + " is not checked"};
  }
  for (const char* key : {"dir", "tmpdir", "runtime"}) {
    if (entry.value(key)) {
      return fails(std::string("\"") + key + "\" is an address for a server to listen on");
    }
  }
  auto path = entry.value("path");
  auto abstract = entry.value("abstract");
  if (path.has_value() == abstract.has_value()) {
    return fails("a unix address needs exactly one of path and abstract");
  }
  const std::string& name = path ? *path : *abstract;
  std::string shown = path ? *path : "abstract socket " + *abstract;

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path ends with its nul inside sun_path; an abstract name starts with one.
  std::size_t offset = path ? 0 : 1;
  // With Linux's 108-byte sun_path, both kinds allow a name of 107 bytes: a path needs one more
  // for its closing nul, an abstract name one for its leading nul.
  std::size_t used = offset + name.size() + (path ? 1 : 0);
  if (name.empty() || used > sizeof address.sun_path) {
    return fails(shown + ": not a usable socket name");
  }
  if (path) {
    struct stat status {};
    if (::stat(path->c_str(), &status) != 0) return fails(shown + ": " + error_text(errno));
    if (!S_ISSOCK(status.st_mode)) return fails(shown + ": not a socket");
  }
  std::memcpy(address.sun_path + offset, name.data(), name.size());
  // The length stops at the name's last byte. For an abstract socket every counted byte is part of
  // the name, so counting the zero padding would address a different socket. A path's closing nul
  // comes from the zeroed structure.
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());

  base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return fails(shown + ": " + error_text(errno));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // On a local socket a non-blocking connect does not wait: EAGAIN means a
    // full backlog, a server that takes no connection.
    if (errno == EAGAIN) return silent(shown + ": the server takes no connection");
    return fails(shown + ": " + error_text(errno));
  }
  return converse(fd.get(), shown, timeout);
}

}  // namespace shell
