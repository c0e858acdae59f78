#include "shell/core/script_json.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/utf8.h"

namespace shell {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class ScriptJsonWriter {
 public:
  explicit ScriptJsonWriter(std::string_view text) : in_(text) { out_.reserve(text.size() + 16); }

  std::optional<std::string> run() {
    // A byte order mark before the value is allowed, and dropped.
    if (in_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    if (!values()) return std::nullopt;
    skip_space();
    // The parser reads a NUL byte as the end of the text.
    if (at_ != in_.size() && in_[at_] != '\0') return std::nullopt;
    return std::move(out_);
  }

 private:
  // Every value of the text, nesting kept on a stack of its own: a deep
  // text costs memory, never the thread's stack.
  bool values() {
    std::vector<char> open;  // the closing bracket of each open container
    for (;;) {
      skip_space();
      if (at_ >= in_.size()) return false;
      const char c = in_[at_];
      if (c == '{' || c == '[') {
        out_ += c;
        ++at_;
        const char close = c == '{' ? '}' : ']';
        skip_space();
        if (at_ < in_.size() && in_[at_] == close) {
          out_ += close;
          ++at_;
        } else {
          open.push_back(close);
          if (close == '}' && !member_name()) return false;
          continue;  // the first element's value
        }
      } else if (!scalar()) {
        return false;
      }
      // After a value: a separator, or the ends of the containers it closes.
      for (;;) {
        if (open.empty()) return true;
        skip_space();
        if (at_ >= in_.size()) return false;
        const char next = in_[at_++];
        if (next == ',') {
          out_ += ',';
          if (open.back() == '}' && !member_name()) return false;
          break;
        }
        if (next != open.back()) return false;
        out_ += next;
        open.pop_back();
      }
    }
  }

  // "name": of an object member.
  bool member_name() {
    skip_space();
    if (at_ >= in_.size() || in_[at_] != '"' || !string()) return false;
    skip_space();
    if (at_ >= in_.size() || in_[at_] != ':') return false;
    out_ += ':';
    ++at_;
    return true;
  }

  bool scalar() {
    const char c = in_[at_];
    if (c == '"') return string();
    if (c == '-' || is_digit(c)) return number();
    for (std::string_view literal : {"true", "false", "null"}) {
      if (in_.substr(at_).starts_with(literal)) {
        out_ += literal;
        at_ += literal.size();
        return true;
      }
    }
    return false;
  }

  bool string() {
    out_ += '"';
    ++at_;
    while (at_ < in_.size()) {
      const auto c = static_cast<unsigned char>(in_[at_]);
      if (c == '"') {
        out_ += '"';
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escape()) return false;
      } else if (c < 0x80) {
        if (c == '<' || c == '>' || c == '&' || c == 0x7F) {
          write_escaped(c);
        } else {
          out_ += static_cast<char>(c);
        }
        ++at_;
      } else if (!character_beyond_ascii()) {
        return false;
      }
    }
    return false;
  }

  // An escape of the text stays as written, once it is known to be one.
  bool escape() {
    if (at_ + 1 >= in_.size()) return false;
    const char kind = in_[at_ + 1];
    if (kind != 'u') {
      if (std::string_view("\"\\/bfnrt").find(kind) == std::string_view::npos) return false;
      out_.append(in_.substr(at_, 2));
      at_ += 2;
      return true;
    }
    const int unit = code_unit(at_);
    if (unit < 0) return false;
    std::size_t length = 6;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a low surrogate alone
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate names a character only with the low one after it.
      const int low = at_ + 12 <= in_.size() && in_[at_ + 6] == '\\' && in_[at_ + 7] == 'u'
                          ? code_unit(at_ + 6)
                          : -1;
      if (low < 0xDC00 || low > 0xDFFF) return false;
      length = 12;
    }
    out_.append(in_.substr(at_, length));
    at_ += length;
    return true;
  }

  // The four hex digits of \uXXXX at `at`, or -1.
  int code_unit(std::size_t at) const {
    if (at + 6 > in_.size()) return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      const int digit = hex_value(in_[i]);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  }

  bool character_beyond_ascii() {
    std::size_t prefix = 0;
    const std::size_t length = base::well_formed_length(in_, at_, prefix);
    if (length == 0) return false;
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(in_[at_ + i]));
    };
    std::uint32_t code_point = 0;
    if (length == 2) {
      code_point = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    } else if (length == 3) {
      code_point = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    } else {
      code_point = (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                   (byte(3) & 0x3F);
    }
    if (code_point >= 0x10000) {
      code_point -= 0x10000;
      write_escaped(0xD800 + (code_point >> 10));
      write_escaped(0xDC00 + (code_point & 0x3FF));
    } else {
      write_escaped(code_point);
    }
    at_ += length;
    return true;
  }

  void write_escaped(std::uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out_ += kHex[(unit >> shift) & 0xF];
  }

  bool number() {
    const std::size_t begin = at_;
    if (in_[at_] == '-') ++at_;
    if (at_ >= in_.size() || !is_digit(in_[at_])) return false;
    if (in_[at_] == '0') {
      ++at_;
    } else {
      while (at_ < in_.size() && is_digit(in_[at_])) ++at_;
    }
    bool integer = true;
    if (at_ < in_.size() && in_[at_] == '.') {
      integer = false;
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < in_.size() && (in_[at_] == 'e' || in_[at_] == 'E')) {
      integer = false;
      ++at_;
      if (at_ < in_.size() && (in_[at_] == '+' || in_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    const std::string_view token = in_.substr(begin, at_ - begin);
    // An integer beyond 64 bits is read as a double, like any fraction: it
    // must be finite.
    if ((!integer || token.size() > 19) && !is_finite(token)) return false;
    out_ += token;
    return true;
  }

  bool digits() {
    const std::size_t begin = at_;
    while (at_ < in_.size() && is_digit(in_[at_])) ++at_;
    return at_ > begin;
  }

  static bool is_finite(std::string_view token) {
    // In the C locale: the program's own may write the decimal point otherwise.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string text(token);
    return std::isfinite(strtod_l(text.c_str(), nullptr, c_locale));
  }

  void skip_space() {
    while (at_ < in_.size()) {
      const char c = in_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  std::string_view in_;
  std::size_t at_ = 0;
  std::string out_;
};

}  // namespace

std::optional<std::string> script_json(std::string_view text) {
  return ScriptJsonWriter(text).run();
}

}  // namespace shell
