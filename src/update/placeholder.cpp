// Placeholder bodies until the update service lands.
#include "update/download.h"
#include "update/handoff.h"

namespace orvik::update {
base::Expected<std::string, std::string> begin(UpdateSlot&, const std::string&, std::optional<std::uint64_t>) {
  return base::Unexpected(std::string("not implemented"));
}
base::Expected<std::uint64_t, std::string> chunk(UpdateSlot&, std::string_view, shell::AppHandle&) {
  return base::Unexpected(std::string("not implemented"));
}
base::Expected<std::string, std::string> install(UpdateSlot&, std::shared_ptr<shell::AppHandle>) {
  return base::Unexpected(std::string("not implemented"));
}
}  // namespace orvik::update
