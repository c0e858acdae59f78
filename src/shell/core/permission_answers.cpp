/*
 * Keeps the answers in a map sorted by permission and origin, and turns it into text and back.
 * parse() stores each well-formed line through remember(), whose word test keeps spaces and
 * newlines out of both key parts. That is why the text from serialize() parses back into the same
 * answers.
 */
#include "shell/core/permission_answers.h"

#include <algorithm>

namespace shell {
namespace {

// The cast lets bytes from 0x80 up pass where char is signed and they would compare as negative.
bool is_word(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && c != 0x7F;
  });
}

}  // namespace

PermissionAnswers PermissionAnswers::parse(std::string_view text) {
  PermissionAnswers answers;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline gives npos; the emptied text then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    const std::size_t first = line.find(' ');
    // A missing first space carries npos over, so the one test below covers both.
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view permission = line.substr(0, first);
    const std::string_view answer = line.substr(first + 1, second - first - 1);
    // Takes the whole rest of the line, so a fourth word leaves a space in it and is_word()
    // rejects the line: "x allow a b" gives the origin "a b".
    const std::string_view origin = line.substr(second + 1);
    if (!is_word(permission) || !is_word(origin) || (answer != "allow" && answer != "deny")) {
      continue;
    }
    answers.remember(std::string(permission), std::string(origin),
                     answer == "allow" ? PermissionAnswer::kAllow : PermissionAnswer::kDeny);
  }
  return answers;
}

std::string PermissionAnswers::serialize() const {
  std::string text;
  for (const auto& [key, answer] : answers_) {
    text += key.first;
    text += answer == PermissionAnswer::kAllow ? " allow " : " deny ";
    text += key.second;
    text += '\n';
  }
  return text;
}

std::optional<PermissionAnswer> PermissionAnswers::find(std::string_view permission,
                                                        std::string_view origin) const {
  auto it = answers_.find(std::make_pair(std::string(permission), std::string(origin)));
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

void PermissionAnswers::remember(const std::string& permission, const std::string& origin,
                                 PermissionAnswer answer) {
  // Only what serialises back into one line of three words is kept.
  if (!is_word(permission) || !is_word(origin)) return;
  answers_[{permission, origin}] = answer;
}

std::vector<std::string> PermissionAnswers::origins(std::string_view permission,
                                                    PermissionAnswer answer) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : answers_) {
    if (key.first == permission && value == answer) found.push_back(key.second);
  }
  return found;
}

}  // namespace shell
