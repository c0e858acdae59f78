#include "shell/core/bus_address.h"

#include "base/ascii.h"

namespace shell {
namespace {

base::Expected<std::string, std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) {
      return base::Unexpected(std::string("incomplete %-escape"));
    }
    int high = base::hex_digit_value(text[i + 1]);
    int low = base::hex_digit_value(text[i + 2]);
    if (high < 0 || low < 0) return base::Unexpected(std::string("bad %-escape"));
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

base::Expected<BusAddressEntry, std::string> parse_entry(std::string_view text) {
  BusAddressEntry entry;
  entry.text = std::string(text);
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return base::Unexpected("no transport in \"" + entry.text + "\"");
  }
  entry.transport = std::string(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      return base::Unexpected("bad key in \"" + entry.text + "\"");
    }
    std::string key(pair.substr(0, equals));
    if (entry.value(key)) return base::Unexpected("key " + key + " given twice");
    auto value = unescape(pair.substr(equals + 1));
    if (!value) return base::Unexpected(std::move(value).error());
    entry.keys.emplace_back(std::move(key), std::move(*value));
  }
  return entry;
}

}  // namespace

std::optional<std::string> BusAddressEntry::value(std::string_view key) const {
  for (const auto& [name, value] : keys) {
    if (name == key) return value;
  }
  return std::nullopt;
}

base::Expected<std::vector<BusAddressEntry>, std::string> parse_bus_address(
    std::string_view address) {
  if (address.empty()) return base::Unexpected(std::string("empty address"));
  std::vector<BusAddressEntry> entries;
  while (true) {
    std::size_t semicolon = address.find(';');
    std::string_view text = address.substr(0, semicolon);
    // A list may end with ';'; an empty entry anywhere else is an error.
    if (text.empty() && !(semicolon == std::string_view::npos && !entries.empty())) {
      return base::Unexpected(std::string("empty entry"));
    }
    if (!text.empty()) {
      auto entry = parse_entry(text);
      if (!entry) return base::Unexpected(std::move(entry).error());
      entries.push_back(std::move(*entry));
    }
    if (semicolon == std::string_view::npos) break;
    address = address.substr(semicolon + 1);
  }
  return entries;
}

}  // namespace shell
