/*
 * Decodes page arguments from a request's payload, giving either a typed value or a finished
 * rejection text. The readers go through `lookup`, which separates a bytes payload (an error) from
 * an absent key (a null pointer); each reader then decides what absence and JSON null mean.
 * Nothing is copied until a reader returns an owning value, so views and pointers stay tied to the
 * request. `take_required_string` alone changes the payload, and only after the same checks have
 * passed.
 */
#include "commands/arguments.h"

#include <cmath>
#include <limits>

namespace orvik::commands {
namespace {

std::string invalid_type(const shell::Json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

// A double outside the float range rounds to the largest float or to infinity
// by IEEE rules; the plain cast would be undefined there.
float nearest_float(double value) {
  // Kept as a double, so the comparisons below are made without first narrowing the value.
  constexpr double kMax = std::numeric_limits<float>::max();
  // NaN has to leave here: it compares false with everything and would otherwise come out as the
  // largest float.
  if (std::isnan(value) || std::fabs(value) <= kMax) return static_cast<float>(value);
  // Half a unit in the last place above the largest float rounds up to infinity.
  const double halfway = kMax + std::ldexp(1.0, 103);
  // 3.4028235e38 lies between the largest float and the halfway point, so it gives the largest
  // float; 1e39 gives infinity, and -1e39 negative infinity.
  const float magnitude = std::fabs(value) >= halfway ? std::numeric_limits<float>::infinity()
                                                      : static_cast<float>(kMax);
  return std::signbit(value) ? -magnitude : magnitude;
}

}  // namespace

std::string describe_json_value(const shell::Json& value) {
  switch (value.type()) {
    case shell::Json::value_t::null:
      return "null";
    case shell::Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case shell::Json::value_t::number_integer:
    case shell::Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case shell::Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case shell::Json::value_t::string:
      // The default handler throws on ill-formed UTF-8; replacing the bad bytes lets a rejection
      // be built for any string. The dump brings its own quotes and escapes.
      return "string " + value.dump(-1, ' ', false, shell::Json::error_handler_t::replace);
    case shell::Json::value_t::array:
      return "sequence";
    case shell::Json::value_t::object:
      return "map";
    case shell::Json::value_t::binary:
    case shell::Json::value_t::discarded:
      break;
  }
  return "bytes";
}

std::string ArgumentReader::rejection(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + request_.command +
         "`: " + std::string(reason);
}

Decoded<const shell::Json*> ArgumentReader::lookup(std::string_view key) const {
  const auto* json = std::get_if<shell::Json>(&request_.payload);
  if (json == nullptr) {
    return base::Unexpected(rejection(key, "command " + request_.command +
                                               " expected a value for key " + std::string(key) +
                                               " but the IPC call used a bytes payload"));
  }
  // Only an object supplies keys; any other payload has none.
  if (!json->is_object()) return static_cast<const shell::Json*>(nullptr);
  auto it = json->find(key);
  if (it == json->end()) return static_cast<const shell::Json*>(nullptr);
  // Points into the request's payload, so it lasts only while that payload is neither changed nor
  // destroyed.
  return &*it;
}

Decoded<std::string_view> ArgumentReader::required_string_view(std::string_view key) const {
  auto found = lookup(key);
  if (!found) return base::Unexpected(std::move(found).error());
  const shell::Json* value = *found;
  // Only absence lands here. A key holding JSON null goes on to the type check and is rejected as
  // "invalid type: null, expected a string".
  if (value == nullptr) {
    return base::Unexpected(rejection(
        key, "command " + request_.command + " missing required key " + std::string(key)));
  }
  if (!value->is_string())
    return base::Unexpected(rejection(key, invalid_type(*value, "a string")));
  return std::string_view(value->get_ref<const std::string&>());
}

Decoded<std::string> ArgumentReader::required_string(std::string_view key) const {
  auto text = required_string_view(key);
  if (!text) return base::Unexpected(std::move(text).error());
  return std::string(*text);
}

Decoded<std::string> take_required_string(shell::Invocation& request, std::string_view key) {
  // Checking through the const reader first means a rejected request keeps its payload intact. The
  // view in `checked` is not used once the string has been moved out.
  auto checked = ArgumentReader(request).required_string_view(key);
  if (!checked) return base::Unexpected(std::move(checked).error());
  // Checked above: the payload is an object whose `key` holds a string.
  return std::move(std::get<shell::Json>(request.payload).find(key)->get_ref<std::string&>());
}

Decoded<std::optional<std::string>> ArgumentReader::optional_string(std::string_view key) const {
  auto found = lookup(key);
  if (!found) return base::Unexpected(std::move(found).error());
  const shell::Json* value = *found;
  // Absent, null and a payload that is no object all read as "not given"; a bytes payload has
  // already been rejected above.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string())
    return base::Unexpected(rejection(key, invalid_type(*value, "a string")));
  return std::optional<std::string>(value->get<std::string>());
}

Decoded<std::optional<float>> ArgumentReader::optional_f32(std::string_view key) const {
  auto found = lookup(key);
  if (!found) return base::Unexpected(std::move(found).error());
  const shell::Json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<float>();
  // Unsigned is asked first because `is_number_integer` is true for unsigned values too, and
  // reading 2^63 as signed would turn it negative.
  if (value->is_number_unsigned()) {
    // Even the largest 64-bit integer is far inside the float range, so a plain cast will do;
    // precision may go, as when 16777217 becomes 16777216.
    return std::optional<float>(static_cast<float>(value->get<std::uint64_t>()));
  }
  if (value->is_number_integer()) {
    return std::optional<float>(static_cast<float>(value->get<std::int64_t>()));
  }
  if (value->is_number_float()) return std::optional<float>(nearest_float(value->get<double>()));
  return base::Unexpected(rejection(key, invalid_type(*value, "f32")));
}

Decoded<std::optional<std::uint64_t>> ArgumentReader::optional_u64(std::string_view key) const {
  auto found = lookup(key);
  if (!found) return base::Unexpected(std::move(found).error());
  const shell::Json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<std::uint64_t>();
  if (value->is_number_unsigned()) {
    return std::optional<std::uint64_t>(value->get<std::uint64_t>());
  }
  // Only signed storage is left here. It may still hold a value from 0 up, so the sign is tested:
  // -1 gives "invalid value: integer `-1`, expected u64".
  if (value->is_number_integer()) {
    const auto number = value->get<std::int64_t>();
    if (number < 0) {
      return base::Unexpected(
          rejection(key, "invalid value: " + describe_json_value(*value) + ", expected u64"));
    }
    return std::optional<std::uint64_t>(static_cast<std::uint64_t>(number));
  }
  // Floating-point numbers end here even when whole: 5.0 is rejected, not converted to 5.
  return base::Unexpected(rejection(key, invalid_type(*value, "u64")));
}

}  // namespace orvik::commands
