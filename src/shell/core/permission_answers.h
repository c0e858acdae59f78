#pragma once
// The user's answers to permission requests, per permission and page origin,
// in the text form kept in the web view's data directory: one line each,
// "<permission> allow|deny <origin>".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

enum class PermissionAnswer { kAllow, kDeny };

class PermissionAnswers {
 public:
  // Lines that are not answers (damaged, or of a later version) are skipped;
  // of two answers for one origin the later counts.
  static PermissionAnswers parse(std::string_view text);
  std::string serialize() const;

  std::optional<PermissionAnswer> find(std::string_view permission, std::string_view origin) const;
  void remember(const std::string& permission, const std::string& origin, PermissionAnswer answer);
  // The origins with that answer to `permission`, in order.
  std::vector<std::string> origins(std::string_view permission, PermissionAnswer answer) const;

 private:
  std::map<std::pair<std::string, std::string>, PermissionAnswer, std::less<>> answers_;
};

}  // namespace shell
