#include "speech/speech_service.h"

#include "speech/rate_integer.h"
#include "speech/spd_say.h"
#include "speech/utterance_text.h"

namespace orvik::speech {
namespace {

// Read and written only on the speech lane, where every speech command runs.
struct AvailabilityCache {
  bool probed = false;
  bool available = false;
};

AvailabilityCache& availability_cache() {
  static AvailabilityCache cache;
  return cache;
}

}  // namespace

bool tts_available() {
  AvailabilityCache& cache = availability_cache();
  if (!cache.probed) {
    cache.available = find_spd_say();
    cache.probed = true;
  }
  return cache.available;
}

base::Expected<base::Ok, std::string> tts_speak(const std::string& text,
                                                const std::optional<std::string>& lang,
                                                std::optional<float> rate) {
  const float rate_factor = rate.value_or(kNormalRate);
  if (!find_spd_say()) return base::Unexpected(std::string("no tts backend"));

  const std::string_view utterance = cut_to_characters(text, kMaxUtteranceCharacters);
  // A blank text leaves current speech alone.
  if (is_blank(utterance)) return base::Ok{};

  // Speech does not queue: whatever is being said gives way to the new text.
  // The cancel's own outcome does not matter.
  (void)base::run_and_wait(spd_say_cancel_command());

  auto started = base::spawn_detached(spd_say_speak_command(utterance, lang, rate_factor));
  if (!started) return base::Unexpected(std::move(started).error());
  return base::Ok{};
}

void tts_stop() {
  if (!find_spd_say()) return;
  (void)base::run_and_wait(spd_say_cancel_command());
}

}  // namespace orvik::speech
