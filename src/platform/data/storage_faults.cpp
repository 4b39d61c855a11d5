#include "platform/data/storage_faults.h"

#include <signal.h>
#include <unistd.h>

namespace sky {
namespace {
std::uint64_t steps = 0;
}  // namespace

StorageFaults& storageFaults() {
  static StorageFaults faults;
  return faults;
}

std::uint64_t storageSteps() {
  return steps;
}

int storageStep(std::string_view path) {
  const StorageFaults& f = storageFaults();
  ++steps;
  if (f.killAtStep != 0 && steps == f.killAtStep) ::kill(::getpid(), SIGKILL);
  if (f.failWith == 0) return 0;
  if (!f.pathPart.empty() && path.find(f.pathPart) == std::string_view::npos) return 0;
  return f.failWith;
}

}  // namespace sky
