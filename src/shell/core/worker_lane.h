#pragma once
// Serial worker threads for command bodies that wait: on a child process, on
// a slow file system. Each lane runs its jobs one after another in the order
// they were posted, so a subsystem keeps the order in which the page asked
// while the main thread goes on painting and answering.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace shell {

// A move-only task (it may own a Responder).
class Job {
 public:
  template <typename F>
  Job(F task) : impl_(std::make_unique<Model<F>>(std::move(task))) {}  // NOLINT: implicit by design
  void operator()() { impl_->run(); }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual void run() = 0;
  };
  template <typename F>
  struct Model final : Concept {
    explicit Model(F f) : task(std::move(f)) {}
    void run() override { task(); }
    F task;
  };
  std::unique_ptr<Concept> impl_;
};

class WorkerLane {
 public:
  // How long closing waits for a running job before leaving it to finish on
  // its own: the application's end must not hang on a child that does.
  static constexpr std::chrono::milliseconds kCloseGrace{1000};

  WorkerLane();
  ~WorkerLane();  // close(kCloseGrace)
  WorkerLane(const WorkerLane&) = delete;
  WorkerLane& operator=(const WorkerLane&) = delete;

  // Runs `job` on the lane's thread after every job posted before it. Once
  // the lane is closed the job is destroyed unrun, here, and false returned.
  bool post(Job job);

  // Takes no more jobs, destroys those not yet started (on this thread) and
  // waits up to `grace` for the one running. Any thread but the lane's own.
  void close(std::chrono::milliseconds grace);

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the thread, which may outlive the lane
};

// The lanes of one application, one a subsystem, by name.
class WorkerLanes {
 public:
  WorkerLanes() = default;
  WorkerLanes(const WorkerLanes&) = delete;
  WorkerLanes& operator=(const WorkerLanes&) = delete;
  ~WorkerLanes() { close_all(WorkerLane::kCloseGrace); }

  // The lane of that name, made on first use. Main thread.
  WorkerLane& lane(std::string_view name);

  // Closes every lane; the grace is shared, not given to each in turn.
  void close_all(std::chrono::milliseconds grace);

 private:
  std::map<std::string, std::unique_ptr<WorkerLane>, std::less<>> lanes_;
};

}  // namespace shell
