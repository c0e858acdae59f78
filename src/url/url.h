#pragma once
// A parsed URL (WHATWG URL Standard). The URL keeps its serialisation and the
// places of its components in it; every getter is a view into href() and
// lives as long as the Url.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "url/parse_error.h"

namespace url {

struct UrlRecord;

class Url {
 public:
  std::string_view href() const { return href_; }
  // The serialised origin: "scheme://host[:port]", or "null" when opaque.
  std::string origin() const;

  std::string_view protocol() const { return slice(0, parts_.scheme_end + 1); }  // "https:"
  std::string_view username() const { return slice(parts_.username_begin, parts_.username_end); }
  std::string_view password() const { return slice(parts_.password_begin, parts_.password_end); }
  std::string_view host() const;  // hostname, then ":" and the port if there is one
  std::string_view hostname() const { return slice(parts_.host_begin, parts_.host_end); }
  std::string_view port() const { return slice(parts_.port_begin, parts_.port_end); }
  std::string_view pathname() const { return slice(parts_.path_begin, parts_.path_end); }
  std::string_view search() const;  // "" or "?" and a non-empty query
  std::string_view hash() const;    // "" or "#" and a non-empty fragment

  // The record's own fields, for code that needs more than the getters.
  std::string_view scheme() const { return slice(0, parts_.scheme_end); }
  bool is_special() const;
  bool has_host() const { return parts_.has_host; }
  bool has_opaque_path() const { return parts_.opaque_path; }
  std::optional<std::uint16_t> port_number() const { return port_number_; }
  std::optional<std::string_view> query() const;     // without "?"; nullopt when null
  std::optional<std::string_view> fragment() const;  // without "#"; nullopt when null

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  Url() = default;  // only the parser makes URLs
  friend Url serialize(const UrlRecord& record);
  friend UrlRecord to_record(const Url& url);

  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Parts {
    std::uint32_t scheme_end = 0;  // the ':'
    std::uint32_t username_begin = 0, username_end = 0;
    std::uint32_t password_begin = 0, password_end = 0;
    std::uint32_t host_begin = 0, host_end = 0;
    std::uint32_t port_begin = 0, port_end = 0;  // the digits
    std::uint32_t path_begin = 0, path_end = 0;
    std::uint32_t query_begin = kNone;     // the '?'
    std::uint32_t fragment_begin = kNone;  // the '#'
    bool has_host = false;
    bool opaque_path = false;
  };

  std::string_view slice(std::uint32_t begin, std::uint32_t end) const {
    return std::string_view(href_).substr(begin, end - begin);
  }

  std::string href_;
  Parts parts_;
  std::optional<std::uint16_t> port_number_;
};

// The basic URL parser. With a base, relative references resolve against it.
base::Expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

}  // namespace url
