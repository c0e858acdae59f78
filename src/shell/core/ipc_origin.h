#pragma once
// Who sent a request, from the Origin header that the web engine set for the
// calling frame. Page script cannot set that header, so it is the one value a
// request carries about its sender that a page cannot forge.

#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "shell/core/invocation.h"

namespace shell {

// Local when the origin's scheme is the shell's local-content scheme; remote
// with the serialised origin otherwise. A missing header, "null" (an opaque
// origin: sandboxed frames, data: documents) or text that is no origin is
// refused with a reason.
base::Expected<PageOrigin, std::string> classify_request_origin(
    std::optional<std::string_view> origin_header, std::string_view local_scheme);

// The origin of the document at `uri` in the same form as a classified
// request origin, so the two compare; "null" when it has none.
std::string document_origin(std::string_view uri, std::string_view local_scheme);

}  // namespace shell
