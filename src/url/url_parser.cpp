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

// Bytes reach the states as 0 to 255, so -1 cannot be mistaken for one of them.
constexpr int kEof = -1;

using base::is_ascii_alpha;
using base::is_ascii_digit;

// Only `a` is lower-cased, so `b` must already be in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (base::to_ascii_lower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}
// The path buffer is percent-encoded before it is tested, but '%' is not in kPathSet, so a "%2E"
// from the input arrives here unchanged and counts as a dot.
bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// Accepts "C|" as well as "C:". path() rewrites the '|' when such a segment comes first in a file
// URL, so stored paths are tested with the normalized form.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
// The pair must be the whole text or be followed by a delimiter: "C|" and "C|/x" match, "C|x" does
// not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Skips the leading '/' and stops before the next one, so "/C:/a" gives "C:". The result is a view
// into `path` and is valid only while that string is unchanged.
std::string_view first_segment(const std::string& path) {
  if (path.empty()) return {};
  const std::size_t end = path.find('/', 1);
  return std::string_view(path).substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

// Drops the last segment with its slash: "/a/b" becomes "/a", and "/a" becomes empty. In a file
// URL a lone drive such as "/C:" stays, so ".." cannot climb above it.
void shorten_path(UrlRecord& url) {
  if (url.path.empty()) return;
  const bool single_segment = url.path.find('/', 1) == std::string::npos;
  if (url.scheme == "file" && single_segment &&
      is_normalized_windows_drive_letter(first_segment(url.path))) {
    return;
  }
  url.path.erase(url.path.rfind('/'));
}

// A relative reference without an authority keeps the base's.
void copy_base_authority(UrlRecord& url, const UrlRecord& base) {
  url.username = base.username;
  url.password = base.password;
  url.host = base.host;
  url.port = base.port;
}

bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }
// Without the cast, bytes from 0x80 up would be negative where char is signed and would be trimmed
// as if they were spaces.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Trims and strips the input as the parser's first steps say; `storage` is
// only used when something has to be removed from the middle or repaired.
std::string_view prepare_input(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  }
  // A first scan finds out whether anything has to go, so the usual input is used without a copy.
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
    // `input` may be a view of `storage` at this point; assigning to `storage` ends that view, so
    // it is set anew on the next line.
    storage = base::repair_utf8(input);
    input = storage;
  }
  return input;
}

using State = ParserState;

// One run of the machine over one input. Each state (or group of states that
// share their steps) is a member function; run() dispatches on the state byte
// by byte. Whether the scheme is special is kept here and renewed whenever the
// scheme changes, since nearly every state asks.
class BasicParser {
 public:
  // The parser keeps the input view, the base pointer and a reference to the record, so all three
  // must outlive it. With an override the record already has its scheme, and special_ is right
  // from the first byte.
  BasicParser(std::string_view input, const UrlRecord* base, UrlRecord& url,
              std::optional<State> state_override)
      : input_(input),
        size_(static_cast<std::ptrdiff_t>(input.size())),
        base_(base),
        url_(url),
        override_(state_override),
        state_(state_override.value_or(State::kSchemeStart)),
        special_(url.is_special()) {}

  // Feeds one byte at a time to the current state and then kEof. States steer by changing both
  // state_ and the position; since the loop adds one after each step, a state that wants a byte
  // read again must go one place back.
  base::Expected<base::Ok, ParseError> run() {
    // The position is the loop's own (a register), lent to each state.
    for (std::ptrdiff_t pointer = 0;; ++pointer) {
      const int c = pointer < size_
                        ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer)])
                        : kEof;
      const Step step = dispatch(c, pointer);
      if (step == Step::kDone) return base::Ok{};
      if (step == Step::kFailed) return base::Unexpected(error_);
      if (pointer >= size_) return base::Ok{};
    }
  }

 private:
  // What a state tells the loop: go on to the next byte, or stop.
  enum class Step : std::uint8_t { kNext, kDone, kFailed };

  Step dispatch(int c, std::ptrdiff_t& pointer) {
    switch (state_) {
      case State::kSchemeStart:
        return scheme_start(c, pointer);
      case State::kScheme:
        return scheme(c, pointer);
      case State::kNoScheme:
        return no_scheme(c, pointer);
      case State::kSpecialRelativeOrAuthority:
        return special_relative_or_authority(c, pointer);
      case State::kPathOrAuthority:
        return path_or_authority(c, pointer);
      case State::kRelative:
        return relative(c, pointer);
      case State::kRelativeSlash:
        return relative_slash(c, pointer);
      case State::kSpecialAuthoritySlashes:
        return special_authority_slashes(c, pointer);
      case State::kSpecialAuthorityIgnoreSlashes:
        return special_authority_ignore_slashes(c, pointer);
      case State::kAuthority:
        return authority(c, pointer);
      // Both states share one function, which tells them apart through override_.
      case State::kHost:
      case State::kHostname:
        return host(c, pointer);
      case State::kPort:
        return port(c, pointer);
      case State::kFile:
        return file(c, pointer);
      case State::kFileSlash:
        return file_slash(c, pointer);
      case State::kFileHost:
        return file_host(c, pointer);
      case State::kPathStart:
        return path_start(c, pointer);
      case State::kPath:
        return path(c, pointer);
      case State::kOpaquePath:
        return opaque_path(c, pointer);
      case State::kQuery:
        return query(c, pointer);
      case State::kFragment:
        return fragment(c, pointer);
    }
    return Step::kNext;
  }

  Step fail(ParseError error) {
    error_ = error;
    return Step::kFailed;
  }

  // Goes to `next` and reads the current byte again there.
  Step reconsume_in(State next, std::ptrdiff_t& pointer) {
    state_ = next;
    --pointer;
    return Step::kNext;
  }

  // The one place that may change the scheme, because special_ has to change with it. The argument
  // is taken by value, so passing the base's scheme leaves the base intact.
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }

  // Looks at the byte after the current one; past the end the answer is false.
  bool remaining_starts_with(std::ptrdiff_t pointer, char c) const {
    return pointer + 1 < size_ && input_[static_cast<std::size_t>(pointer + 1)] == c;
  }
  std::string_view remaining_from_here(std::ptrdiff_t pointer) const {
    return pointer >= size_ ? std::string_view() : input_.substr(static_cast<std::size_t>(pointer));
  }

  // The current byte and those after it that `ordinary` accepts, as one run:
  // a state takes plain text at once instead of byte by byte, and the loop
  // goes on at the first byte not taken.
  template <typename Ordinary>
  std::string_view take_run(std::ptrdiff_t& pointer, Ordinary ordinary) const {
    // The current byte is taken without a test, so callers must have checked it and must not call
    // this at kEof.
    const auto start = static_cast<std::size_t>(pointer);
    std::size_t end = start + 1;
    while (end < input_.size() && ordinary(static_cast<unsigned char>(input_[end]))) ++end;
    // Left on the last byte taken, as the loop adds one. For "abc/" read from 0, the run is "abc",
    // the position becomes 2 and the next byte seen is '/'.
    pointer = static_cast<std::ptrdiff_t>(end) - 1;
    return input_.substr(start, end - start);
  }

  // Where the userinfo, host or port ends. A special URL's backslash is a slash.
  bool is_authority_end(int c) const {
    return c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
  }

  // Moves to the query or fragment state when `c` starts one.
  bool start_query_or_fragment(int c) {
    if (c == '?') {
      // Makes the query empty but present, so a lone '?' is kept. It also replaces a query copied
      // from the base, whereas '#' leaves that one in place.
      url_.query.emplace();
      state_ = State::kQuery;
      return true;
    }
    if (c == '#') {
      url_.fragment.emplace();
      state_ = State::kFragment;
      return true;
    }
    return false;
  }

  // Parses the buffered host into the record and empties the buffer.
  bool take_host() {
    // On failure error_ is already set, so callers return Step::kFailed directly instead of
    // calling fail().
    auto host = parse_host(buffer_, !special_);
    if (!host) {
      error_ = host.error();
      return false;
    }
    url_.host = std::move(*host);
    buffer_.clear();
    return true;
  }

  Step scheme_start(int c, std::ptrdiff_t& pointer) {
    if (is_ascii_alpha(c)) {
      buffer_.push_back(base::to_ascii_lower(c));
      state_ = State::kScheme;
      return Step::kNext;
    }
    // A full parse may still find a relative reference here; a scheme change through an override
    // has nothing to fall back on.
    if (!override_) return reconsume_in(State::kNoScheme, pointer);
    return fail(ParseError::kInvalidForContext);
  }

  Step scheme(int c, std::ptrdiff_t& pointer) {
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer_.push_back(base::to_ascii_lower(c));
      return Step::kNext;
    }
    if (c != ':') {
      if (override_) return fail(ParseError::kInvalidForContext);
      // No scheme after all: start over from the first byte.
      buffer_.clear();
      state_ = State::kNoScheme;
      // The loop's increment makes this 0. For "foo/bar" the '/' shows that "foo" was no scheme,
      // and it is read again as a path.
      pointer = -1;
      return Step::kNext;
    }
    if (override_) {
      // special_ still describes the old scheme here. A change between special and not special is
      // ignored: the run succeeds and the record stays as it was.
      if (special_ != is_special_scheme(buffer_)) return Step::kDone;
      // A file URL has neither credentials nor a port, so a record with either cannot become one.
      if ((!url_.username.empty() || !url_.password.empty() || url_.port) && buffer_ == "file") {
        return Step::kDone;
      }
      // The other special schemes need a non-empty host, so a file URL without one keeps its
      // scheme.
      if (url_.scheme == "file" && url_.host && url_.host->empty()) return Step::kDone;
    }
    set_scheme(std::move(buffer_));
    // A moved-from string has an unspecified value, so it is cleared before the next state appends
    // to it.
    buffer_.clear();
    if (override_) {
      // The port may be the default of the new scheme: 443 is dropped when "http" becomes "https".
      if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
      return Step::kDone;
    }
    if (url_.scheme == "file") {
      state_ = State::kFile;
    } else if (special_ && base_ != nullptr && base_->scheme == url_.scheme) {
      // With a base of the same scheme, "http:x" is a relative reference; without one, x is the
      // host.
      state_ = State::kSpecialRelativeOrAuthority;
    } else if (special_) {
      state_ = State::kSpecialAuthoritySlashes;
    } else if (remaining_starts_with(pointer, '/')) {
      state_ = State::kPathOrAuthority;
      // Steps over the slash just seen, so that the next state judges the byte after it.
      ++pointer;
    } else {
      url_.opaque_path = true;
      url_.path.clear();
      state_ = State::kOpaquePath;
    }
    return Step::kNext;
  }

  Step no_scheme(int c, std::ptrdiff_t& pointer) {
    if (base_ == nullptr) return fail(ParseError::kRelativeUrlWithoutBase);
    // A base such as "mailto:x" has no path to resolve against, so only a fragment may be applied
    // to it.
    if (base_->opaque_path && c != '#') return fail(ParseError::kMissingScheme);
    if (base_->opaque_path) {
      set_scheme(base_->scheme);
      url_.path = base_->path;
      url_.opaque_path = true;
      url_.query = base_->query;
      url_.fragment.emplace();
      state_ = State::kFragment;
      return Step::kNext;
    }
    return reconsume_in(base_->scheme != "file" ? State::kRelative : State::kFile, pointer);
  }

  Step special_relative_or_authority(int c, std::ptrdiff_t& pointer) {
    if (c == '/' && remaining_starts_with(pointer, '/')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer;
      return Step::kNext;
    }
    return reconsume_in(State::kRelative, pointer);
  }

  Step path_or_authority(int c, std::ptrdiff_t& pointer) {
    // The slash already skipped is not lost, since path() writes a '/' before each segment it
    // stores.
    if (c != '/') return reconsume_in(State::kPath, pointer);
    state_ = State::kAuthority;
    return Step::kNext;
  }

  Step relative(int c, std::ptrdiff_t& pointer) {
    // Must come first, as the backslash test below depends on whether the base's scheme is
    // special.
    set_scheme(base_->scheme);
    if (c == '/' || (special_ && c == '\\')) {
      state_ = State::kRelativeSlash;
      return Step::kNext;
    }
    copy_base_authority(url_, *base_);
    url_.path = base_->path;
    url_.query = base_->query;
    // Against "/a/b?q", an empty reference and "#f" keep path and query, and "?x" replaces only
    // the query. Other text drops the query and the last segment, so "c" gives "/a/c". The call in
    // the condition already changes the state when it returns true.
    if (c != kEof && !start_query_or_fragment(c)) {
      url_.query.reset();
      shorten_path(url_);
      return reconsume_in(State::kPath, pointer);
    }
    return Step::kNext;
  }

  Step relative_slash(int c, std::ptrdiff_t& pointer) {
    if (special_ && (c == '/' || c == '\\')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      state_ = State::kAuthority;
    } else {
      // The base's path is not copied, so a reference that starts with one slash replaces it
      // whole.
      copy_base_authority(url_, *base_);
      return reconsume_in(State::kPath, pointer);
    }
    return Step::kNext;
  }

  Step special_authority_slashes(int c, std::ptrdiff_t& pointer) {
    // Missing slashes are tolerated: the current byte is simply read again by the next state.
    if (c != '/' || !remaining_starts_with(pointer, '/')) {
      return reconsume_in(State::kSpecialAuthorityIgnoreSlashes, pointer);
    }
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    ++pointer;
    return Step::kNext;
  }

  Step special_authority_ignore_slashes(int c, std::ptrdiff_t& pointer) {
    if (c != '/' && c != '\\') return reconsume_in(State::kAuthority, pointer);
    return Step::kNext;
  }

  Step authority(int c, std::ptrdiff_t& pointer) {
    if (c == '@') {
      // A further '@' shows that the earlier one belonged to the userinfo. For "a@b@c" the
      // username grows from "a" to "a%40b", and the host is "c".
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char byte : buffer_) {
        // Only the first ':' separates the two fields; later ones go encoded into the password.
        // "u:p:q@" gives "u" and "p%3Aq". The flag is a member because the split must hold across
        // several '@' signs.
        if (byte == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        percent_encode_byte(password_token_seen_ ? url_.password : url_.username,
                            static_cast<unsigned char>(byte), kUserinfoSet);
      }
      buffer_.clear();
    } else if (is_authority_end(c)) {
      if (at_sign_seen_ && buffer_.empty()) return fail(ParseError::kEmptyHost);
      // The host is read again from where the authority began.
      pointer -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::kHost;
    } else {
      // Held unencoded, because until an '@' or the end arrives this may be userinfo or host. The
      // rewind above also counts on the buffer having the same length as the input it came from.
      buffer_.append(take_run(pointer, [this](int b) { return b != '@' && !is_authority_end(b); }));
    }
    return Step::kNext;
  }

  // The host and hostname states.
  Step host(int c, std::ptrdiff_t& pointer) {
    if (override_ && url_.scheme == "file") return reconsume_in(State::kFileHost, pointer);
    // Inside brackets a ':' belongs to an IPv6 address; outside it ends the host.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fail(ParseError::kEmptyHost);
      if (override_ == State::kHostname) return fail(ParseError::kInvalidForContext);
      if (!take_host()) return Step::kFailed;
      state_ = State::kPort;
    } else if (is_authority_end(c)) {
      // The delimiter is left for the path start state, which has to read it again.
      --pointer;
      if (special_ && buffer_.empty()) return fail(ParseError::kEmptyHost);
      // An override may not empty the host while credentials or a port still depend on it.
      if (override_ && buffer_.empty() &&
          (!url_.username.empty() || !url_.password.empty() || url_.port)) {
        return fail(ParseError::kInvalidForContext);
      }
      if (!take_host()) return Step::kFailed;
      state_ = State::kPathStart;
      if (override_) return Step::kDone;
    } else if (c == '[' || c == ']' || c == ':') {
      // A ':' leaves the flag as it is; only the brackets change it.
      inside_brackets_ = c == ']' ? false : c == '[' ? true : inside_brackets_;
      buffer_.push_back(static_cast<char>(c));
    } else {
      buffer_.append(take_run(pointer, [this](int b) {
        return b != '[' && b != ']' && b != ':' && !is_authority_end(b);
      }));
    }
    return Step::kNext;
  }

  Step port(int c, std::ptrdiff_t& pointer) {
    if (is_ascii_digit(c)) {
      buffer_.push_back(static_cast<char>(c));
      return Step::kNext;
    }
    // Under an override, text after the digits is ignored, so "80abc" sets port 80. In a full
    // parse it is an error.
    if (!is_authority_end(c) && !override_) return fail(ParseError::kInvalidPort);
    if (!buffer_.empty()) {
      std::uint32_t port = 0;
      for (char digit : buffer_) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checked after each digit, so the value stays below 655360 and cannot overflow, however
        // many digits follow.
        if (port > 65535) return fail(ParseError::kPortOutOfRange);
      }
      if (default_port(url_.scheme) == port) {
        url_.port.reset();
      } else {
        url_.port = static_cast<std::uint16_t>(port);
      }
      buffer_.clear();
      if (override_) return Step::kDone;
    }
    if (override_) return fail(ParseError::kInvalidPort);
    return reconsume_in(State::kPathStart, pointer);
  }

  Step file(int c, std::ptrdiff_t& pointer) {
    set_scheme("file");
    // The host becomes empty but present, which makes the URL serialise with "//".
    url_.host.emplace();
    if (c == '/' || c == '\\') {
      state_ = State::kFileSlash;
      return Step::kNext;
    }
    if (base_ == nullptr || base_->scheme != "file") return reconsume_in(State::kPath, pointer);
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c != kEof && !start_query_or_fragment(c)) {
      url_.query.reset();
      // A drive letter in the reference replaces the whole base path. Against "/D:/a", "C|/x"
      // gives "/C:/x"; shortening instead would keep "/D:" in front.
      if (!starts_with_windows_drive_letter(remaining_from_here(pointer))) {
        shorten_path(url_);
      } else {
        url_.path.clear();
      }
      return reconsume_in(State::kPath, pointer);
    }
    return Step::kNext;
  }

  Step file_slash(int c, std::ptrdiff_t& pointer) {
    if (c == '/' || c == '\\') {
      state_ = State::kFileHost;
      return Step::kNext;
    }
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      // A reference that starts with one slash stays on the base's drive: "/x" against "/C:/a"
      // gives "/C:/x". A drive letter of its own takes precedence.
      if (!starts_with_windows_drive_letter(remaining_from_here(pointer)) && !base_->opaque_path &&
          is_normalized_windows_drive_letter(first_segment(base_->path))) {
        url_.path += '/';
        url_.path += first_segment(base_->path);
      }
    }
    return reconsume_in(State::kPath, pointer);
  }

  Step file_host(int c, std::ptrdiff_t& pointer) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
      buffer_.push_back(static_cast<char>(c));
      return Step::kNext;
    }
    // The delimiter is read again by the state chosen below.
    --pointer;
    if (!override_ && is_windows_drive_letter(buffer_)) {
      state_ = State::kPath;  // the buffer becomes the first path segment
    } else if (buffer_.empty()) {
      url_.host.emplace();
      if (override_) return Step::kDone;
      state_ = State::kPathStart;
    } else {
      auto host = parse_host(buffer_, !special_);
      if (!host) return fail(host.error());
      if (*host == "localhost") host->clear();
      url_.host = std::move(*host);
      if (override_) return Step::kDone;
      buffer_.clear();
      state_ = State::kPathStart;
    }
    return Step::kNext;
  }

  Step path_start(int c, std::ptrdiff_t& pointer) {
    // A special URL enters the path state even at the end of input, which gives it at least the
    // path "/". A leading slash is used up here because path() writes its own; another byte is
    // read again.
    if (special_) {
      state_ = State::kPath;
      if (c != '/' && c != '\\') --pointer;
    } else if (!override_ && (c == '?' || c == '#')) {
      start_query_or_fragment(c);
    } else if (c != kEof) {
      state_ = State::kPath;
      if (c != '/') --pointer;
    } else if (override_ && !url_.host) {
      url_.path += '/';
    }
    return Step::kNext;
  }

  Step path(int c, std::ptrdiff_t& pointer) {
    const bool slash = c == '/' || (special_ && c == '\\');
    const auto in_segment = [this](int b) {
      // Under an override '?' and '#' are part of the path, and kPathSet turns them into "%3F" and
      // "%23".
      return b != '/' && !(special_ && b == '\\') && (override_ || (b != '?' && b != '#'));
    };
    if (c != kEof && in_segment(c)) {
      percent_encode_append(buffer_, take_run(pointer, in_segment), kPathSet);
      return Step::kNext;
    }
    // A final dot segment leaves a trailing slash: "/a/b/.." gives "/a/". When a slash follows,
    // the next segment brings its own, so "/a/b/../c" gives "/a/c".
    if (is_double_dot(buffer_)) {
      shorten_path(url_);
      if (!slash) url_.path += '/';
    } else if (is_single_dot(buffer_)) {
      if (!slash) url_.path += '/';
    } else {
      // Only the first segment can be a drive, hence the test for an empty path; "C|" is stored as
      // "C:".
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
        buffer_[1] = ':';
      }
      // An empty segment is stored as well, so the end of "/a/" adds the final slash.
      url_.path += '/';
      url_.path += buffer_;
    }
    buffer_.clear();
    start_query_or_fragment(c);
    return Step::kNext;
  }

  Step opaque_path(int c, std::ptrdiff_t& pointer) {
    if (c == kEof || start_query_or_fragment(c)) return Step::kNext;
    if (c == ' ') {
      // A space just before the query or fragment would be lost as a
      // trailing space, so it is kept encoded.
      const bool before_query_or_fragment =
          remaining_starts_with(pointer, '?') || remaining_starts_with(pointer, '#');
      // Only the last space of a run is encoded: two spaces before '#' become " %20".
      url_.path += before_query_or_fragment ? "%20" : " ";
    } else {
      percent_encode_byte(url_.path, static_cast<unsigned char>(c), kC0ControlSet);
    }
    return Step::kNext;
  }

  Step query(int c, std::ptrdiff_t& pointer) {
    const auto in_query = [this](int b) { return override_ || b != '#'; };
    // Under an override a '#' belongs to the query and is later encoded as "%23".
    if (c != kEof && in_query(c)) {
      buffer_.append(take_run(pointer, in_query));
      return Step::kNext;
    }
    if (!url_.query) url_.query.emplace();
    // The text was gathered unencoded and is encoded once here. The single quote becomes "%27"
    // only for special schemes.
    percent_encode_append(*url_.query, buffer_, special_ ? kSpecialQuerySet : kQuerySet);
    buffer_.clear();
    if (c == '#') {
      url_.fragment.emplace();
      state_ = State::kFragment;
    }
    return Step::kNext;
  }

  Step fragment(int c, std::ptrdiff_t& pointer) {
    if (c != kEof) {
      // An override can start in this state with no fragment set, so one is created before
      // appending.
      if (!url_.fragment) url_.fragment.emplace();
      // The predicate accepts every byte, so the rest of the input is taken in one step; a further
      // '#' stays as it is.
      percent_encode_append(*url_.fragment, take_run(pointer, [](int) { return true; }),
                            kFragmentSet);
    }
    return Step::kNext;
  }

  const std::string_view input_;
  // Signed, to compare with a position that may drop to -1.
  const std::ptrdiff_t size_;
  const UrlRecord* const base_;
  UrlRecord& url_;
  const std::optional<State> override_;
  State state_;
  bool special_;
  // Holds the unfinished scheme, userinfo, host, port, path segment or query, depending on the
  // state. A state that moves on must empty it, except where file_host() hands a drive letter to
  // path().
  std::string buffer_;
  bool at_sign_seen_ = false, inside_brackets_ = false, password_token_seen_ = false;
  ParseError error_{};
};

}  // namespace

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

base::Expected<base::Ok, ParseError> run_basic_parser(std::string_view raw_input,
                                                      const UrlRecord* base, UrlRecord& url,
                                                      std::optional<ParserState> state_override) {
  // Declared here because the parser's input may be a view of it and must stay valid until the run
  // ends.
  std::string storage;
  // Surrounding spaces and controls are trimmed only in a full parse; tabs and newlines are
  // removed in both cases.
  const std::string_view input = prepare_input(raw_input, !state_override, storage);
  return BasicParser(input, base, url, state_override).run();
}

}  // namespace url
