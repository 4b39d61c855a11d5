#include "stage/replay_services.h"

#include <utility>

namespace sky {
namespace {

struct Installed {
  const void* owner = nullptr;
  ReplayServices services;
};
Installed& installed() {
  static Installed i;
  return i;
}

}  // namespace

void setReplayServices(const void* owner, ReplayServices services) {
  installed() = {owner, std::move(services)};
}

void clearReplayServices(const void* owner) {
  if (installed().owner == owner) installed() = {};
}

const ReplayServices& replayServices() {
  return installed().services;
}

}  // namespace sky
