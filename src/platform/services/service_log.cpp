#include "platform/services/service_log.h"

#include <fstream>

#include "platform/data/data_dir.h"
#include "platform/core/log.h"

namespace sky {

std::filesystem::path serviceLogPath() {
  return persistentDataPath() / "services.log.jsonl";
}

void recordServiceCall(const nlohmann::json& entry) {
  const auto path = serviceLogPath();
  std::ofstream out(path, std::ios::app);
  out << entry.dump() << '\n';
  out.flush();
  if (!out) logWarning("service log " + path.string() + " cannot be written");
}

}  // namespace sky
