#pragma once
// D-Bus server addresses as clients read them: a list of entries separated by
// ';', each "transport:key=value,key=value" with %XX escapes in the values.
// A client connects to the first entry that works.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"

namespace shell {

struct BusAddressEntry {
  std::string text;                                       // as written, escapes and all
  std::string transport;                                  // "unix", "tcp", "autolaunch", ...
  std::vector<std::pair<std::string, std::string>> keys;  // values unescaped

  // The unescaped value of `key`, or nothing when the entry has none.
  std::optional<std::string> value(std::string_view key) const;
};

// Splits `address` into its entries. An empty entry, a missing transport or
// key, a bad escape or a key given twice makes the whole address invalid,
// as it does for every client.
base::Expected<std::vector<BusAddressEntry>, std::string> parse_bus_address(
    std::string_view address);

}  // namespace shell
