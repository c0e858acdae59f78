#include "update/delayed_exit.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/system_error.h"

namespace orvik::update {
namespace {

struct DelayedExit {
  std::shared_ptr<shell::AppHandle> app;
};

// An absolute deadline: a signal that interrupts the sleep only makes it go on
// until the same moment.
void sleep_until(const timespec& deadline) {
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

timespec monotonic_now_plus(long nanoseconds) {
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_nsec += nanoseconds;
  deadline.tv_sec += deadline.tv_nsec / 1'000'000'000;
  deadline.tv_nsec %= 1'000'000'000;
  return deadline;
}

void* run_delayed_exit(void* argument) {
  std::unique_ptr<DelayedExit> task(static_cast<DelayedExit*>(argument));
  sleep_until(monotonic_now_plus(kExitDelayNanoseconds));
  if (task->app->request_exit(0)) return nullptr;

  // The run loop can take no more requests, so end the process here. exit()
  // would run static destructors under the feet of whatever the main thread
  // is still doing; the shell's own clean-up is what must happen.
  task->app->cleanup_before_exit();
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace

base::Expected<base::Ok, std::string> start_delayed_exit(std::shared_ptr<shell::AppHandle> app) {
  auto task = std::make_unique<DelayedExit>(DelayedExit{std::move(app)});

  pthread_attr_t attributes;
  int error = ::pthread_attr_init(&attributes);
  if (error != 0) return base::Unexpected(base::system_error_text(error));
  error = ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (error == 0) error = ::pthread_create(&thread, &attributes, run_delayed_exit, task.get());
  ::pthread_attr_destroy(&attributes);
  if (error != 0) return base::Unexpected(base::system_error_text(error));
  (void)task.release();  // the thread owns it now
  return base::Ok{};
}

}  // namespace orvik::update
