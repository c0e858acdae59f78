#include "shell/core/worker_lane.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace shell {

struct WorkerLane::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs;
  bool closed = false;
  bool thread_started = false;
  bool thread_done = false;
  std::thread thread;

  // The lane's thread. It holds the state itself, so a job left running at
  // close still finds its lane when it ends.
  static void run(std::shared_ptr<State> self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      self->changed.wait(lock, [&] { return self->closed || !self->jobs.empty(); });
      if (self->closed) break;
      Job job = std::move(self->jobs.front());
      self->jobs.pop_front();
      lock.unlock();
      try {
        job();
      } catch (...) {
        // Bodies answer their own failures; a job that still throws must not
        // take the process down. Its responder answers as it goes.
      }
      { Job finished = std::move(job); }  // destroyed before the lock is taken again
      lock.lock();
    }
    self->thread_done = true;
    self->changed.notify_all();
  }
};

WorkerLane::WorkerLane() : state_(std::make_shared<State>()) {}

WorkerLane::~WorkerLane() { close(kCloseGrace); }

bool WorkerLane::post(Job job) {
  std::unique_lock lock(state_->mutex);
  if (state_->closed) {
    lock.unlock();
    return false;  // `job` goes here, outside the lock
  }
  state_->jobs.push_back(std::move(job));
  if (!state_->thread_started) {
    // Started with the first job: a lane that is never used costs nothing.
    state_->thread = std::thread(State::run, state_);
    state_->thread_started = true;
  }
  state_->changed.notify_all();
  return true;
}

void WorkerLane::close(std::chrono::milliseconds grace) {
  std::deque<Job> unstarted;
  std::unique_lock lock(state_->mutex);
  if (state_->closed && !state_->thread.joinable()) return;
  state_->closed = true;
  unstarted.swap(state_->jobs);
  state_->changed.notify_all();
  if (state_->thread.joinable()) {
    if (state_->changed.wait_for(lock, grace, [&] { return state_->thread_done; })) {
      lock.unlock();
      state_->thread.join();
    } else {
      // A job that hangs (a child that never ends) is left to finish on its
      // own; the thread holds everything it touches.
      state_->thread.detach();
      lock.unlock();
    }
  } else {
    lock.unlock();
  }
  unstarted.clear();  // their responders answer now, outside the lock
}

WorkerLane& WorkerLanes::lane(std::string_view name) {
  auto found = lanes_.find(name);
  if (found == lanes_.end()) {
    found = lanes_.emplace(std::string(name), std::make_unique<WorkerLane>()).first;
  }
  return *found->second;
}

void WorkerLanes::close_all(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (auto& [name, lane] : lanes_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    lane->close(std::max(left, std::chrono::milliseconds(0)));
  }
}

}  // namespace shell
