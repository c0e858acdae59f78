/*
 * Splits pattern text into tokens whose values are views into that text, so the text must outlive
 * them. The main loop decodes one code point at a time and picks the token type from it, handing
 * names and regexp groups to their own scanners. On malformed input the strict policy stops with
 * an error, while the lenient one records an invalid character and goes on. A successful run
 * closes with an end token, which the pattern parser relies on to finish.
 */
#include "url/url_pattern_tokenizer.h"

#include <unicode/uchar.h>

namespace url::pattern {

// Bytes past the end count as 0, so a cut-off sequence is not read out of bounds, though the
// length still follows the lead byte. For example, C3 A9 gives (3 << 6) | 0x29 = 0xE9.
char32_t code_point_at(std::string_view input, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) {
    return k < input.size() ? static_cast<unsigned char>(input[k]) : 0u;
  };
  const unsigned lead = byte(i);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  if (lead < 0xE0) {
    length = 2;
    return ((lead & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
  }
  if (lead < 0xF0) {
    length = 3;
    return ((lead & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
  }
  length = 4;
  return ((lead & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
         (byte(i + 3) & 0x3Fu);
}

bool is_valid_name_code_point(char32_t c, bool first) {
  if (c == '$' || c == '_') return true;
  if (c < 0x80) {
    // ASCII's identifier letters, without asking ICU, whose tables a process
    // that parses only ASCII patterns would otherwise page in.
    const char32_t lower = c | 0x20;
    // Setting bit 0x20 folds upper case onto lower case. "@" and "[" become 0x60 and 0x7B, just
    // outside the range.
    const bool letter = lower >= 'a' && lower <= 'z';
    return letter || (!first && c >= '0' && c <= '9');
  }
  if (first) return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START) != 0;
  // The zero-width non-joiner and joiner are accepted inside a name but not at its start.
  return c == 0x200C || c == 0x200D ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE) != 0;
}

namespace {

// index_ is the start of the current token and next_index_ the end of the last decoded code point.
// seek() moves only next_index_, so the scanners can look ahead freely, and add() commits by
// moving index_.
class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  base::Expected<std::vector<Token>, UrlPatternError> run() {
    while (index_ < input_.size()) {
      const char32_t c = seek(index_);
      if (c == '*') {
        add_default(TokenType::kAsterisk);
      } else if (c == '+' || c == '?') {
        add_default(TokenType::kOtherModifier);
      } else if (c == '\\') {
        if (next_index_ >= input_.size()) {
          if (!error(next_index_, index_)) return failure("a pattern ends in a lone '\\'");
          continue;
        }
        const std::size_t escaped_index = next_index_;
        seek(escaped_index);
        add(TokenType::kEscapedChar, next_index_, escaped_index, next_index_ - escaped_index);
      } else if (c == '{') {
        add_default(TokenType::kOpen);
      } else if (c == '}') {
        add_default(TokenType::kClose);
      } else if (c == ':') {
        // name() and regexp() return false only under the strict policy. Otherwise they have added
        // a token and moved index_ on, so the loop makes progress.
        if (!name()) return failure("a ':' is not followed by a group name");
      } else if (c == '(') {
        if (!regexp()) return failure("a regular-expression group is not well formed");
      } else {
        add_default(TokenType::kChar);
      }
    }
    tokens_.push_back(Token{TokenType::kEnd, input_.size(), {}});
    return std::move(tokens_);
  }

 private:
  char32_t seek(std::size_t at) {
    std::size_t length = 1;
    const char32_t c = code_point_at(input_, at, length);
    next_index_ = at + length;
    return c;
  }
  void add(TokenType type, std::size_t next_position, std::size_t value_position,
           std::size_t value_length) {
    // The token records index_ before it moves, so a name token starts at its ":" though its value
    // leaves that out.
    tokens_.push_back(Token{type, index_, input_.substr(value_position, value_length)});
    index_ = next_position;
  }
  void add_default(TokenType type) { add(type, next_index_, index_, next_index_ - index_); }
  // A strict tokenizer refuses; a lenient one records an invalid character.
  bool error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::kStrict) return false;
    add(TokenType::kInvalidChar, next_position, value_position, next_position - value_position);
    return true;
  }
  base::Unexpected<UrlPatternError> failure(std::string message) const {
    return base::Unexpected(UrlPatternError{UrlPatternError::Kind::kInvalid, std::move(message)});
  }

  bool name() {
    std::size_t position = next_index_;
    const std::size_t start = position;
    while (position < input_.size()) {
      const char32_t c = seek(position);
      if (!is_valid_name_code_point(c, position == start)) break;
      position = next_index_;
    }
    if (position <= start) return error(start, index_);
    add(TokenType::kName, position, start, position - start);
    return true;
  }

  bool regexp() {
    std::size_t depth = 1;
    std::size_t position = next_index_;
    const std::size_t start = position;
    bool failed = false;
    while (position < input_.size()) {
      const char32_t c = seek(position);
      if (c >= 0x80 || (position == start && c == '?')) {
        failed = true;
        break;
      }
      if (c == '\\') {
        if (next_index_ >= input_.size()) {
          failed = true;
          break;
        }
        // The escaped character is skipped whole, so "\)" does not close the group.
        if (seek(next_index_) >= 0x80) {
          failed = true;
          break;
        }
        position = next_index_;
        continue;
      }
      if (c == ')') {
        if (--depth == 0) {
          position = next_index_;
          break;
        }
      } else if (c == '(') {
        ++depth;
        // An inner parenthesis must be followed by "?": "(a(b))" is refused, while "(a(?:b))"
        // gives the value "a(?:b)". This seek also steps past the "?".
        if (next_index_ >= input_.size() || seek(next_index_) != '?') {
          failed = true;
          break;
        }
      }
      position = next_index_;
    }
    // The count includes the closing parenthesis: "()" gives 1 and is refused, "(a)" gives 2 and a
    // value of length 1.
    if (!failed && (depth != 0 || position - start <= 1)) failed = true;
    // In lenient mode only the "(" becomes an invalid character, and scanning resumes right after
    // it.
    if (failed) return error(start, index_);
    add(TokenType::kRegexp, position, start, position - start - 1);
    return true;
  }

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
};

}  // namespace

base::Expected<std::vector<Token>, UrlPatternError> tokenize(std::string_view input,
                                                             TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace url::pattern
