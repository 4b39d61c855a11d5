#pragma once
// Turns scene and template data files (JSON) into objects.
//
// Scene file (assets/scenes/<name>.json):
//   { "include": ["OtherScene"],            // objects of other scene files, built first
//     "objects": [ <entry>, ... ],
//     "patch": [ {"id": "...", "component": "Type", "fields": {...}} ] }   // late field overrides
// Entry:
//   { "id": "unique in the file (default: the name)", "name": "...", "tag": "...", "active": true,
//     "position": [x, y, z], "rotation": degrees, "scale": [x, y, z],
//     "template": "Name",                    // start from a copy of a template, then override
//     "components": [ {"type": "SpriteRenderer", "enabled": true, "<field>": value, ...} ],
//     "children": [ <entry>, ... ] }
// Template file (assets/templates/<name>.json): one entry, optionally {"prototype": "Base"} to
// start from another template's data: its keys replace the base's, its components merge into the
// base's of the same type, its children into the base's of the same name. Fields that reference
// objects name an id of the same file, or "." for the object that holds the component.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/schema.h"

namespace sky {

class Engine;

class SceneBuilder {
 public:
  using Built =
      std::vector<std::pair<std::shared_ptr<GameObject>, std::vector<std::shared_ptr<GameObject>>>>;

  explicit SceneBuilder(Engine& engine) : engine_(engine) {}

  /// Builds the scene of that name (not yet live). Throws LoadError naming the file and field.
  Built buildScene(const std::string& name);
  Built buildFromText(const std::string& name, const std::string& jsonText);
  Built buildFromJson(const std::string& file, const Json& doc);
  std::shared_ptr<const Template> buildTemplate(const std::string& name);

  /// Copies a prototype tree; references inside the tree are moved to the copies.
  static std::shared_ptr<GameObject> cloneTree(const GameObject& proto,
                                               std::vector<std::shared_ptr<GameObject>>& all);

  /// Other sources of scenes (for example stage maps): given a scene name, return the scene
  /// document and set `file` to the path read, or return nullopt if the name is not theirs.
  using SceneSource =
      std::function<std::optional<Json>(const std::string& name, std::string& file)>;
  static void addSceneSource(SceneSource source);

  /// Reads and parses a JSON data file; throws LoadError naming the file.
  static Json readJsonFile(const std::filesystem::path& path);

 private:
  struct PendingBind {
    Component* component;
    const Json* fields;
    std::string where;
    bool componentEntry;  ///< its "type" key names the component, not a field
  };
  struct Scope {
    std::string file;
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<PendingBind> binds;
    std::deque<Json> keep;  // owns JSON that pending binds point into (stable addresses)
  };

  std::shared_ptr<GameObject> buildEntry(const Json& entry, Scope& scope, const std::string& path,
                                         std::vector<std::shared_ptr<GameObject>>& all);
  std::shared_ptr<GameObject> buildEntryParts(const Json& entry, Scope& scope,
                                              const std::string& path,
                                              std::vector<std::shared_ptr<GameObject>>& all);
  void collectDocument(const Json& doc, const std::string& file, Scope& scope, Built& out,
                       std::vector<std::string>& includeStack);
  void collectDocumentParts(const Json& doc, const std::string& file, Scope& scope, Built& out,
                            std::vector<std::string>& includeStack);
  void bindAll(Scope& scope);
  Json resolvePrototype(const Json& entry, const std::string& file, int depth);

  Engine& engine_;
};

}  // namespace sky
