#include "targets/target_kinds.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"

namespace sky {
namespace {

constexpr int kPrototypeDepth = 8;

// The Target entry of the template, looked for along its prototypes; a template's own entry
// overrides what its prototype says.
std::optional<Json> targetEntry(const std::string& name, int depth) {
  const auto path = assetDir() / "templates" / (name + ".json");
  std::error_code error;
  if (depth > kPrototypeDepth || !std::filesystem::is_regular_file(path, error))
    return std::nullopt;
  const Json doc = SceneBuilder::readJsonFile(path);
  std::optional<Json> entry;
  if (doc.contains("prototype") && doc["prototype"].is_string())
    entry = targetEntry(doc["prototype"].get<std::string>(), depth + 1);
  for (const Json& c : doc.value("components", Json::array()))
    if (c.is_object() && c.value("type", std::string{}) == "Target") {
      if (!entry) entry = Json::object();
      entry->update(c);
    }
  return entry;
}

}  // namespace

std::optional<TargetKind> targetKind(std::string_view templateName) {
  const std::string name(templateName);
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.front() == '.')
    return std::nullopt;
  const std::optional<Json> entry = targetEntry(name, 0);
  if (!entry) return std::nullopt;
  const auto counted = entry->find("counted");
  return TargetKind{counted == entry->end() || !counted->is_boolean() || counted->get<bool>()};
}

std::string targetKindNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& file : std::filesystem::directory_iterator(assetDir() / "templates", error))
    if (file.path().extension() == ".json") {
      const std::string name = file.path().stem().string();
      if (targetKind(name)) names.push_back(name);
    }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace sky
