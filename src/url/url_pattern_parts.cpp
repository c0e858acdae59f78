/*
 * Turns pattern text into a list of parts and writes a part list back as pattern text. For
 * parsing, the input is tokenized strictly, then PatternParser walks the tokens with one index and
 * gathers plain characters in a pending buffer, which becomes a fixed-text part once a group or
 * the end of the input follows. Fixed text, prefixes and suffixes go through the caller's encoding
 * callback, while names and regexps do not. Generation looks at each group's neighbours to decide
 * where braces must keep them apart.
 */
#include "url/url_pattern_parts.h"

#include <optional>

#include "base/ascii.h"
#include "url/url_pattern_tokenizer.h"

namespace url::pattern {
namespace {

constexpr std::string_view kFullWildcardRegexp = ".*";

// With delimiter "/" this is "[^\/]+?". add_part recognises a segment wildcard by comparing with
// this exact text, so a change here also changes which written-out regexps count as one.
std::string segment_wildcard_regexp(const Options& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

UrlPatternError invalid(std::string message) {
  return UrlPatternError{UrlPatternError::Kind::kInvalid, std::move(message)};
}

// Token pointers passed between the methods point into tokens_, which must not change during a
// run. options_ is a reference, so the Options must outlive the parser. run() moves its results
// out, so an instance serves one run.
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const Options& options, EncodingCallback callback)
      : tokens_(std::move(tokens)),
        options_(options),
        encode_(callback),
        segment_wildcard_(segment_wildcard_regexp(options)) {}

  base::Expected<std::vector<Part>, UrlPatternError> run() {
    while (index_ < tokens_.size()) {
      // A character may be the prefix of a group right after it, so it is held until the next
      // tokens decide. With prefix "/", "/:id" becomes a single part with prefix "/" and name
      // "id".
      const Token* char_token = try_consume(TokenType::kChar);
      const Token* name_token = try_consume(TokenType::kName);
      const Token* wildcard_token = try_consume_regexp_or_wildcard(name_token);
      if (name_token != nullptr || wildcard_token != nullptr) {
        std::string prefix = char_token != nullptr ? std::string(char_token->value) : "";
        // Only the option's own prefix binds to the group. In "a:id" the "a" joins pending_, which
        // must happen before the flush that puts the fixed text ahead of the group.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_ += prefix;
          prefix.clear();
        }
        if (!flush_pending()) return base::Unexpected(std::move(error_));
        const Token* modifier_token = try_consume_modifier();
        if (!add_part(prefix, name_token, wildcard_token, "", modifier_token)) {
          return base::Unexpected(std::move(error_));
        }
        continue;
      }
      // An escaped character is never tried as a prefix, so "\/:id" yields fixed text "/" and then
      // a group with no prefix.
      const Token* fixed_token =
          char_token != nullptr ? char_token : try_consume(TokenType::kEscapedChar);
      if (fixed_token != nullptr) {
        pending_ += fixed_token->value;
        continue;
      }
      // In braces, text on either side of the group is its prefix and suffix whatever the options
      // say. Without a group, the first consume_text takes all the text and the suffix stays
      // empty.
      if (try_consume(TokenType::kOpen) != nullptr) {
        const std::string prefix = consume_text();
        const Token* group_name = try_consume(TokenType::kName);
        const Token* group_wildcard = try_consume_regexp_or_wildcard(group_name);
        const std::string suffix = consume_text();
        if (try_consume(TokenType::kClose) == nullptr) {
          return base::Unexpected(invalid("a '{' group is not closed by '}'"));
        }
        const Token* modifier_token = try_consume_modifier();
        if (!add_part(prefix, group_name, group_wildcard, suffix, modifier_token)) {
          return base::Unexpected(std::move(error_));
        }
        continue;
      }
      // Only the end token gets past this point. A stray "}" or the "+" in "a+" is refused, and
      // index_ has not moved in this pass, so tokens_[index_] is in range.
      if (!flush_pending()) return base::Unexpected(std::move(error_));
      if (try_consume(TokenType::kEnd) == nullptr) {
        return base::Unexpected(
            invalid("unexpected '" + std::string(tokens_[index_].value) + "' in the pattern"));
      }
    }
    return std::move(parts_);
  }

 private:
  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }
  const Token* try_consume_modifier() {
    const Token* token = try_consume(TokenType::kOtherModifier);
    return token != nullptr ? token : try_consume(TokenType::kAsterisk);
  }
  // After a name an asterisk is left for try_consume_modifier, so ":id*" repeats a segment, while
  // in "**" the first asterisk is the wildcard and the second its modifier.
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::kRegexp);
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::kAsterisk);
    return token;
  }
  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* token = try_consume(TokenType::kChar);
      if (token == nullptr) token = try_consume(TokenType::kEscapedChar);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }
  bool encode(std::string_view text, std::string& out) {
    auto encoded = encode_(text);
    if (!encoded) {
      error_ = std::move(encoded.error());
      return false;
    }
    out = std::move(*encoded);
    return true;
  }
  bool flush_pending() {
    if (pending_.empty()) return true;
    Part part;
    if (!encode(pending_, part.value)) return false;
    pending_.clear();
    parts_.push_back(std::move(part));
    return true;
  }

  // Bare text without a modifier returns to pending_, so "a{b}c" ends up as one fixed part "abc".
  // Text with a modifier becomes a fixed part of its own, and a name or wildcard makes a group
  // part. On a failed encoding or a repeated name it returns false with error_ set.
  bool add_part(const std::string& prefix, const Token* name_token, const Token* wildcard_token,
                const std::string& suffix, const Token* modifier_token) {
    Modifier modifier = Modifier::kNone;
    if (modifier_token != nullptr) {
      if (modifier_token->value == "?") modifier = Modifier::kOptional;
      if (modifier_token->value == "*") modifier = Modifier::kZeroOrMore;
      if (modifier_token->value == "+") modifier = Modifier::kOneOrMore;
    }
    if (name_token == nullptr && wildcard_token == nullptr && modifier == Modifier::kNone) {
      pending_ += prefix;
      return true;
    }
    if (!flush_pending()) return false;
    if (name_token == nullptr && wildcard_token == nullptr) {
      if (prefix.empty()) return true;
      Part part;
      part.modifier = modifier;
      if (!encode(prefix, part.value)) return false;
      parts_.push_back(std::move(part));
      return true;
    }
    std::string regexp;
    if (wildcard_token == nullptr) {
      regexp = segment_wildcard_;
    } else if (wildcard_token->type == TokenType::kAsterisk) {
      regexp = kFullWildcardRegexp;
    } else {
      regexp = wildcard_token->value;
    }
    Part part;
    part.type = PartType::kRegexp;
    // A written-out regexp with the same text as a wildcard becomes that wildcard type, so "(.*)"
    // and "*" give the same type and an empty value.
    if (regexp == segment_wildcard_) {
      part.type = PartType::kSegmentWildcard;
      regexp.clear();
    } else if (regexp == kFullWildcardRegexp) {
      part.type = PartType::kFullWildcard;
      regexp.clear();
    }
    part.value = std::move(regexp);
    part.modifier = modifier;
    if (name_token != nullptr) {
      part.name = name_token->value;
    } else {
      // Unnamed groups are numbered "0", "1" and so on. A name token cannot start with a digit, so
      // the two kinds never clash, and generate_pattern_string tells them apart by the first
      // character.
      part.name = std::to_string(next_numeric_name_++);
    }
    for (const Part& existing : parts_) {
      if (existing.type != PartType::kFixedText && existing.name == part.name) {
        error_ = invalid("the group name '" + part.name + "' is used twice");
        return false;
      }
    }
    if (!encode(prefix, part.prefix) || !encode(suffix, part.suffix)) return false;
    parts_.push_back(std::move(part));
    return true;
  }

  std::vector<Token> tokens_;
  const Options& options_;
  EncodingCallback encode_;
  std::string segment_wildcard_;
  std::vector<Part> parts_;
  std::string pending_;
  std::size_t index_ = 0;
  unsigned next_numeric_name_ = 0;
  UrlPatternError error_;
};

char32_t first_code_point(std::string_view text) {
  std::size_t length = 0;
  return code_point_at(text, 0, length);
}

std::string_view modifier_text(Modifier modifier) {
  switch (modifier) {
    case Modifier::kNone:
      return "";
    case Modifier::kOptional:
      return "?";
    case Modifier::kZeroOrMore:
      return "*";
    case Modifier::kOneOrMore:
      return "+";
  }
  return "";
}

// `input` with a backslash before each of the `special` characters.
std::string escape_with_backslash(std::string_view input, std::string_view special) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    // Testing single bytes is enough, as the special characters are ASCII and no byte of a longer
    // UTF-8 sequence is.
    if (special.find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

}  // namespace

// The tokens are views into the input, which must stay alive during the call. The returned parts
// own their strings.
base::Expected<std::vector<Part>, UrlPatternError> parse_pattern_string(std::string_view input,
                                                                        const Options& options,
                                                                        EncodingCallback encode) {
  auto tokens = tokenize(input, TokenizePolicy::kStrict);
  if (!tokens) return base::Unexpected(std::move(tokens.error()));
  return PatternParser(std::move(*tokens), options, encode).run();
}

std::string generate_pattern_string(const std::vector<Part>& parts, const Options& options) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
    const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
    if (part.type == PartType::kFixedText) {
      if (part.modifier == Modifier::kNone) {
        result += escape_pattern_string(part.value);
      } else {
        // The braces bind the modifier to the whole text: "ab" with kOptional is written "{ab}?",
        // whereas the parser refuses "ab?".
        result += "{" + escape_pattern_string(part.value) + "}";
        result += modifier_text(part.modifier);
      }
      continue;
    }
    const bool custom_name = !part.name.empty() && !base::is_ascii_digit(part.name[0]);
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    if (!needs_grouping && custom_name && part.type == PartType::kSegmentWildcard &&
        part.modifier == Modifier::kNone && next != nullptr && next->prefix.empty() &&
        next->suffix.empty()) {
      // Text that could continue the name must be kept out of it: name "id" before "x" is written
      // "{:id}x", not ":idx".
      if (next->type == PartType::kFixedText) {
        needs_grouping =
            !next->value.empty() && is_valid_name_code_point(first_code_point(next->value), false);
      } else {
        // An unnamed group is written with an opening parenthesis here, and ":id(.*)" would read
        // back as one group, so this gives "{:id}(.*)".
        needs_grouping = !next->name.empty() && base::is_ascii_digit(next->name[0]);
      }
    }
    // Fixed text ending in the prefix character would lose it to this group on reading back. With
    // prefix "/", the text "/" before an unprefixed "id" is written "/{:id}". The size test must
    // come before compare, or the start offset would wrap around.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->type == PartType::kFixedText && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix.back() &&
        previous->value.size() >= options.prefix.size() &&
        previous->value.compare(previous->value.size() - options.prefix.size(),
                                options.prefix.size(), options.prefix) == 0) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::kRegexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::kSegmentWildcard && !custom_name) {
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::kFullWildcard) {
      // Right after a group without a modifier, "*" would be read as that group's modifier, so
      // "(.*)" is written instead.
      if (!custom_name &&
          (previous == nullptr || previous->type == PartType::kFixedText ||
           previous->modifier != Modifier::kNone || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(.*)";
      }
    }
    // The backslash ends the name: name "id" with suffix "x" gives "{:id\x}". It is never doubled,
    // as no character escaped in the suffix is valid in a name.
    if (part.type == PartType::kSegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier_text(part.modifier);
  }
  return result;
}

std::string escape_pattern_string(std::string_view input) {
  return escape_with_backslash(input, "+*?:{}()\\");
}

std::string escape_regexp_string(std::string_view input) {
  return escape_with_backslash(input, ".+*?^${}()[]|/\\");
}

}  // namespace url::pattern
