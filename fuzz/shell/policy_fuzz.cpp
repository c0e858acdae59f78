// The access policy fed what a request can carry: any Origin header text,
// any command name, any window label. Whatever the text, a request is
// admitted only from the main window, for a name the capability lists, and
// from the shell's own content or an https origin on the default port whose
// host is the panel host or lies under the product domain. A refused request
// reaches neither built-ins nor commands.
//
// Input: three lines: the Origin header, the command, the window label. A
// command line that is a number picks that entry of the allowed list, so the
// fuzzer reaches the admitted paths too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "app/build_settings.h"
#include "commands/capability.h"
#include "shell/core/ipc_origin.h"
#include "shell/core/request_router.h"

namespace {

// The scheme of the shell's local content (shell/local_content_scheme.h,
// which needs WebKit headers).
constexpr std::string_view kLocalScheme = "shell";

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "policy_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

const shell::AccessPolicy& policy() {
  static const shell::AccessPolicy compiled = orvik::commands::build_access_policy(
      orvik::build_settings::kPanelHost, orvik::build_settings::kProductDomain);
  return compiled;
}

std::string_view next_line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

bool all_digits(std::string_view text) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The rule the capability states, written out over a serialised origin.
bool remote_origin_allowed(std::string_view origin) {
  constexpr std::string_view kHttps = "https://";
  if (!origin.starts_with(kHttps)) return false;
  const std::string_view host = origin.substr(kHttps.size());
  if (host.find_first_of(":/[") != std::string_view::npos) return false;  // a port, or IPv6
  const std::string domain_suffix = "." + std::string(orvik::build_settings::kProductDomain);
  return host == orvik::build_settings::kPanelHost || host.ends_with(domain_suffix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view header = next_line(rest);
  const std::string_view command_line = next_line(rest);
  const std::string_view window = next_line(rest);

  std::string command(command_line);
  if (all_digits(command_line)) {
    const auto& allowed = policy().allowed;
    auto entry = allowed.begin();
    std::advance(entry, std::stoul(command) % allowed.size());
    command = entry->first;
  }

  auto origin = shell::classify_request_origin(header, kLocalScheme);
  if (!origin) {
    if (!origin.error().starts_with("request refused: ")) fail("refusal text", origin.error());
    return 0;
  }

  const bool expected = window == "main" && policy().allowed.contains(command) &&
                        (origin->local || remote_origin_allowed(origin->url));
  shell::Invocation request{.command = command,
                            .payload = shell::Json(nullptr),
                            .window_label = std::string(window),
                            .webview_label = std::string(window),
                            .origin = *origin};
  const bool admitted = policy().resolve(request.command, request.window_label,
                                         request.webview_label, request.origin) != nullptr;
  if (admitted != expected) {
    fail(admitted ? "admitted" : "refused", "origin " + origin->url +
                                                (origin->local ? " (local)" : "") + ", command " +
                                                command + ", window " + std::string(window));
  }

  // Admission asks the policy; nothing behind it runs for a refusal.
  bool reached = false;
  const shell::BuiltinRunner builtins = [&](const shell::Invocation&) {
    reached = true;
    return std::optional<shell::Outcome>(shell::Json(nullptr));
  };
  shell::SharedState state;
  shell::WorkerLanes lanes;
  shell::CommandContext context{state, nullptr, lanes};
  // Every path of the router answers at once when no command body runs.
  shell::Outcome outcome = base::Unexpected(std::string("no answer"));
  shell::Responder responder([&](shell::Outcome o) { outcome = std::move(o); });
  auto passed = shell::admit(request, policy());
  if (passed) {
    shell::route_request(std::move(*passed), builtins, {}, context, std::move(responder));
  } else {
    responder.respond(base::Unexpected(std::move(passed).error()));
  }
  if (admitted != reached) fail("router disagrees with the policy", command);
  if (!admitted && (outcome || outcome.error() != "Command " + command + " not allowed by ACL")) {
    fail("refusal text", outcome ? outcome->dump() : outcome.error());
  }
  return 0;
}
