#pragma once
// The spd-say client of the speech dispatcher: finding it and the argument
// vectors of its runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/child_process.h"

namespace orvik::speech {

// Runs `which spd-say` and answers whether it started and exited with 0.
bool find_spd_say();

// The awaited run that cancels everything the dispatcher says or has queued.
base::ChildCommand spd_say_cancel_command();

// The detached run that speaks one utterance. The text goes after "--", so a
// text that begins with a hyphen is spoken, never read as an option.
base::ChildCommand spd_say_speak_command(std::string_view text,
                                         const std::optional<std::string>& language_tag,
                                         float rate_factor);

}  // namespace orvik::speech
