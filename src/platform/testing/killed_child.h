#pragma once
// Runs work in a forked child that kills itself just before write step `step` of the engine's
// storage layer (counted from the start of the work, 1 on; 0: never), for crash tests.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/data/storage_faults.h"

namespace sky::testing {

/// The outcome of a child that was not killed: how many write steps its work took, and whether
/// it ended well (exit status 0). nullopt: the child was killed at its step.
struct ChildRun {
  std::uint64_t steps = 0;
  bool ok = false;
  std::string status;
};

/// In the child, `setup` runs first (its writes are not counted and never killed; a non-zero
/// status ends the child there), then `work`, which returns the child's exit status; the steps
/// the work took are sent back.
template <class Setup, class Work>
std::optional<ChildRun> runKilledAtStep(std::uint64_t step, Setup&& setup, Work&& work) {
  int fds[2];
  if (pipe(fds) != 0) return ChildRun{0, false, "no pipe"};
  const pid_t child = fork();
  if (child < 0) return ChildRun{0, false, "no fork"};
  if (child == 0) {
    close(fds[0]);
    if (const int failed = setup()) _exit(failed);
    const std::uint64_t start = storageSteps();
    storageFaults().killAtStep = step == 0 ? 0 : start + step;
    const int code = work();
    const std::uint64_t taken = storageSteps() - start;
    if (write(fds[1], &taken, sizeof taken) != sizeof taken) _exit(3);
    _exit(code);
  }
  close(fds[1]);
  ChildRun run;
  const bool reported = read(fds[0], &run.steps, sizeof run.steps) == sizeof run.steps;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return std::nullopt;
  run.ok = reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.status = "status " + std::to_string(status);
  return run;
}

}  // namespace sky::testing
