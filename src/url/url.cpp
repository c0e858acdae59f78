/*
 * Connects the parser's working record with the finished Url. parse() runs the basic parser into a
 * UrlRecord, and serialize() writes that out as one string while noting the offset of each
 * component. The getters cut their views from that string by those offsets. to_record() goes the
 * other way, so that a Url can serve as the base of another parse.
 */
#include "url/url.h"

#include <charconv>

#include "url/url_record.h"

namespace url {

// The ':' sits between host_end and port_begin, so ending the slice at port_end takes it in along
// with the digits.
std::string_view Url::host() const {
  return slice(parts_.host_begin, port_number_ ? parts_.port_end : parts_.host_end);
}

std::string_view Url::search() const {
  const auto query_text = query();
  if (!query_text || query_text->empty()) return {};
  return slice(parts_.query_begin,
               parts_.query_begin + 1 + static_cast<std::uint32_t>(query_text->size()));
}

std::string_view Url::hash() const {
  const auto fragment_text = fragment();
  if (!fragment_text || fragment_text->empty()) return {};
  return std::string_view(href_).substr(parts_.fragment_begin);
}

std::optional<std::string_view> Url::query() const {
  if (parts_.query_begin == kNone) return std::nullopt;
  // Without a fragment the query runs to the end of href_.
  const std::uint32_t end = parts_.fragment_begin == kNone
                                ? static_cast<std::uint32_t>(href_.size())
                                : parts_.fragment_begin;
  return slice(parts_.query_begin + 1, end);
}

std::optional<std::string_view> Url::fragment() const {
  if (parts_.fragment_begin == kNone) return std::nullopt;
  return std::string_view(href_).substr(parts_.fragment_begin + 1);
}

bool Url::is_special() const { return is_special_scheme(scheme()); }

std::string Url::origin() const {
  const std::string_view scheme_text = scheme();
  if (scheme_text == "blob") {
    // A blob URL's origin is that of the URL in its path, for http(s) only.
    auto inner = parse(pathname());
    // The scheme test also limits the recursion to one level, since an http or https URL does not
    // come back to this branch.
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (!is_special() || scheme_text == "file") return "null";
  std::string out;
  out.reserve(scheme_text.size() + 3 + host().size());
  out.append(scheme_text).append("://").append(host());
  return out;
}

Url serialize(const UrlRecord& record) {
  Url url;
  std::string& out = url.href_;
  Url::Parts& parts = url.parts_;
  // Only an estimate to save reallocations. Components are kept as offsets, so growth of the
  // string would not disturb them. The 8 added for a host covers ':', '@' and a port such as
  // ":65535".
  std::size_t capacity = record.scheme.size() + 1 + record.path.size() + 4;
  if (record.host) {
    capacity += 2 + record.host->size() + record.username.size() + record.password.size() + 8;
  }
  if (record.query) capacity += 1 + record.query->size();
  if (record.fragment) capacity += 1 + record.fragment->size();
  out.reserve(capacity);
  const auto position = [&out] { return static_cast<std::uint32_t>(out.size()); };

  out += record.scheme;
  parts.scheme_end = position();
  out += ':';
  // Without a host these ranges stay empty at a valid offset, so their getters return "".
  parts.username_begin = parts.username_end = parts.password_begin = parts.password_end =
      parts.host_begin = parts.host_end = position();
  if (record.host) {
    parts.has_host = true;
    out += "//";
    parts.username_begin = position();
    if (!record.username.empty() || !record.password.empty()) {
      out += record.username;
      parts.username_end = position();
      if (!record.password.empty()) {
        out += ':';
        parts.password_begin = position();
        out += record.password;
        parts.password_end = position();
      } else {
        parts.password_begin = parts.password_end = position();
      }
      out += '@';
    } else {
      parts.username_end = parts.password_begin = parts.password_end = position();
    }
    parts.host_begin = position();
    out += *record.host;
    parts.host_end = position();
  }
  parts.port_begin = parts.port_end = position();
  if (record.port) {
    out += ':';
    parts.port_begin = position();
    char digits[8];
    // A 16-bit port has at most five digits, so the buffer is large enough and the conversion
    // cannot fail.
    const auto result = std::to_chars(digits, digits + sizeof digits, *record.port);
    out.append(digits, result.ptr);
    parts.port_end = position();
    url.port_number_ = record.port;
  }
  if (!record.host && !record.opaque_path && record.path.size() > 1 && record.path[1] == '/') {
    out += "/.";  // keeps "//" at the path's start from reading as an authority
  }
  parts.opaque_path = record.opaque_path;
  // Taken after the "/.", so that pathname() leaves those two characters out.
  parts.path_begin = position();
  out += record.path;
  parts.path_end = position();
  if (record.query) {
    parts.query_begin = position();
    out += '?';
    out += *record.query;
  }
  if (record.fragment) {
    parts.fragment_begin = position();
    out += '#';
    out += *record.fragment;
  }
  return url;
}

UrlRecord to_record(const Url& url) {
  UrlRecord record;
  record.scheme = url.scheme();
  record.username = url.username();
  record.password = url.password();
  if (url.has_host()) record.host.emplace(url.hostname());
  record.port = url.port_number();
  record.path = url.pathname();
  record.opaque_path = url.has_opaque_path();
  if (auto query = url.query()) record.query.emplace(*query);
  if (auto fragment = url.fragment()) record.fragment.emplace(*fragment);
  return record;
}

base::Expected<Url, ParseError> parse(std::string_view input, const Url* base) {
  UrlRecord record;
  base::Expected<base::Ok, ParseError> result = base::Ok{};
  if (base != nullptr) {
    const UrlRecord base_record = to_record(*base);
    result = run_basic_parser(input, &base_record, record);
  } else {
    result = run_basic_parser(input, nullptr, record);
  }
  // A failed run may leave the record half filled, so it is dropped and only the error goes out.
  if (!result) return base::Unexpected(result.error());
  return serialize(record);
}

}  // namespace url
