// The URL Standard's basic URL parser, state by state. Input is UTF-8 and
// the machine walks it byte by byte: every byte of a non-ASCII code point
// falls into the "otherwise" branches together, and every percent-encode set
// contains them all, so this is the same as walking code points.
#include <cstddef>
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"
#include "url/host.h"
#include "url/percent_encode.h"
#include "url/url_record.h"

namespace url {
namespace {

constexpr int kEof = -1;

using base::is_ascii_alpha;
using base::is_ascii_digit;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (base::to_ascii_lower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}
bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

std::string_view first_segment(const std::string& path) {
  if (path.empty()) return {};
  const std::size_t end = path.find('/', 1);
  return std::string_view(path).substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

void shorten_path(UrlRecord& url) {
  if (url.path.empty()) return;
  const bool single_segment = url.path.find('/', 1) == std::string::npos;
  if (url.scheme == "file" && single_segment &&
      is_normalized_windows_drive_letter(first_segment(url.path))) {
    return;
  }
  url.path.erase(url.path.rfind('/'));
}

// Where the userinfo, host or port ends. A special URL's backslash is a slash.
bool is_authority_end(int c, const UrlRecord& url) {
  return c == kEof || c == '/' || c == '?' || c == '#' || (url.is_special() && c == '\\');
}

// A relative reference without an authority keeps the base's.
void copy_base_authority(UrlRecord& url, const UrlRecord& base) {
  url.username = base.username;
  url.password = base.password;
  url.host = base.host;
  url.port = base.port;
}

// Moves to the query or fragment state when `c` starts one.
bool start_query_or_fragment(int c, UrlRecord& url, ParserState& state) {
  if (c == '?') {
    url.query.emplace();
    state = ParserState::kQuery;
    return true;
  }
  if (c == '#') {
    url.fragment.emplace();
    state = ParserState::kFragment;
    return true;
  }
  return false;
}

// Parses the buffered host into `url` and empties the buffer.
base::Expected<base::Ok, ParseError> take_host(std::string& buffer, UrlRecord& url) {
  auto host = parse_host(buffer, !url.is_special());
  if (!host) return base::Unexpected(host.error());
  url.host = std::move(*host);
  buffer.clear();
  return base::Ok{};
}

bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Trims and strips the input as the parser's first steps say; `storage` is
// only used when something has to be removed from the middle or repaired.
std::string_view prepare_input(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  }
  bool has_tab_or_newline = false;
  for (char c : input) has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
  if (has_tab_or_newline) {
    storage.reserve(input.size());
    for (char c : input) {
      if (!is_tab_or_newline(c)) storage.push_back(c);
    }
    input = storage;
  }
  if (!base::is_valid_utf8(input)) {
    storage = base::repair_utf8(input);
    input = storage;
  }
  return input;
}

}  // namespace

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

base::Expected<base::Ok, ParseError> run_basic_parser(std::string_view raw_input,
                                                      const UrlRecord* base, UrlRecord& url,
                                                      std::optional<ParserState> state_override) {
  using State = ParserState;
  using Failure = base::Unexpected<ParseError>;
  std::string storage;
  const std::string_view input = prepare_input(raw_input, !state_override, storage);
  const auto size = static_cast<std::ptrdiff_t>(input.size());

  State state = state_override.value_or(State::kSchemeStart);
  std::string buffer;
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;

  const auto remaining_starts_with = [&](std::ptrdiff_t pointer, char c) {
    return pointer + 1 < size && input[static_cast<std::size_t>(pointer + 1)] == c;
  };
  const auto from = [&](std::ptrdiff_t pointer) {
    return pointer >= size ? std::string_view() : input.substr(static_cast<std::size_t>(pointer));
  };

  for (std::ptrdiff_t pointer = 0;; ++pointer) {
    const int c = pointer < size
                      ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)])
                      : kEof;
    switch (state) {
      case State::kSchemeStart:
        if (is_ascii_alpha(c)) {
          buffer.push_back(base::to_ascii_lower(c));
          state = State::kScheme;
        } else if (!state_override) {
          state = State::kNoScheme;
          --pointer;
        } else {
          return Failure(ParseError::kInvalidForContext);
        }
        break;

      case State::kScheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(base::to_ascii_lower(c));
        } else if (c == ':') {
          if (state_override) {
            const bool buffer_special = is_special_scheme(buffer);
            if (url.is_special() != buffer_special) return base::Ok{};
            if ((!url.username.empty() || !url.password.empty() || url.port) && buffer == "file") {
              return base::Ok{};
            }
            if (url.scheme == "file" && url.host && url.host->empty()) return base::Ok{};
          }
          url.scheme = std::move(buffer);
          buffer.clear();
          if (state_override) {
            if (url.port && url.port == default_port(url.scheme)) url.port.reset();
            return base::Ok{};
          }
          if (url.scheme == "file") {
            state = State::kFile;
          } else if (url.is_special() && base != nullptr && base->scheme == url.scheme) {
            state = State::kSpecialRelativeOrAuthority;
          } else if (url.is_special()) {
            state = State::kSpecialAuthoritySlashes;
          } else if (remaining_starts_with(pointer, '/')) {
            state = State::kPathOrAuthority;
            ++pointer;
          } else {
            url.opaque_path = true;
            url.path.clear();
            state = State::kOpaquePath;
          }
        } else if (!state_override) {
          buffer.clear();
          state = State::kNoScheme;
          pointer = -1;
        } else {
          return Failure(ParseError::kInvalidForContext);
        }
        break;

      case State::kNoScheme:
        if (base == nullptr) return Failure(ParseError::kRelativeUrlWithoutBase);
        if (base->opaque_path && c != '#') return Failure(ParseError::kMissingScheme);
        if (base->opaque_path) {
          url.scheme = base->scheme;
          url.path = base->path;
          url.opaque_path = true;
          url.query = base->query;
          url.fragment.emplace();
          state = State::kFragment;
        } else if (base->scheme != "file") {
          state = State::kRelative;
          --pointer;
        } else {
          state = State::kFile;
          --pointer;
        }
        break;

      case State::kSpecialRelativeOrAuthority:
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::kRelative;
          --pointer;
        }
        break;

      case State::kPathOrAuthority:
        if (c == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kRelative:
        url.scheme = base->scheme;
        if (c == '/' || (url.is_special() && c == '\\')) {
          state = State::kRelativeSlash;
        } else {
          copy_base_authority(url, *base);
          url.path = base->path;
          url.query = base->query;
          if (c != kEof && !start_query_or_fragment(c, url, state)) {
            url.query.reset();
            shorten_path(url);
            state = State::kPath;
            --pointer;
          }
        }
        break;

      case State::kRelativeSlash:
        if (url.is_special() && (c == '/' || c == '\\')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::kAuthority;
        } else {
          copy_base_authority(url, *base);
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kSpecialAuthoritySlashes:
        state = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          ++pointer;
        } else {
          --pointer;
        }
        break;

      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --pointer;
        }
        break;

      case State::kAuthority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char byte : buffer) {
            if (byte == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            percent_encode_byte(password_token_seen ? url.password : url.username,
                                static_cast<unsigned char>(byte), kUserinfoSet);
          }
          buffer.clear();
        } else if (is_authority_end(c, url)) {
          if (at_sign_seen && buffer.empty()) return Failure(ParseError::kEmptyHost);
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::kHost;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::kHost:
      case State::kHostname:
        if (state_override && url.scheme == "file") {
          --pointer;
          state = State::kFileHost;
        } else if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return Failure(ParseError::kEmptyHost);
          if (state_override == State::kHostname) return Failure(ParseError::kInvalidForContext);
          if (auto taken = take_host(buffer, url); !taken) return Failure(taken.error());
          state = State::kPort;
        } else if (is_authority_end(c, url)) {
          --pointer;
          if (url.is_special() && buffer.empty()) return Failure(ParseError::kEmptyHost);
          if (state_override && buffer.empty() &&
              (!url.username.empty() || !url.password.empty() || url.port)) {
            return Failure(ParseError::kInvalidForContext);
          }
          if (auto taken = take_host(buffer, url); !taken) return Failure(taken.error());
          state = State::kPathStart;
          if (state_override) return base::Ok{};
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::kPort:
        if (is_ascii_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (is_authority_end(c, url) || state_override) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char digit : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              if (port > 65535) return Failure(ParseError::kPortOutOfRange);
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
            if (state_override) return base::Ok{};
          }
          if (state_override) return Failure(ParseError::kInvalidPort);
          state = State::kPathStart;
          --pointer;
        } else {
          return Failure(ParseError::kInvalidPort);
        }
        break;

      case State::kFile:
        url.scheme = "file";
        url.host.emplace();
        if (c == '/' || c == '\\') {
          state = State::kFileSlash;
        } else if (base != nullptr && base->scheme == "file") {
          url.host = base->host;
          url.path = base->path;
          url.query = base->query;
          if (c != kEof && !start_query_or_fragment(c, url, state)) {
            url.query.reset();
            if (!starts_with_windows_drive_letter(from(pointer))) {
              shorten_path(url);
            } else {
              url.path.clear();
            }
            state = State::kPath;
            --pointer;
          }
        } else {
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state = State::kFileHost;
        } else {
          if (base != nullptr && base->scheme == "file") {
            url.host = base->host;
            if (!starts_with_windows_drive_letter(from(pointer)) && !base->opaque_path &&
                is_normalized_windows_drive_letter(first_segment(base->path))) {
              url.path += '/';
              url.path += first_segment(base->path);
            }
          }
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kFileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (!state_override && is_windows_drive_letter(buffer)) {
            state = State::kPath;  // the buffer becomes the first path segment
          } else if (buffer.empty()) {
            url.host.emplace();
            if (state_override) return base::Ok{};
            state = State::kPathStart;
          } else {
            auto host = parse_host(buffer, !url.is_special());
            if (!host) return Failure(host.error());
            if (*host == "localhost") host->clear();
            url.host = std::move(*host);
            if (state_override) return base::Ok{};
            buffer.clear();
            state = State::kPathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::kPathStart:
        if (url.is_special()) {
          state = State::kPath;
          if (c != '/' && c != '\\') --pointer;
        } else if (!state_override && (c == '?' || c == '#')) {
          start_query_or_fragment(c, url, state);
        } else if (c != kEof) {
          state = State::kPath;
          if (c != '/') --pointer;
        } else if (state_override && !url.host) {
          url.path += '/';
        }
        break;

      case State::kPath:
        if (c == kEof || c == '/' || (url.is_special() && c == '\\') ||
            (!state_override && (c == '?' || c == '#'))) {
          const bool slash = c == '/' || (url.is_special() && c == '\\');
          if (is_double_dot(buffer)) {
            shorten_path(url);
            if (!slash) url.path += '/';
          } else if (is_single_dot(buffer)) {
            if (!slash) url.path += '/';
          } else {
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url.path += '/';
            url.path += buffer;
          }
          buffer.clear();
          start_query_or_fragment(c, url, state);
        } else {
          percent_encode_byte(buffer, static_cast<unsigned char>(c), kPathSet);
        }
        break;

      case State::kOpaquePath:
        if (c == kEof || start_query_or_fragment(c, url, state)) break;
        if (c == ' ') {
          // A space just before the query or fragment would be lost as a
          // trailing space, so it is kept encoded.
          const bool before_query_or_fragment =
              remaining_starts_with(pointer, '?') || remaining_starts_with(pointer, '#');
          url.path += before_query_or_fragment ? "%20" : " ";
        } else {
          percent_encode_byte(url.path, static_cast<unsigned char>(c), kC0ControlSet);
        }
        break;

      case State::kQuery:
        if ((!state_override && c == '#') || c == kEof) {
          if (!url.query) url.query.emplace();
          percent_encode_append(*url.query, buffer,
                                url.is_special() ? kSpecialQuerySet : kQuerySet);
          buffer.clear();
          if (c == '#') {
            url.fragment.emplace();
            state = State::kFragment;
          }
        } else if (c != kEof) {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::kFragment:
        if (c != kEof) {
          if (!url.fragment) url.fragment.emplace();
          percent_encode_byte(*url.fragment, static_cast<unsigned char>(c), kFragmentSet);
        }
        break;
    }
    if (pointer >= size) break;
  }
  return base::Ok{};
}

}  // namespace url
