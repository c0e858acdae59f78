#pragma once
// How long to wait before the next automatic attempt at a page that would not
// load: twice as long after every failure, from 2 s up to a minute, so a
// server that is down for long is asked once a minute and not hammered.

#include <chrono>

namespace shell {

class RetryBackoff {
 public:
  static constexpr std::chrono::seconds kFirst{2};
  static constexpr std::chrono::seconds kLongest{60};

  // The wait before the next attempt; each call doubles the one after it.
  std::chrono::seconds next();

  // Back to the first step: the page loaded, or the network changed.
  void reset() { step_ = kFirst; }

 private:
  std::chrono::seconds step_ = kFirst;
};

}  // namespace shell
