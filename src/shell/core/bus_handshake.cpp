#include "shell/core/bus_handshake.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace shell {
namespace {

constexpr std::uint32_t kHelloSerial = 1;

// Message types and the one header field the reply is known by.
constexpr unsigned char kMethodCall = 1;
constexpr unsigned char kMethodReturn = 2;
constexpr unsigned char kError = 3;
constexpr unsigned char kPathField = 1;
constexpr unsigned char kInterfaceField = 2;
constexpr unsigned char kMemberField = 3;
constexpr unsigned char kDestinationField = 6;
constexpr unsigned char kReplySerialField = 5;

// The bus writes its reply to Hello in a few dozen bytes; a message, or
// messages before that reply, larger than this are no bus to wait on.
constexpr std::size_t kLargestMessage = std::size_t{64} * 1024;
constexpr std::size_t kFixedHeader = 16;

std::size_t aligned(std::size_t offset, std::size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

void append_u32_le(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// One header field whose value is a string or an object path.
void append_text_field(std::string& message, unsigned char code, char type, std::string_view text) {
  message.resize(aligned(message.size(), 8), '\0');
  message.push_back(static_cast<char>(code));
  message.push_back('\1');  // a signature of one type
  message.push_back(type);
  message.push_back('\0');
  append_u32_le(message, static_cast<std::uint32_t>(text.size()));
  message.append(text);
  message.push_back('\0');
}

// Reads one message at the front of `bytes`, alignment relative to its start.
class MessageReader {
 public:
  explicit MessageReader(std::string_view bytes) : bytes_(bytes) {}

  bool little_endian() const { return bytes_[0] == 'l'; }

  std::optional<std::uint32_t> u32(std::size_t offset, std::size_t end) const {
    if (offset + 4 > end) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[offset + i]));
      value |= little_endian() ? byte << (8 * i) : byte << (8 * (3 - i));
    }
    return value;
  }

  unsigned char byte(std::size_t offset) const {
    return static_cast<unsigned char>(bytes_[offset]);
  }

 private:
  std::string_view bytes_;
};

struct Scanned {
  BusHelloReply state;
  std::size_t length = 0;  // of the whole message, when complete
};

// Whether the header fields between 16 and `end` hold the reply serial of
// Hello; nothing when they cannot be read.
std::optional<bool> replies_to_hello(const MessageReader& reader, std::size_t end) {
  std::size_t offset = kFixedHeader;
  bool found = false;
  while (offset < end) {
    offset = aligned(offset, 8);
    if (offset + 4 > end) return std::nullopt;
    const unsigned char code = reader.byte(offset);
    // Every field of a header carries a basic type: a signature of one letter.
    if (reader.byte(offset + 1) != 1 || reader.byte(offset + 3) != 0) return std::nullopt;
    const char type = static_cast<char>(reader.byte(offset + 2));
    offset += 4;
    switch (type) {
      case 's':
      case 'o': {
        offset = aligned(offset, 4);
        auto size = reader.u32(offset, end);
        if (!size || *size > end) return std::nullopt;
        offset += 4 + *size;
        if (offset >= end || reader.byte(offset) != 0) return std::nullopt;
        offset += 1;
        break;
      }
      case 'g': {
        if (offset >= end) return std::nullopt;
        offset += 1 + reader.byte(offset);
        if (offset >= end || reader.byte(offset) != 0) return std::nullopt;
        offset += 1;
        break;
      }
      case 'u': {
        offset = aligned(offset, 4);
        auto value = reader.u32(offset, end);
        if (!value) return std::nullopt;
        if (code == kReplySerialField && *value == kHelloSerial) found = true;
        offset += 4;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return found;
}

Scanned scan_message(std::string_view bytes) {
  if (bytes.size() < kFixedHeader) return {BusHelloReply::incomplete};
  MessageReader reader(bytes);
  const unsigned char endian = reader.byte(0);
  const unsigned char type = reader.byte(1);
  if ((endian != 'l' && endian != 'B') || type == 0 || type > 4 || reader.byte(3) != 1) {
    return {BusHelloReply::malformed};
  }
  const std::uint32_t body = *reader.u32(4, kFixedHeader);
  const std::uint32_t fields = *reader.u32(12, kFixedHeader);
  if (body > kLargestMessage || fields > kLargestMessage) return {BusHelloReply::malformed};
  const std::size_t fields_end = kFixedHeader + fields;
  const std::size_t length = aligned(fields_end, 8) + body;
  if (bytes.size() < length) return {BusHelloReply::incomplete};
  auto hello = replies_to_hello(reader, fields_end);
  if (!hello) return {BusHelloReply::malformed};
  const bool reply = type == kMethodReturn || type == kError;
  return {reply && *hello ? BusHelloReply::answered : BusHelloReply::incomplete, length};
}

}  // namespace

std::string bus_authentication_request(unsigned uid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string request(1, '\0');
  request += "AUTH EXTERNAL ";
  for (unsigned char c : std::to_string(uid)) {
    request.push_back(kHex[c >> 4]);
    request.push_back(kHex[c & 0xf]);
  }
  request += "\r\n";
  return request;
}

BusAuthentication read_authentication_answer(std::string_view line) {
  if (line.size() > 3 && line.substr(0, 3) == "OK ") return BusAuthentication::accepted;
  if (line == "REJECTED" || line.substr(0, 9) == "REJECTED ") return BusAuthentication::rejected;
  return BusAuthentication::other;
}

std::string bus_hello_request() {
  std::string message = {'l', static_cast<char>(kMethodCall), 0, 1};
  append_u32_le(message, 0);  // no body
  append_u32_le(message, kHelloSerial);
  append_u32_le(message, 0);  // the fields' length, set below
  append_text_field(message, kPathField, 'o', "/org/freedesktop/DBus");
  append_text_field(message, kDestinationField, 's', "org.freedesktop.DBus");
  append_text_field(message, kInterfaceField, 's', "org.freedesktop.DBus");
  append_text_field(message, kMemberField, 's', "Hello");
  const auto fields = static_cast<std::uint32_t>(message.size() - kFixedHeader);
  for (int i = 0; i < 4; ++i) message[12 + i] = static_cast<char>(fields >> (8 * i));
  message.resize(aligned(message.size(), 8), '\0');  // the body would start here
  return "BEGIN\r\n" + message;
}

BusHelloReply scan_hello_reply(std::string_view received) {
  std::size_t passed_over = 0;
  while (!received.empty()) {
    Scanned message = scan_message(received);
    if (message.state != BusHelloReply::incomplete || message.length == 0) return message.state;
    passed_over += message.length;
    if (passed_over > kLargestMessage) return BusHelloReply::malformed;
    received.remove_prefix(message.length);
  }
  return BusHelloReply::incomplete;
}

}  // namespace shell
