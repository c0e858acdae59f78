// Speaks one utterance through the speech service as the program would, then
// stays until the utterance's spd-say has ended and been reaped.
// Usage: speak_once TEXT [LANG [RATE]]; exit status 0 when spoken.
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "../support/zombies.h"
#include "speech/speech_service.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: speak_once TEXT [LANG [RATE]]\n";
    return 2;
  }
  if (!orvik::speech::tts_available()) {
    std::cerr << "tts_available answered false\n";
    return 1;
  }
  std::optional<std::string> lang;
  if (argc > 2) lang = argv[2];
  std::optional<float> rate;
  if (argc > 3) rate = std::strtof(argv[3], nullptr);
  auto spoken = orvik::speech::tts_speak(argv[1], lang, rate);
  if (!spoken) {
    std::cerr << "tts_speak failed: " << spoken.error() << "\n";
    return 1;
  }
  if (!orvik::testing::reap_until_no_children(std::chrono::seconds(20))) {
    std::cerr << "spd-say did not end\n";
    return 1;
  }
  return 0;
}
