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

#include "base/unique_fd.h"

namespace shell {
namespace {

BusProbe fails(std::string reason) { return {BusProbeOutcome::fails, std::move(reason)}; }
BusProbe silent(std::string reason) { return {BusProbeOutcome::silent, std::move(reason)}; }

std::string error_text(int error_number) { return g_strerror(error_number); }

// The opening that clients send: a nul byte, then EXTERNAL authentication as
// this user (the uid's decimal digits, hex-encoded).
std::string authentication_request() {
  std::string uid = std::to_string(::getuid());
  std::string request(1, '\0');
  request += "AUTH EXTERNAL ";
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char c : uid) {
    request.push_back(kHex[c >> 4]);
    request.push_back(kHex[c & 0xf]);
  }
  request += "\r\n";
  return request;
}

BusProbe await_answer(int fd, const std::string& shown, std::chrono::milliseconds timeout) {
  std::string request = authentication_request();
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return fails(shown + ": " + error_text(errno));
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string received;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return silent(shown + ": no answer within " + std::to_string(timeout.count()) + " ms");
    }
    pollfd ready{fd, POLLIN, 0};
    int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return fails(shown + ": " + error_text(errno));
    if (polled == 0) continue;  // the deadline check above ends it
    char buffer[256];
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return fails(shown + ": " + error_text(errno));
    if (got == 0) return fails(shown + ": closed the connection without answering");
    received.append(buffer, static_cast<std::size_t>(got));
    if (received.find("\r\n") != std::string::npos) return {BusProbeOutcome::answers, {}};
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
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());

  base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return fails(shown + ": " + error_text(errno));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // On a local socket a non-blocking connect does not wait: EAGAIN means a
    // full backlog, a server that takes no connection.
    if (errno == EAGAIN) return silent(shown + ": the server takes no connection");
    return fails(shown + ": " + error_text(errno));
  }
  return await_answer(fd.get(), shown, timeout);
}

}  // namespace shell
