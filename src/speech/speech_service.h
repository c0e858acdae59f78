#pragma once
// Native text-to-speech through the desktop speech dispatcher's client spd-say.

#include <optional>
#include <string>

#include "base/expected.h"

namespace orvik::speech {

// tts_available: probed once per process. Only one thread (the speech
// lane) may call it.
bool tts_available();

// What tts_available answers without running anything once it has probed;
// nothing before. Any thread.
std::optional<bool> tts_available_if_probed();

// tts_speak: starts one utterance without waiting for it.
base::Expected<base::Ok, std::string> tts_speak(const std::string& text,
                                                const std::optional<std::string>& lang,
                                                std::optional<float> rate);

// tts_stop: cancels all speech of the dispatcher.
void tts_stop();

}  // namespace orvik::speech
