#pragma once
// Native text-to-speech through the desktop speech dispatcher's client spd-say.

#include <optional>
#include <string>

#include "base/expected.h"

namespace orvik::speech {

// tts_available: probed once per process.
bool tts_available();

// tts_speak: starts one utterance without waiting for it.
base::Expected<base::Ok, std::string> tts_speak(const std::string& text,
                                                const std::optional<std::string>& lang,
                                                std::optional<float> rate);

// tts_stop: cancels all speech of the dispatcher.
void tts_stop();

}  // namespace orvik::speech
