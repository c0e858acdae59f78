#include "base/stack_thread.h"

#include <pthread.h>

namespace base {
namespace {

void* run_work(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

base::Expected<base::Ok, int> run_and_join(std::size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return base::Unexpected(error);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, run_work, &work);
  pthread_attr_destroy(&attributes);
  if (error != 0) return base::Unexpected(error);
  pthread_join(thread, nullptr);
  return base::Ok{};
}

}  // namespace base
