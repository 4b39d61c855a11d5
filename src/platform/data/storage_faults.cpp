#include "platform/data/storage_faults.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace sky {
namespace {
// The store's log is folded in by a worker thread, whose writes pass through here too.
std::atomic<std::uint64_t> steps{0};
std::atomic<std::uint64_t> syncs{0};
}  // namespace

StorageFaults& storageFaults() {
  static StorageFaults faults;
  return faults;
}

std::uint64_t storageSteps() {
  return steps.load();
}

std::uint64_t storageSyncs() {
  return syncs.load();
}

int storageStep(std::string_view path) {
  const StorageFaults& f = storageFaults();
  const std::uint64_t step = steps.fetch_add(1) + 1;
  if (f.killAtStep != 0 && step == f.killAtStep) ::kill(::getpid(), SIGKILL);
  if (f.failWith == 0) return 0;
  if (!f.pathPart.empty() && path.find(f.pathPart) == std::string_view::npos) return 0;
  return f.failWith;
}

int storageSyncStep(std::string_view path) {
  syncs.fetch_add(1);
  return storageStep(path);
}

}  // namespace sky
