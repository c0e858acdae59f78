#pragma once
// The opening of a D-Bus client connection, as far as a probe needs it:
// authentication as this user, BEGIN, and the Hello call that every client
// makes first, then the bus's reply to that call. A client waits for that
// reply without end, so a bus that answers it is one that clients can use.

#include <string>
#include <string_view>

namespace shell {

// The client's first bytes: a nul byte, then EXTERNAL authentication as
// `uid` (its decimal digits, hex-encoded), ending with CR LF.
std::string bus_authentication_request(unsigned uid);

// The server's answer line, CR LF removed.
enum class BusAuthentication {
  accepted,  // "OK <server guid>"
  rejected,  // "REJECTED <mechanisms>"
  other,     // anything else: not the answer of a bus
};
BusAuthentication read_authentication_answer(std::string_view line);

// What follows an accepted authentication: BEGIN, CR LF, and the Hello
// method call to the bus (serial 1, no body, little-endian).
std::string bus_hello_request();

enum class BusHelloReply {
  incomplete,  // no reply yet; more bytes may bring it
  answered,    // a method return or an error in reply to Hello
  malformed,   // bytes that no bus writes, or more than a probe reads
};

// Looks through `received`, the bytes the bus sent after its answer line,
// for the reply to Hello. Messages before it (signals) are passed over.
BusHelloReply scan_hello_reply(std::string_view received);

}  // namespace shell
