#include "stage/stage_map.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "content/art/background_recipe.h"
#include "platform/core/trig.h"
#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"
#include "stage/endless_stages.h"
#include "stage/stage_generator.h"
#include "targets/target_kinds.h"

namespace sky {

namespace {

// Sizes the per-phase arrays and bounds the phase numbers. The message in collectLayers spells out
// "0 to 3", so it has to change together with this.
constexpr int kPhaseCount = 4;

// What every stage shares: StageFurniture, which includes the coin and rage furniture.
Json stageIncludes() {
  return Json::array({"StageFurniture"});
}

// Where in the map a fault lies, for the error message.
struct Place {
  // A reference, so the file name must outlive the Place.
  const std::string& file;
  std::string layer;   // empty: the map itself
  std::string object;  // empty: the layer itself

  // Builds messages such as "a.tmj: layer 'phase 0': object 3: no class". It does not return, so
  // callers can use a value right after its check without an else branch.
  [[noreturn]] void fail(const std::string& what) const {
    std::string msg = file + ": ";
    msg += layer.empty() ? std::string("map") : "layer '" + layer + "'";
    if (!object.empty()) msg += ": " + object;
    throw LoadError(msg + ": " + what);
  }
};

// A whole number within the content range (see kContentIntMax); a finite number within the
// float range.
int wholeNumber(const Json& v, const Place& place, const std::string& what) {
  int out = 0;
  std::string why;
  if (!contentWholeNumber(v, out, why)) place.fail(what + ": " + why);
  return out;
}
float finiteNumber(const Json& v, const Place& place, const std::string& what) {
  if (!v.is_number()) place.fail(what + ": expected a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    place.fail(what + ": number " + v.dump() + " is out of range");
  return static_cast<float>(d);
}

// Custom properties as Tiled writes them: [{"name", "type", "value"}].
class Properties {
 public:
  // Indexes the properties by name and keeps pointers into `holder`, so both `holder` and `place`
  // must outlive this object. A holder without a "properties" key simply has none.
  Properties(const Json& holder, const Place& place) : place_(place) {
    if (!holder.contains("properties")) return;
    const Json& list = holder["properties"];
    if (!list.is_array()) place.fail("properties: expected a list");
    for (const Json& p : list) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("value"))
        place.fail("properties: each needs a name and a value");
      std::string name = p["name"].get<std::string>();
      // Without this check the later of two equal names would silently replace the earlier.
      if (byName_.count(name)) place.fail("property '" + name + "' is given twice");
      byName_[name] = &p;
    }
  }

  // Tells a property that was written from one that would take its default, so that callers can
  // leave a template's own value alone.
  bool has(const std::string& name) const { return byName_.count(name) > 0; }

  /// Fails on any property not in `known`: a misspelt name would otherwise be lost silently.
  void allowOnly(std::initializer_list<std::string_view> known) const {
    for (auto& [name, p] : byName_) {
      bool ok = false;
      for (auto k : known) ok = ok || name == k;
      if (!ok) place_.fail("unknown property '" + name + "'");
    }
  }
  // For callers whose permitted names are computed at run time and so cannot be given to allowOnly
  // as a literal list.
  const std::map<std::string, const Json*>& all() const { return byName_; }

  // The default stands in only for an absent property; one that is present with the wrong type or
  // out of range fails. The other getters with a default follow the same rule.
  int getInt(const std::string& name, int def) const {
    const Json* v = value(name);
    if (!v) return def;
    return wholeNumber(*v, place_, "property '" + name + "'");
  }
  float getFloat(const std::string& name, float def) const {
    const Json* v = value(name);
    if (!v) return def;
    // Whole numbers are accepted here too, so a speed of 2 need not be written 2.0.
    return finiteNumber(*v, place_, "property '" + name + "'");
  }
  bool getBool(const std::string& name, bool def) const {
    const Json* v = value(name);
    if (!v) return def;
    if (!v->is_boolean()) place_.fail("property '" + name + "': expected true or false");
    return v->get<bool>();
  }
  std::string getString(const std::string& name, const std::string& def) const {
    const Json* v = value(name);
    if (!v) return def;
    if (!v->is_string()) place_.fail("property '" + name + "': expected text");
    return v->get<std::string>();
  }
  /// An object property: the id of the object referred to (0 when it refers to none).
  int getObjectId(const std::string& name) const {
    // An absent property and a reference to nothing both give 0, so callers need only one test for
    // "no object".
    const Json* v = value(name);
    if (!v) return 0;
    if (!v->is_number_integer()) place_.fail("property '" + name + "': expected an object");
    return wholeNumber(*v, place_, "property '" + name + "'");
  }

 private:
  // Null when the property is absent. The lookup of "value" needs no check of its own because the
  // constructor refused entries without that key.
  const Json* value(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &(*it->second)["value"];
  }
  std::map<std::string, const Json*> byName_;
  const Place& place_;
};

// What a layer may hold besides paths, which are accepted on every kind. Paths is also the kind of
// an object layer that names no phase.
enum class LayerKind { Targets, Pigeons, Paths };

// An object layer found by collectLayers, pointing into the map's JSON instead of copying it.
struct LayerInfo {
  std::string name;  // with the names of enclosing group layers, "group/layer"
  const Json* layer;
  LayerKind kind = LayerKind::Paths;
  // Stays -1 on a Paths layer. It is never used as an index there, since writeLayer refuses
  // anything but paths on such a layer.
  int phase = -1;
};

// An entry of the id index. The JSON pointer is valid as long as the map being converted.
struct MapObject {
  const Json* json;
  std::string layer;
  int id;
};

// A missing key counts as 0, so an object without "rotation" is unrotated; a key that is present
// must hold a finite number.
float number(const Json& j, const char* key, const Place& place) {
  if (!j.contains(key)) return 0;
  return finiteNumber(j[key], place, std::string("'") + key + "'");
}

// Gives "object 3" or, when the object has a name, "object 3 'left bat'".
std::string describeObject(const Json& o) {
  std::string text = "object " + std::to_string(o.value("id", 0));
  std::string name =
      o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "";
  if (!name.empty()) text += " '" + name + "'";
  return text;
}

// Tiled versions differ in which key holds an object's class. "class" is tried first, and an empty
// one falls through to "type".
std::string objectClass(const Json& o) {
  for (const char* key : {"class", "type"})
    if (o.contains(key) && o[key].is_string() && !o[key].get<std::string>().empty())
      return o[key].get<std::string>();
  return "";
}

// Decided by the shape alone, so a path needs no class.
bool isPath(const Json& o) {
  return o.contains("polyline") || o.contains("polygon");
}

// "phase 2" / "phase2" and "pigeons 2" / "pigeons2" name the layers of phase 2.
bool parseLayerName(const std::string& name, const std::string& word, int& phase) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (name.rfind(word, 0) != 0) return false;
  std::string rest = name.substr(word.size());
  // Drops a single space; with two, the one left over fails the digit test below.
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  // Three digits at most keep std::stoi within range. "phase 12" still parses, and is then refused
  // by the range check in collectLayers instead of passing for a layer of paths.
  if (rest.empty() || rest.size() > 3) return false;
  for (char c : rest)
    if (c < '0' || c > '9') return false;
  // `phase` is written only on success. collectLayers relies on that when it tries one word after
  // the other on the same variable.
  phase = std::stoi(rest);
  return true;
}

// Walks groups depth first and appends the object layers to `out` in map order, which later fixes
// the order of targets within a phase.
void collectLayers(const Json& layers, const std::string& prefix, const Place& mapPlace,
                   std::vector<LayerInfo>& out) {
  if (!layers.is_array()) mapPlace.fail("'layers': expected a list");
  for (const Json& layer : layers) {
    if (!layer.is_object()) mapPlace.fail("'layers': expected layer objects");
    std::string name = layer.value("name", std::string{});
    // The full name serves the messages. The phase is read from the layer's own name, so "phase 1"
    // inside a group "cave" is still phase 1.
    std::string full = prefix.empty() ? name : prefix + "/" + name;
    std::string type = layer.value("type", std::string{});
    if (type == "group") {
      if (layer.contains("layers")) collectLayers(layer["layers"], full, mapPlace, out);
      continue;
    }
    if (type != "objectgroup") continue;  // tile and image layers are drawing aids only

    Place place{mapPlace.file, full, ""};
    Properties props(layer, place);
    props.allowOnly({"phase", "pigeons"});
    LayerInfo info{full, &layer};
    int phase = -1;
    if (parseLayerName(name, "phase", phase)) {
      info.kind = LayerKind::Targets;
    } else if (parseLayerName(name, "pigeons", phase)) {
      info.kind = LayerKind::Pigeons;
    }
    // The property wins over the name for both number and kind: a layer called "pigeons 1" with
    // phase = 2 and no "pigeons" property holds the counted targets of phase 2.
    if (props.has("phase")) {
      phase = props.getInt("phase", -1);
      info.kind = props.getBool("pigeons", false) ? LayerKind::Pigeons : LayerKind::Targets;
    } else if (props.has("pigeons")) {
      place.fail("property 'pigeons' needs a property 'phase' beside it");
    }
    // Keeps the later indexing of the per-phase arrays in bounds.
    if (info.kind != LayerKind::Paths && (phase < 0 || phase >= kPhaseCount))
      place.fail("phase " + std::to_string(phase) + " does not exist: phases are 0 to 3");
    info.phase = phase;
    out.push_back(info);
  }
}

class SceneWriter {
 public:
  SceneWriter(const Json& map, const std::string& file) : map_(map), file_(file) {}

  Json build() {
    Place mapPlace{file_, "", ""};
    if (!map_.is_object()) mapPlace.fail("a map file holds one JSON object");
    if (map_.contains("type") && map_["type"] != "map") mapPlace.fail("not a Tiled map");
    if (map_.value("infinite", false))
      mapPlace.fail("infinite maps have no centre: use a fixed size");
    if (map_.contains("orientation") && map_["orientation"] != "orthogonal")
      mapPlace.fail("only orthogonal maps are supported");
    if (!map_.contains("layers")) mapPlace.fail("no layers");
    // The centre in pixels, which becomes the world origin: 8 by 16 tiles of 50 pixels give (200,
    // 400). toWorld needs it before any object is written.
    centreX_ = number(map_, "width", mapPlace) * number(map_, "tilewidth", mapPlace) / 2;
    centreY_ = number(map_, "height", mapPlace) * number(map_, "tileheight", mapPlace) / 2;

    // Both steps cover the whole map before any layer is written, so a target's path is found
    // wherever it was drawn.
    collectLayers(map_["layers"], "", mapPlace, layers_);
    indexObjects();

    Properties props(map_, mapPlace);
    std::vector<std::string> phaseKeys;
    for (int i = 0; i < kPhaseCount; ++i) phaseKeys.push_back(phaseKey(i));
    // Checked by hand because the phase keys are built from kPhaseCount. Names are checked before
    // values, so a misspelt knifeCount is reported as unknown and not as missing.
    for (auto& [name, p] : props.all()) {
      (void)p;
      bool ok = name == "knifeCount" || name == "backgroundSet";
      for (auto& k : phaseKeys) ok = ok || name == k;
      if (!ok) mapPlace.fail("unknown property '" + name + "'");
    }
    if (!props.has("knifeCount")) mapPlace.fail("property 'knifeCount' is missing");
    const int knifeCount = props.getInt("knifeCount", 0);
    if (knifeCount < 0) mapPlace.fail("property 'knifeCount': must not be below 0");

    std::array<Json, kPhaseCount> targets, pigeons;
    // Set by target layers only, so a phase with nothing but a pigeons layer is still refused,
    // while an empty target layer is enough.
    std::array<bool, kPhaseCount> hasLayer{};
    // A default Json is null. Without this a phase that has no pigeons would get null children
    // instead of an empty list.
    for (auto& t : targets) t = Json::array();
    for (auto& p : pigeons) p = Json::array();
    for (const LayerInfo& layer : layers_) {
      if (layer.kind == LayerKind::Targets) hasLayer[static_cast<std::size_t>(layer.phase)] = true;
      // Several layers may feed the same phase; their objects are appended in map order.
      writeLayer(layer, targets, pigeons);
    }

    Json objects = Json::array();
    for (int i = 0; i < kPhaseCount; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (!hasLayer[k]) mapPlace.fail("no layer for phase " + std::to_string(i));
      // Optional, unlike knifeCount: a phase that does not say adds no knives.
      const int added = props.getInt(phaseKey(i), 0);
      if (added < 0) mapPlace.fail("property '" + phaseKey(i) + "': must not be below 0");
      std::string id = "phase" + std::to_string(i);
      // Phases start inactive. Targets comes before Pigeons, an order the tests rely on when they
      // take the children by index.
      objects.push_back(
          {{"id", id},
           {"name", "phase " + std::to_string(i)},
           {"active", false},
           {"components", Json::array({{{"type", "Phase"}, {"knifesToAdd", added}}})},
           {"children",
            Json::array(
                {{{"id", id + ".targets"}, {"name", "Targets"}, {"children", targets[k]}},
                 {{"id", id + ".pigeons"}, {"name", "Pigeons"}, {"children", pigeons[k]}}})}});
    }
    // Paths stay outside the phases because one path can be followed by targets of several of
    // them.
    objects.push_back({{"id", "paths"}, {"name", "Paths"}, {"children", paths_}});

    Json fields = {{"knifeCount", knifeCount}};
    // Written only when the map names a set; loadStageMap reads the missing field as a request to
    // choose by stage number.
    if (props.has("backgroundSet")) {
      const int set = props.getInt("backgroundSet", 0);
      if (set < 0) mapPlace.fail("property 'backgroundSet': must not be below 0");
      fields["backgroundSet"] = set;
    }
    // This entry must stay the last patch: loadStageMap reaches it with back() to fill in the
    // background set.
    patch_.push_back({{"id", "GameManager"}, {"component", "GameManager"}, {"fields", fields}});
    return {{"include", stageIncludes()}, {"objects", objects}, {"patch", patch_}};
  }

 private:
  // Used both to accept the map's property names and to read them, so the two cannot drift apart.
  static std::string phaseKey(int i) { return "phase" + std::to_string(i) + ".knifesToAdd"; }

  // Pixel y grows downwards and world y upwards, hence the swapped subtraction. With the centre at
  // (200, 400), pixel (100, 300) becomes (-1, 1).
  Vec2 toWorld(float px, float py) const {
    return {(px - centreX_) / kStageMapPixelsPerUnit, (centreY_ - py) / kStageMapPixelsPerUnit};
  }

  // Goes over all object layers at once, so an id must be unique in the whole map and not just in
  // its layer. Ids that get through are known to fit an int, and later code reads them without
  // checking again.
  void indexObjects() {
    for (const LayerInfo& layer : layers_) {
      Place place{file_, layer.name, ""};
      if (!layer.layer->contains("objects")) continue;
      const Json& list = (*layer.layer)["objects"];
      if (!list.is_array()) place.fail("'objects': expected a list");
      for (const Json& o : list) {
        if (!o.is_object() || !o.contains("id") || !o["id"].is_number_integer())
          place.fail("every object needs a whole-number id");
        int id = wholeNumber(o["id"], place, "id");
        if (objects_.count(id)) place.fail("object id " + std::to_string(id) + " is used twice");
        objects_[id] = {&o, layer.name, id};
      }
    }
  }

  // Sends paths to paths_ and everything else to the array of its phase.
  void writeLayer(const LayerInfo& layer, std::array<Json, kPhaseCount>& targets,
                  std::array<Json, kPhaseCount>& pigeons) {
    if (!layer.layer->contains("objects")) return;
    for (const Json& o : (*layer.layer)["objects"]) {
      Place place{file_, layer.name, describeObject(o)};
      // Tested before the layer's kind, so a path may be drawn on the layer of the targets that
      // follow it.
      if (isPath(o)) {
        writePath(o, place);
        continue;
      }
      if (layer.kind == LayerKind::Paths)
        place.fail("only paths (polylines) belong on a layer that is no phase's");
      const auto k = static_cast<std::size_t>(layer.phase);
      Json entry = target(o, place, layer.kind);
      (layer.kind == LayerKind::Pigeons ? pigeons[k] : targets[k]).push_back(std::move(entry));
    }
  }

  Json target(const Json& o, const Place& place, LayerKind kind) {
    std::string cls = objectClass(o);
    if (cls.empty())
      place.fail("no class: give it the name of its template (" + targetKindNames() + ")");
    const std::optional<TargetKind> target = targetKind(cls);
    if (!target) place.fail("class '" + cls + "' is not a target (" + targetKindNames() + ")");
    const bool pigeon = !target->counted;
    if (pigeon && kind == LayerKind::Targets)
      place.fail("pigeons are never counted: put them on a pigeons layer");
    if (!pigeon && kind == LayerKind::Pigeons) place.fail("a pigeons layer holds pigeons only");
    if (!o.value("point", false)) place.fail("targets are point objects");

    Properties props(o, place);
    if (pigeon)
      props.allowOnly({"path", "speed", "type", "maxDistanceToGoal"});
    else
      props.allowOnly({"path", "speed", "type", "maxDistanceToGoal", "disappearBehavior"});

    const int pathId = props.getObjectId("path");
    if (pathId == 0) place.fail("property 'path' is missing: a target must follow a path");
    auto path = objects_.find(pathId);
    if (path == objects_.end() || !isPath(*path->second.json))
      place.fail("property 'path': object " + std::to_string(pathId) + " is not a path (polyline)");

    const int id = o["id"].get<int>();
    const std::string objectId = "obj" + std::to_string(id);
    std::string name = o.value("name", std::string{});
    if (name.empty()) name = cls + " " + std::to_string(id);
    Vec2 at = toWorld(number(o, "x", place), number(o, "y", place));

    Json components = Json::array();
    if (props.has("disappearBehavior"))
      components.push_back(
          {{"type", "Target"}, {"disappearBehavior", props.getBool("disappearBehavior", false)}});
    Json follower = {{"type", "FollowPath"}, {"myPath", "path" + std::to_string(pathId)}};
    if (props.has("speed")) follower["speed"] = props.getFloat("speed", 1);
    if (props.has("maxDistanceToGoal"))
      follower["maxDistanceToGoal"] = props.getFloat("maxDistanceToGoal", 0.1f);
    components.push_back(follower);
    if (props.has("type")) {
      std::string type = props.getString("type", "");
      if (type != "MoveTowards" && type != "LerpTowards")
        place.fail("property 'type': '" + type + "' is neither MoveTowards nor LerpTowards");
      // "type" names the component inside a component entry, so the movement type goes in a
      // patch, whose fields are bound by name alone.
      patch_.push_back(
          {{"id", objectId}, {"component", "FollowPath"}, {"fields", {{"type", type}}}});
    }
    return {{"id", objectId},
            {"name", name},
            {"template", cls},
            {"position", {at.x, at.y, 0}},
            {"components", components}};
  }

  void writePath(const Json& o, const Place& place) {
    const int id = o["id"].get<int>();
    if (!written_.insert(id).second) return;
    std::string cls = objectClass(o);
    if (!cls.empty() && cls != "MovementPath")
      place.fail("a polyline is a path: its class is empty or MovementPath, not '" + cls + "'");
    const bool polygon = o.contains("polygon");
    const Json& points = polygon ? o["polygon"] : o["polyline"];
    if (!points.is_array() || points.empty()) place.fail("a path needs at least one point");

    Properties props(o, place);
    props.allowOnly({"pathType", "movingTo", "movementDirection"});
    std::string pathType = props.getString("pathType", polygon ? "loop" : "linear");
    if (pathType != "linear" && pathType != "loop")
      place.fail("property 'pathType': '" + pathType + "' is neither linear nor loop");
    const int movingTo = props.getInt("movingTo", 0);
    if (movingTo < 0 || movingTo >= static_cast<int>(points.size()))
      place.fail("property 'movingTo': " + std::to_string(movingTo) +
                 " is not a point of the path");
    const int direction = props.getInt("movementDirection", 1);
    if (direction != 1 && direction != -1)
      place.fail("property 'movementDirection': must be 1 or -1");

    const float ox = number(o, "x", place), oy = number(o, "y", place);
    const float angle = number(o, "rotation", place) * kDegToRad;
    const Vec2 origin = toWorld(ox, oy);
    const std::string pathId = "path" + std::to_string(id);
    Json sequence = Json::array(), children = Json::array();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Json& p = points[i];
      if (!p.is_object()) place.fail("path points are {\"x\", \"y\"} objects");
      float dx = number(p, "x", place), dy = number(p, "y", place);
      // Tiled turns an object clockwise on screen, about its own x, y, with y pointing down.
      float rx = dx * trig::cos(angle) - dy * trig::sin(angle);
      float ry = dx * trig::sin(angle) + dy * trig::cos(angle);
      Vec2 w = toWorld(ox + rx, oy + ry);
      std::string pointId = pathId + "." + std::to_string(i);
      sequence.push_back(pointId);
      children.push_back({{"id", pointId},
                          {"name", "waypoint " + std::to_string(i)},
                          {"position", {w.x - origin.x, w.y - origin.y, 0}}});
    }
    std::string name = o.value("name", std::string{});
    if (name.empty()) name = "path " + std::to_string(id);
    paths_.push_back({{"id", pathId},
                      {"name", name},
                      {"position", {origin.x, origin.y, 0}},
                      {"components", Json::array({{{"type", "MovementPath"},
                                                   {"pathType", pathType},
                                                   {"movementDirection", direction},
                                                   {"movingTo", movingTo},
                                                   {"pathSequence", sequence}}})},
                      {"children", children}});
  }

  // Both references belong to the caller and must last until build returns; layers_ and objects_
  // point into this map.
  const Json& map_;
  const std::string& file_;
  float centreX_ = 0, centreY_ = 0;
  std::vector<LayerInfo> layers_;
  std::map<int, MapObject> objects_;
  std::set<int> written_;
  // Started as arrays so that a map without any path still yields an empty list and not null.
  Json paths_ = Json::array();
  Json patch_ = Json::array();
};

}  // namespace

Json stageMapToScene(const Json& map, const std::string& file) {
  // Some fields are read without a type check of their own, for instance a layer name that is a
  // number. The library's exception for those becomes a LoadError here, with the file but no layer
  // or object. Faults raised by Place pass through unchanged.
  try {
    return SceneWriter(map, file).build();
  } catch (const Json::exception& e) {  // a value of the wrong type deep inside the map
    throw LoadError(file + ": unexpected value: " + e.what());
  }
}

int backgroundSetCount() {
  const auto path = assetDir() / "scenes" / "StageFurniture.json";
  if (!std::filesystem::exists(path)) return 0;
  std::size_t count = 0;
  std::function<void(const Json&)> look = [&](const Json& o) {
    // A list the furniture does not give holds every set the game paints.
    auto listed = [](const Json& c, const char* list) {
      return c.contains(list) ? c[list].size() : art::backgroundSets().size();
    };
    for (const Json& c : o.value("components", Json::array()))
      if (c.value("type", "") == "BackgroundManager")
        count = std::min(listed(c, "back"), listed(c, "mount"));
    for (const Json& child : o.value("children", Json::array())) look(child);
  };
  for (const Json& o : SceneBuilder::readJsonFile(path).value("objects", Json::array())) look(o);
  return static_cast<int>(count);
}

int stageNumberOf(const std::string& sceneName) {
  // "Stage" is five characters, so these lengths leave one to six digits, which std::stoi can
  // hold. "Stage" alone, "Stage2b" and "Extra" all give 1.
  if (sceneName.size() < 6 || sceneName.size() > 11 || sceneName.rfind("Stage", 0) != 0 ||
      sceneName.find_first_not_of("0123456789", 5) != std::string::npos)
    return 1;
  return std::stoi(sceneName.substr(5));
}

std::optional<Json> loadStageMap(const std::string& sceneName, std::string& file) {
  if (!isSafeAssetName(sceneName)) return std::nullopt;
  auto path = assetDir() / "stages" / (sceneName + ".tmj");
  Json map;
  if (std::filesystem::exists(path)) {
    file = path.string();
    map = SceneBuilder::readJsonFile(path);
  } else if (auto generated = generatedStageMap(sceneName)) {
    file = stageRecipeFile().string() + " (as laid out for " + sceneName + ")";
    map = std::move(*generated);
  } else {
    return std::nullopt;
  }
  Json scene = stageMapToScene(map, file);
  // The background set: the one the map names, else one per five stages.
  Json& fields = scene["patch"].back()["fields"];
  const int set = fields.contains("backgroundSet") ? fields["backgroundSet"].get<int>()
                                                   : (stageNumberOf(sceneName) - 1) / 5;
  const int sets = backgroundSetCount();
  if (set < 0 || set >= sets)
    throw LoadError(file + ": no background set " + std::to_string(set) +
                    " for this stage: StageFurniture's BackgroundManager has " +
                    std::to_string(sets) +
                    " (add one there, or name one with the map property 'backgroundSet')");
  fields["backgroundSet"] = set;
  return scene;
}

namespace {
bool authoredStageExists(const std::string& sceneName) {
  if (!isSafeAssetName(sceneName)) return false;
  return std::filesystem::exists(assetDir() / "stages" / (sceneName + ".tmj")) ||
         std::filesystem::exists(assetDir() / "scenes" / (sceneName + ".json"));
}
}  // namespace

bool stageExists(const std::string& sceneName) {
  return authoredStageExists(sceneName) || isGeneratedStage(sceneName) || isDailyStage(sceneName);
}

int lastStageNumber() {
  int n = 0;
  while (authoredStageExists("Stage" + std::to_string(n + 1))) ++n;
  return n;
}

void registerStageMapSource() {
  // Shared by all callers in the process; without it each call would add the same source again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  SceneBuilder::addSceneSource(
      [](const std::string& name, std::string& file) { return loadStageMap(name, file); });
}

}  // namespace sky
