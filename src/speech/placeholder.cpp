// Placeholder bodies until the speech service lands.
#include "speech/speech_service.h"

namespace orvik::speech {
bool tts_available() { return false; }
base::Expected<base::Ok, std::string> tts_speak(const std::string&, const std::optional<std::string>&,
                                                std::optional<float>) {
  return base::Unexpected(std::string("no tts backend"));
}
void tts_stop() {}
}  // namespace orvik::speech
