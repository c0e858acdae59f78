#include "speech/speech_service.h"

#include <atomic>

#include "speech/rate_integer.h"
#include "speech/spd_say.h"
#include "speech/utterance_text.h"

namespace orvik::speech {
namespace {

// Written once, by the first tts_available on the speech lane; read from any
// thread after that, without a lock, since it never changes again.
enum class Availability : int { not_probed, missing, found };

std::atomic<Availability>& availability_cache() {
  static std::atomic<Availability> cache{Availability::not_probed};
  return cache;
}

}  // namespace

bool tts_available() {
  std::atomic<Availability>& cache = availability_cache();
  if (cache.load(std::memory_order_acquire) == Availability::not_probed) {
    cache.store(find_spd_say() ? Availability::found : Availability::missing,
                std::memory_order_release);
  }
  return cache.load(std::memory_order_acquire) == Availability::found;
}

std::optional<bool> tts_available_if_probed() {
  switch (availability_cache().load(std::memory_order_acquire)) {
    case Availability::not_probed:
      return std::nullopt;
    case Availability::missing:
      return false;
    case Availability::found:
      return true;
  }
  return std::nullopt;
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
