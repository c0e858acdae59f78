#include "speech/spd_say.h"

#include "speech/language_primary.h"
#include "speech/rate_integer.h"

namespace orvik::speech {
namespace {

constexpr const char* kSpdSay = "spd-say";

}  // namespace

bool find_spd_say() {
  base::ChildCommand which{"which", {kSpdSay}};
  which.standard_output = base::ChildStream::null_device;
  which.standard_error = base::ChildStream::null_device;
  auto outcome = base::run_and_wait(which);
  return outcome && outcome->succeeded();
}

base::ChildCommand spd_say_cancel_command() { return {kSpdSay, {"-C"}}; }

base::ChildCommand spd_say_speak_command(std::string_view text,
                                         const std::optional<std::string>& language_tag,
                                         float rate_factor) {
  base::ChildCommand speak{kSpdSay, {"-r", rate_argument(rate_factor)}};
  if (language_tag) {
    speak.arguments.emplace_back("-l");
    speak.arguments.emplace_back(language_primary(*language_tag));
  }
  speak.arguments.emplace_back("--");
  speak.arguments.emplace_back(text);
  speak.standard_output = base::ChildStream::null_device;
  speak.standard_error = base::ChildStream::null_device;
  return speak;
}

}  // namespace orvik::speech
