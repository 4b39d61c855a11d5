/*
 * Builds objects from JSON in two passes. The first walks the document, creates objects and
 * components, records ids and queues a pending bind for each component entry and patch. The
 * second, bindAll, writes the queued values into the components once the ids are known. A Scope
 * carries ids and queue through both passes; the queue points into the JSON, which must therefore
 * outlive bindAll. Templates take the same path with a Scope of their own, after their prototype
 * chain has been merged into one entry.
 */
#include "platform/data/scene_builder.h"

#include <fstream>
#include <sstream>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/data/registry.h"

namespace sky {
namespace {

// A static local, so the list exists as soon as the first addSceneSource call needs it, even one
// made while other globals are still being constructed.
std::vector<SceneBuilder::SceneSource>& sceneSources() {
  static std::vector<SceneBuilder::SceneSource> s;
  return s;
}

// The default only matters for z, when two numbers are given: [7, 8] with a default of (1, 2, 5)
// gives (7, 8, 5).
Vec3 readVec3(const Json& j, BindContext& ctx, Vec3 def) {
  Vec3 v = def;
  if (!j.is_array() || j.size() < 2 || j.size() > 3) ctx.fail("expected [x, y] or [x, y, z]");
  v.x = readNumber(j[0], ctx);
  v.y = readNumber(j[1], ctx);
  if (j.size() == 3) v.z = readNumber(j[2], ctx);
  return v;
}

// A value of the wrong JSON type deep inside a library call becomes a load error naming the
// file and the place, never an exception of another kind.
template <class F>
auto guarded(const BindContext& ctx, F&& f) -> decltype(f()) {
  // Only errors of the JSON library are translated. A LoadError thrown deeper down passes through
  // unchanged, so the message of the innermost place is kept.
  try {
    return f();
  } catch (const Json::exception& e) {
    ctx.fail(std::string("unexpected value: ") + e.what());
  }
}

// Merges `over` into `base`: plain keys replace, components merge by type, children merge by
// name (a child without a match is added at the end).
void mergeEntry(Json& base, const Json& over) {
  for (auto it = over.begin(); it != over.end(); ++it) {
    // The base has already been resolved through its own chain, so the key that led to it is not
    // copied in.
    if (it.key() == "prototype") continue;
    if (it.key() == "children" && base.contains("children") && base["children"].is_array() &&
        it.value().is_array()) {
      Json& kids = base["children"];
      // The first child of the same name takes the merge, and an unnamed child is appended. Base
      // children Arm and Leg with overrides Arm and Hat give the merged Arm, then Leg, then Hat.
      for (const Json& oc : it.value()) {
        Json* match = nullptr;
        if (oc.is_object() && oc.contains("name"))
          for (Json& bc : kids)
            if (bc.is_object() && bc.value("name", Json()) == oc["name"]) {
              match = &bc;
              break;
            }
        if (match)
          mergeEntry(*match, oc);
        else
          kids.push_back(oc);
      }
      continue;
    }
    if (it.key() == "components" && base.contains("components")) {
      Json& comps = base["components"];
      for (const Json& oc : it.value()) {
        bool merged = false;
        for (Json& bc : comps)
          if (bc.value("type", "") == oc.value("type", "")) {
            // Field values are replaced whole, not merged deeper: a list given here takes the
            // place of the base's list. Fields left out keep the base's value.
            for (auto f = oc.begin(); f != oc.end(); ++f) bc[f.key()] = f.value();
            merged = true;
            break;
          }
        if (!merged) comps.push_back(oc);
      }
      continue;
    }
    base[it.key()] = it.value();
  }
}

}  // namespace

// Joins file, place and problem, as in "a.json: object 'Door': unknown key 'colour'". It throws,
// so the code after a failed check never sees the rejected value.
void BindContext::fail(const std::string& what) const {
  throw LoadError(file + ": " + where + ": " + what);
}

// Sources are asked in the order they were added, and the first to return a document wins, even
// over a scene file of the same name.
void SceneBuilder::addSceneSource(SceneSource source) {
  sceneSources().push_back(std::move(source));
}

Json SceneBuilder::readJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(path.string() + ": cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    // An empty file arrives here as empty text, which the parser rejects, so it too becomes a
    // LoadError.
    return Json::parse(ss.str());
  } catch (const Json::exception& e) {  // also numbers beyond a double (1e999)
    throw LoadError(path.string() + ": not valid JSON: " + e.what());
  }
}

SceneBuilder::Built SceneBuilder::buildScene(const std::string& name) {
  // Checked first, because the name goes to the sources and into a path below.
  if (!isSafeAssetName(name)) throw LoadError("scene name '" + name + "' is not a valid name");
  for (auto& source : sceneSources()) {
    std::string file;
    if (auto doc = source(name, file)) return buildFromJson(file, *doc);
  }
  auto path = assetDir() / "scenes" / (name + ".json");
  if (!std::filesystem::exists(path)) throw LoadError(path.string() + ": no such scene");
  return buildFromJson(path.string(), readJsonFile(path));
}

SceneBuilder::Built SceneBuilder::buildFromText(const std::string& name, const std::string& text) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::exception& e) {
    throw LoadError(name + ": not valid JSON: " + e.what());
  }
  return buildFromJson(name, doc);
}

// The scope holds plain pointers to objects that the result owns and to JSON inside the document.
// Both stay alive until bindAll has used them, and the scope ends with this call.
SceneBuilder::Built SceneBuilder::buildFromJson(const std::string& file, const Json& doc) {
  Scope scope;
  scope.file = file;
  Built out;
  std::vector<std::string> stack;
  collectDocument(doc, file, scope, out, stack);
  bindAll(scope);
  return out;
}

void SceneBuilder::collectDocument(const Json& doc, const std::string& file, Scope& scope,
                                   Built& out, std::vector<std::string>& stack) {
  // This wrapper puts a guard around collectDocumentParts, so a wrong type met there, such as a
  // number for a patch id, is reported as an error of this file.
  const BindContext ctx{file, "scene", {}, {}};
  guarded(ctx, [&] { collectDocumentParts(doc, file, scope, out, stack); });
}

void SceneBuilder::collectDocumentParts(const Json& doc, const std::string& file, Scope& scope,
                                        Built& out, std::vector<std::string>& stack) {
  BindContext ctx{file, "scene", {}, {}};
  if (!doc.is_object()) ctx.fail("a scene file holds one JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "include" && it.key() != "objects" && it.key() != "patch" &&
        it.key() != "comment")
      ctx.fail("unknown key '" + it.key() + "'");
  if (doc.contains("include")) {
    if (!doc["include"].is_array()) ctx.fail("include: expected a list of scene names");
    for (const Json& inc : doc["include"]) {
      if (!inc.is_string()) ctx.fail("include: expected scene names");
      std::string name = inc.get<std::string>();
      if (!isSafeAssetName(name)) ctx.fail("include: '" + name + "' is not a valid name");
      // The stack holds only the chain of includes now open, so one scene may be reached by two
      // routes. It is then built twice, and an explicit id in it fails as used twice. The top
      // scene is not on the stack: if A includes A, A is read once more and fails at its own
      // include.
      if (std::find(stack.begin(), stack.end(), name) != stack.end())
        ctx.fail("include: '" + name + "' includes itself");
      auto path = assetDir() / "scenes" / (name + ".json");
      stack.push_back(name);
      // A deque does not move its elements on push_back, so the reference passed on below stays
      // valid while nested includes add their own documents.
      scope.keep.push_back(readJsonFile(path));
      collectDocument(scope.keep.back(), path.string(), scope, out, stack);
      stack.pop_back();
    }
  }
  if (doc.contains("objects")) {
    if (!doc["objects"].is_array()) ctx.fail("objects: expected an array");
    // buildEntry takes the file for its messages from the scope, so it names this file while its
    // objects are built and is then put back for the including file.
    std::string saved = scope.file;
    scope.file = file;
    for (const Json& entry : doc["objects"]) {
      std::vector<std::shared_ptr<GameObject>> all;
      auto root = buildEntry(entry, scope, "", all);
      out.emplace_back(root, std::move(all));
    }
    scope.file = saved;
  }
  if (doc.contains("patch")) {
    if (!doc["patch"].is_array()) ctx.fail("patch: expected a list");
    for (const Json& p : doc["patch"]) {
      BindContext pc{file, "patch", {}, {}};
      if (!p.is_object()) pc.fail("expected an object");
      std::string id = p.value("id", "");
      std::string type = p.value("component", "");
      auto it = scope.ids.find(id);
      if (it == scope.ids.end()) pc.fail("no object with id '" + id + "'");
      const TypeInfo* info = Registry::instance().find(type);
      if (!info) pc.fail("unknown component '" + type + "'");
      Component* target = nullptr;
      // The loop does not stop at a match, so if the object has two components of this type, the
      // patch goes to the last.
      for (auto& c : it->second->components())
        if (Registry::instance().find(*c) == info) target = c.get();
      if (!target) pc.fail("object '" + id + "' has no component '" + type + "'");
      if (!p.contains("fields") || !p["fields"].is_object()) pc.fail("expected \"fields\"");
      // Queued after the binds of the includes and of this file's objects, so the patch is written
      // later and its values win.
      scope.binds.push_back(
          {target, &p["fields"], "object '" + id + "': component '" + type + "'", false});
    }
  }
}

Json SceneBuilder::resolvePrototype(const Json& entry, const std::string& file, int depth) {
  if (!entry.contains("prototype")) return entry;
  BindContext ctx{file, "prototype", {}, {}};
  // Also ends a circular chain. The template itself is depth 0, so nine links pass, and an entry
  // at depth 9 that names yet another base fails.
  if (depth > 8) ctx.fail("prototype chain too deep");
  if (!entry["prototype"].is_string()) ctx.fail("expected a template name");
  std::string base = entry["prototype"].get<std::string>();
  if (!isSafeAssetName(base)) ctx.fail("'" + base + "' is not a valid name");
  auto path = assetDir() / "templates" / (base + ".json");
  // The base is resolved before this entry is laid over it, so the nearest file wins: if C builds
  // on B and B on A, B is merged into A first and C goes on top.
  Json merged = resolvePrototype(readJsonFile(path), path.string(), depth + 1);
  ctx.where = "prototype '" + base + "'";
  guarded(ctx, [&] { mergeEntry(merged, entry); });
  merged.erase("prototype");
  return merged;
}

std::shared_ptr<GameObject> SceneBuilder::buildEntry(
    const Json& entry, Scope& scope, const std::string& parentPath,
    std::vector<std::shared_ptr<GameObject>>& all) {
  const BindContext ctx{
      scope.file, parentPath.empty() ? "object" : "object under '" + parentPath + "'", {}, {}};
  return guarded(ctx, [&] { return buildEntryParts(entry, scope, parentPath, all); });
}

std::shared_ptr<GameObject> SceneBuilder::buildEntryParts(
    const Json& entry, Scope& scope, const std::string& parentPath,
    std::vector<std::shared_ptr<GameObject>>& all) {
  BindContext ctx{scope.file, parentPath.empty() ? "object" : parentPath, {}, {}};
  if (!entry.is_object()) ctx.fail("expected an object entry");
  // The prototype key is not listed: resolvePrototype has removed it from a template's top entry,
  // and in a scene entry it stops the load like any unknown key.
  static const char* kKeys[] = {"id",         "name",     "tag",    "active",
                                "position",   "rotation", "scale",  "template",
                                "components", "children", "comment"};
  std::string name = "GameObject";
  if (entry.contains("name") && entry["name"].is_string())
    name = entry["name"].get<std::string>();
  else if (entry.contains("template") && entry["template"].is_string())
    name = entry["template"].get<std::string>();
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  ctx.where = "object '" + path + "'";
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (std::find_if(std::begin(kKeys), std::end(kKeys),
                     [&](const char* k) { return it.key() == k; }) == std::end(kKeys))
      ctx.fail("unknown key '" + it.key() + "'");

  std::shared_ptr<GameObject> obj;
  if (entry.contains("template")) {
    if (!entry["template"].is_string()) ctx.fail("template: expected a name");
    std::string tname = entry["template"].get<std::string>();
    TemplateRef t;
    try {
      // Caught and thrown again so that the message starts with this entry and not only with the
      // template's own file.
      t = engine_.loadTemplate(tname);
    } catch (const LoadError& e) {
      ctx.fail(std::string("template '") + tname + "': " + e.what());
    }
    // A list of its own, so that the remapping pass in cloneTree goes over this copy only and not
    // over objects built before it.
    std::vector<std::shared_ptr<GameObject>> cloned;
    obj = cloneTree(*t->prototype, cloned);
    for (auto& c : cloned) all.push_back(c);
    // Without a name in the entry the copy keeps the prototype's name, while the path in messages
    // uses the template's.
    if (entry.contains("name")) obj->name = name;
  } else {
    obj = std::make_shared<GameObject>(name);
    all.push_back(obj);
  }
  if (entry.contains("tag")) {
    if (!entry["tag"].is_string()) ctx.fail("tag: expected text");
    obj->tag = entry["tag"].get<std::string>();
  }
  if (entry.contains("active")) {
    if (!entry["active"].is_boolean()) ctx.fail("active: expected true or false");
    obj->activeSelf_ = entry["active"].get<bool>();
  }
  // Two numbers keep the current z, which may come from the template, whereas a scale of two
  // numbers sets z back to 1.
  if (entry.contains("position"))
    obj->localPosition_ = readVec3(entry["position"], ctx, obj->localPosition_);
  if (entry.contains("scale")) obj->localScale_ = readVec3(entry["scale"], ctx, {1, 1, 1});
  if (entry.contains("rotation")) {
    if (!entry["rotation"].is_number()) ctx.fail("rotation: expected degrees");
    obj->localRotation_ = readNumber(entry["rotation"], ctx);
  }
  if (entry.contains("id") && !entry["id"].is_string()) ctx.fail("id: expected text");
  // An entry without an id is known by its name, but an unnamed copy of a template gets no id at
  // all. Children that come with the template are not recorded either.
  std::string id =
      entry.value("id", entry.contains("template") && !entry.contains("name") ? "" : name);
  if (!id.empty()) {
    // Only an explicit id may clash. Two objects named Coin without ids are fine, and Coin then
    // means the first; a later entry with the explicit id Coin fails.
    if (scope.ids.count(id) && entry.contains("id")) ctx.fail("id '" + id + "' is used twice");
    if (!scope.ids.count(id)) scope.ids[id] = obj.get();
  }

  if (entry.contains("components")) {
    if (!entry["components"].is_array()) ctx.fail("components: expected an array");
    for (const Json& cj : entry["components"]) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        ctx.fail("components: each needs a \"type\"");
      std::string type = cj["type"].get<std::string>();
      const TypeInfo* info = Registry::instance().find(type);
      if (!info) ctx.fail("unknown component or behaviour '" + type + "'");
      Component* target = nullptr;
      // With a template, an entry adjusts the copied component of its type if there is one.
      // Without a template, each entry adds a component, so a type may be listed twice.
      if (entry.contains("template"))
        for (auto& c : obj->components())
          if (Registry::instance().find(*c) == info) target = c.get();
      if (!target) target = &obj->addComponent(info->create());
      // Values wait for bindAll because a field may name an object that comes later in the file.
      scope.binds.push_back({target, &cj, ctx.where + ": component '" + type + "'", true});
    }
  }
  if (entry.contains("children")) {
    if (!entry["children"].is_array()) ctx.fail("children: expected an array");
    for (const Json& ce : entry["children"]) {
      auto child = buildEntry(ce, scope, path, all);
      child->setParentKeepLocal(obj.get());
    }
  }
  return obj;
}

// Applies the queue in order, so a later bind overwrites an earlier one for the same field. Fields
// that are not mentioned keep what the constructor or the copied template gave them.
void SceneBuilder::bindAll(Scope& scope) {
  for (auto& pb : scope.binds) {
    Component* comp = pb.component;
    BindContext ctx{scope.file, pb.where, {}, {}};
    // Returns null for an unknown id and leaves the error to bindObjectId, whose message names the
    // field being bound.
    ctx.resolveObject = [&scope, comp](const std::string& id) -> GameObject* {
      if (id == ".") return &comp->gameObject();
      auto it = scope.ids.find(id);
      return it == scope.ids.end() ? nullptr : it->second;
    };
    ctx.loadTemplate = [this](const std::string& n) { return engine_.loadTemplate(n); };
    const TypeInfo* info = Registry::instance().find(*comp);
    for (auto it = pb.fields->begin(); it != pb.fields->end(); ++it) {
      if (pb.componentEntry && it.key() == "type") continue;
      ctx.where = pb.where + ": field '" + it.key() + "'";
      // Set through the component itself, so it works for types that do not declare it in their
      // schema.
      if (it.key() == "enabled") {
        if (!it.value().is_boolean()) ctx.fail("expected true or false");
        comp->setEnabled(it.value().get<bool>());
        continue;
      }
      const FieldInfo* f = info->findField(it.key());
      if (!f) ctx.fail("unknown field");
      guarded(ctx, [&] { f->bind(*comp, it.value(), ctx); });
    }
  }
}

std::shared_ptr<const Template> SceneBuilder::buildTemplate(const std::string& name) {
  if (!isSafeAssetName(name)) throw LoadError("template name '" + name + "' is not a valid name");
  auto path = assetDir() / "templates" / (name + ".json");
  if (!std::filesystem::exists(path)) throw LoadError(path.string() + ": no such template");
  Scope scope;
  scope.file = path.string();
  const BindContext ctx{scope.file, "template", {}, {}};
  // The merged entry is a new value, so the scope must hold it: the binds queued by buildEntry
  // point into it until bindAll has run.
  scope.keep.push_back(
      guarded(ctx, [&] { return resolvePrototype(readJsonFile(path), path.string(), 0); }));
  std::vector<std::shared_ptr<GameObject>> all;
  auto root = buildEntry(scope.keep.back(), scope, "", all);
  bindAll(scope);
  auto t = std::make_shared<Template>();
  t->name = name;
  t->prototype = root;
  // The prototype tree is owned through the root: keep the others alive beside it.
  auto holder = std::make_shared<std::vector<std::shared_ptr<GameObject>>>(std::move(all));
  // Points at the root but shares ownership of the holder, so the whole tree lives as long as
  // someone holds the prototype.
  t->prototype = std::shared_ptr<GameObject>(holder, root.get());
  return t;
}

std::shared_ptr<GameObject> SceneBuilder::cloneTree(const GameObject& proto,
                                                    std::vector<std::shared_ptr<GameObject>>& all) {
  CloneMap map;
  std::function<std::shared_ptr<GameObject>(const GameObject&)> copy =
      [&](const GameObject& src) -> std::shared_ptr<GameObject> {
    auto dst = std::make_shared<GameObject>(src.name);
    all.push_back(dst);
    map[&src] = dst.get();
    dst->tag = src.tag;
    dst->activeSelf_ = src.activeSelf_;
    dst->localPosition_ = src.localPosition_;
    dst->localRotation_ = src.localRotation_;
    dst->localScale_ = src.localScale_;
    for (auto& c : src.components()) {
      const TypeInfo* info = Registry::instance().find(*c);
      auto cc = info->clone(*c);
      cc->attachTo(dst.get());
      // Pushed in the order of the source, because remapComponent finds a component's copy by its
      // index.
      dst->components_.push_back(std::move(cc));
    }
    for (auto* ch : src.children()) {
      auto cd = copy(*ch);
      cd->setParentKeepLocal(dst.get());
    }
    return dst;
  };
  auto root = copy(proto);
  // Runs only after the whole tree is copied, since a component of the root may refer to a child
  // copied after it. Until then copied references still point into the prototype. Those to objects
  // outside the tree have no entry in the map and stay as they are.
  for (auto& o : all) {
    if (map.count(o.get())) continue;
    for (auto& c : o->components()) {
      const TypeInfo* info = Registry::instance().find(*c);
      for (auto& f : info->fields) f.remap(*c, map);
    }
  }
  return root;
}

}  // namespace sky
