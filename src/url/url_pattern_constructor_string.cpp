// The URL Pattern standard's constructor-string parser: splits pattern text
// such as "https://*.example.test/app/*" into its component patterns.
#include <array>

#include "url/special_scheme.h"
#include "url/url_pattern.h"
#include "url/url_pattern_canonicalize.h"
#include "url/url_pattern_parts.h"
#include "url/url_pattern_tokenizer.h"
#include "url/url_record.h"

namespace url {
namespace {

using pattern::Token;
using pattern::TokenType;

// The component being read. In kInit it is still open whether the string has a protocol, and in
// kAuthority whether user info comes before the host; neither has a field in the result, so
// leaving them stores nothing.
enum class State {
  kInit,
  kProtocol,
  kAuthority,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
  kDone
};

// Walks the tokens with a mark at the start of the current component, and goes back to that mark
// when a later token shows what the component is. The tokens must come from the same input, since
// their indexes are used as offsets into it. An object serves for one run, which moves the result
// out.
class ConstructorStringParser {
 public:
  ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
      : input_(input), tokens_(std::move(tokens)) {}

  base::Expected<UrlPatternInit, UrlPatternError> run() {
    while (token_index_ < tokens_.size()) {
      // The normal step; rewind() and change_state() set it to 0, because they have already placed
      // token_index_ on the token to read next.
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::kEnd) {
        // No protocol was found, so the string is relative and is read again from its start:
        // "?q=1" becomes the search "q=1". The components before it stay absent, not empty.
        if (state_ == State::kInit) {
          rewind();
          if (is_hash_prefix()) {
            change_state(State::kHash, 1);
          } else if (is_search_prefix()) {
            change_state(State::kSearch, 1);
          } else {
            change_state(State::kPathname, 0);
          }
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == State::kAuthority) {
          rewind_and_set_state(State::kHostname);
          token_index_ += token_increment_;
          continue;
        }
        change_state(State::kDone, 0);
        break;
      }
      // Inside "{ }" no character ends a component, so delimiters there stay part of the pattern
      // text.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      switch (state_) {
        case State::kInit:
          // The colon of a group name belongs to a name token and does not count, so "/:id" is
          // read as a pathname.
          if (is_non_special_char(token_index_, ":")) rewind_and_set_state(State::kProtocol);
          break;
        case State::kProtocol:
          if (is_non_special_char(token_index_, ":")) {
            // Must come before change_state(), which moves the mark that the protocol text is cut
            // from.
            if (auto flag = compute_protocol_matches_special_scheme(); !flag) {
              return base::Unexpected(std::move(flag.error()));
            }
            // "data:1" gives the pathname "1". With "://" three tokens are skipped and an
            // authority follows; a special scheme gets an authority even without the slashes, so
            // "https:1" gives the hostname "1".
            State next = State::kPathname;
            std::size_t skip = 1;
            if (is_non_special_char(token_index_ + 1, "/") &&
                is_non_special_char(token_index_ + 2, "/")) {
              next = State::kAuthority;
              skip = 3;
            } else if (protocol_matches_special_scheme_) {
              next = State::kAuthority;
            }
            change_state(next, skip);
          }
          break;
        case State::kAuthority:
          // Only an "@" proves that user info is present, so a ":" decides nothing here: it may
          // divide name and password or come before a port.
          if (is_non_special_char(token_index_, "@")) {
            rewind_and_set_state(State::kUsername);
          } else if (is_non_special_char(token_index_, "/") || is_search_prefix() ||
                     is_hash_prefix()) {
            rewind_and_set_state(State::kHostname);
          }
          break;
        case State::kUsername:
          if (is_non_special_char(token_index_, ":")) {
            change_state(State::kPassword, 1);
          } else if (is_non_special_char(token_index_, "@")) {
            change_state(State::kHostname, 1);
          }
          break;
        case State::kPassword:
          // A further ":" is plain text here: "u:1:2@h" gives the username "u" and the password
          // "1:2".
          if (is_non_special_char(token_index_, "@")) change_state(State::kHostname, 1);
          break;
        case State::kHostname:
          // Colons inside brackets belong to an IPv6 address: "[::1]:80" splits into "[::1]" and
          // "80".
          if (is_non_special_char(token_index_, "[")) {
            ++ipv6_bracket_depth_;
          } else if (is_non_special_char(token_index_, "]")) {
            // The test keeps a stray "]" from wrapping the unsigned counter.
            if (ipv6_bracket_depth_ > 0) --ipv6_bracket_depth_;
          } else if (is_non_special_char(token_index_, ":") && ipv6_bracket_depth_ == 0) {
            change_state(State::kPort, 1);
          } else {
            change_state_at_pathname_search_or_hash();
          }
          break;
        case State::kPort:
          change_state_at_pathname_search_or_hash();
          break;
        case State::kPathname:
          change_state_at_search_or_hash();
          break;
        case State::kSearch:
          if (is_hash_prefix()) change_state(State::kHash, 1);
          break;
        case State::kHash:
        case State::kDone:
          break;
      }
      token_index_ += token_increment_;
    }
    // An absent component would compile to "*" and accept any port; an empty one stands for the
    // default port.
    if (result_.hostname && !result_.port) result_.port.emplace();
    return std::move(result_);
  }

 private:
  const Token& safe_token(std::size_t index) const {
    // Look-ahead past the end gets the last token, which matches no delimiter when it is the end
    // token.
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }
  bool is_non_special_char(std::size_t index, std::string_view value) const {
    const Token& token = safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::kChar || token.type == TokenType::kEscapedChar ||
           token.type == TokenType::kInvalidChar;
  }
  bool is_hash_prefix() const { return is_non_special_char(token_index_, "#"); }
  bool is_search_prefix() const {
    if (is_non_special_char(token_index_, "?")) return true;
    // An unescaped "?" is a modifier after a name, a group or a wildcard, and starts the search
    // elsewhere: ":id?" goes on, "/a?b" splits.
    if (tokens_[token_index_].value != "?") return false;
    if (token_index_ == 0) return true;
    const TokenType previous = safe_token(token_index_ - 1).type;
    return !(previous == TokenType::kName || previous == TokenType::kRegexp ||
             previous == TokenType::kClose || previous == TokenType::kAsterisk);
  }
  bool is_group_open() const { return tokens_[token_index_].type == TokenType::kOpen; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::kClose; }

  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }

  // After the host and the port, "/" starts the pathname.
  void change_state_at_pathname_search_or_hash() {
    if (is_non_special_char(token_index_, "/")) {
      change_state(State::kPathname, 0);
    } else {
      change_state_at_search_or_hash();
    }
  }
  void change_state_at_search_or_hash() {
    if (is_search_prefix()) {
      change_state(State::kSearch, 1);
    } else if (is_hash_prefix()) {
      change_state(State::kHash, 1);
    }
  }

  std::string make_component_string() const {
    // Cut from the raw input, not joined from token values, so braces, colons and backslashes are
    // still there when the component is compiled.
    const std::size_t start = safe_token(component_start_).index;
    const std::size_t end = tokens_[token_index_].index;
    return std::string(input_.substr(start, end - start));
  }

  std::optional<std::string>* field(State state) {
    switch (state) {
      case State::kProtocol:
        return &result_.protocol;
      case State::kUsername:
        return &result_.username;
      case State::kPassword:
        return &result_.password;
      case State::kHostname:
        return &result_.hostname;
      case State::kPort:
        return &result_.port;
      case State::kPathname:
        return &result_.pathname;
      case State::kSearch:
        return &result_.search;
      case State::kHash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  void change_state(State new_state, std::size_t skip) {
    // Saves the finished text first, while state_ and the token positions still describe the old
    // component.
    if (auto* target = field(state_)) *target = make_component_string();
    if (state_ != State::kInit && new_state != State::kDone) {
      const bool before_hostname = state_ == State::kProtocol || state_ == State::kAuthority ||
                                   state_ == State::kUsername || state_ == State::kPassword;
      const bool before_pathname =
          before_hostname || state_ == State::kHostname || state_ == State::kPort;
      if (before_hostname &&
          (new_state == State::kPort || new_state == State::kPathname ||
           new_state == State::kSearch || new_state == State::kHash) &&
          !result_.hostname) {
        result_.hostname.emplace();
      }
      if (before_pathname && (new_state == State::kSearch || new_state == State::kHash) &&
          !result_.pathname) {
        result_.pathname.emplace(protocol_matches_special_scheme_ ? "/" : "");
      }
      if ((before_pathname || state_ == State::kPathname) && new_state == State::kHash &&
          !result_.search) {
        result_.search.emplace();
      }
    }
    state_ = new_state;
    // The skipped tokens are the delimiter, which belongs to neither component.
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  // The protocol is itself a pattern, so it is compiled and tried on each special scheme until one
  // fits: "http{s}?" counts as special because it matches "http" or "https".
  base::Expected<base::Ok, UrlPatternError> compute_protocol_matches_special_scheme() {
    const std::string protocol = make_component_string();
    auto parts =
        pattern::parse_pattern_string(protocol, pattern::Options{}, pattern::canonicalize_protocol);
    if (!parts) return base::Unexpected(std::move(parts.error()));
    // The matcher would treat a regular-expression part as a full wildcard, so it has to be
    // refused before one is built.
    for (const auto& part : *parts) {
      if (part.type == pattern::PartType::kRegexp) {
        return base::Unexpected(
            UrlPatternError{UrlPatternError::Kind::kUnsupported,
                            "regular-expression groups are not supported: '(" + part.value + ")'"});
      }
    }
    const pattern::ComponentMatcher matcher(std::move(*parts), pattern::Options{});
    for (const SpecialScheme& scheme : kSpecialSchemes) {
      if (matcher.test(scheme.name)) {
        protocol_matches_special_scheme_ = true;
        break;
      }
    }
    return base::Ok{};
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  std::size_t ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::kInit;
};

}  // namespace

base::Expected<UrlPatternInit, UrlPatternError> parse_constructor_string_checked(
    std::string_view input) {
  auto tokens = pattern::tokenize(input, pattern::TokenizePolicy::kLenient);
  if (!tokens) return base::Unexpected(std::move(tokens.error()));
  return ConstructorStringParser(input, std::move(*tokens)).run();
}

base::Expected<UrlPatternInit, std::string> parse_constructor_string(std::string_view input) {
  auto init = parse_constructor_string_checked(input);
  // Callers of this form get the message only; the error kind is dropped.
  if (!init) return base::Unexpected(std::move(init.error().message));
  return std::move(*init);
}

}  // namespace url
