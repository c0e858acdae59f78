#include "commands/capability.h"

#include <memory>
#include <string>
#include <vector>

#include "commands/permission_manifest.h"
#include "shell/core/builtin_catalog.h"

namespace orvik::commands {
namespace {

// URL Pattern constructor strings give an empty pathname, search or hash when
// the text names none; those would match only empty components, so they are
// widened to "*". The port is left as parsed (empty), which matches only the
// scheme's default port.
std::optional<url::UrlPattern> compile_remote_pattern(const std::string& text) {
  auto init = url::parse_constructor_string(text);
  if (!init) return std::nullopt;
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  auto compiled = url::UrlPattern::create(*init);
  if (!compiled) return std::nullopt;
  return std::move(*compiled);
}

}  // namespace

shell::AccessPolicy build_access_policy(std::string_view panel_host,
                                        std::string_view product_domain) {
  // The capability: the six allow permissions and the shell's default set,
  // for local content and two https origins, in the window "main" only.
  std::vector<std::string> allowed_names;
  for (const Permission& permission : application_permission_manifest().permissions) {
    if (permission.effect == Permission::Effect::kAllow)
      allowed_names.push_back(permission.command);
  }
  for (std::string& name : shell::default_builtin_permissions()) {
    allowed_names.push_back(std::move(name));
  }

  const std::vector<std::string> windows = {"main"};
  std::vector<shell::Grant> grants;
  shell::Grant local;
  local.context = shell::Grant::Context::kLocal;
  local.windows = windows;
  grants.push_back(std::move(local));
  // A pattern that does not compile is left out: the policy then grants less,
  // never more.
  for (const std::string& text :
       {"https://" + std::string(panel_host), "https://*." + std::string(product_domain)}) {
    if (auto pattern = compile_remote_pattern(text)) {
      shell::Grant remote;
      remote.context = shell::Grant::Context::kRemote;
      remote.remote = std::make_shared<const url::UrlPattern>(std::move(*pattern));
      remote.windows = windows;
      grants.push_back(std::move(remote));
    }
  }

  shell::AccessPolicy policy;
  for (const std::string& name : allowed_names) policy.allowed.emplace(name, grants);
  return policy;
}

}  // namespace orvik::commands
