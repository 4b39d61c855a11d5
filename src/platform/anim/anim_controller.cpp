/*
 * Turns the JSON text of an animation controller into checked data and reads values out of its
 * tracks at a given time. loadAnimController reads the file and hands the text to
 * parseAnimController, whose Parser walks the document and throws LoadError at the first fault,
 * naming the file and the field's path. States are parsed before the names that refer to them,
 * since those names are looked up with find. sampleTrack and stepKey work on the finished tracks
 * and rely on what the parser enforces: at least one key per track, in time order.
 */
#include "platform/anim/anim_controller.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>

namespace sky {
namespace {

struct PropertyInfo {
  const char* name;
  AnimProperty property;
  int minValues, maxValues;
};
// Scale alone accepts two counts: one value for both axes, or x and y.
constexpr PropertyInfo kProperties[] = {
    {"position", AnimProperty::Position, 2, 2}, {"scale", AnimProperty::Scale, 1, 2},
    {"rotation", AnimProperty::Rotation, 1, 1}, {"color", AnimProperty::Color, 4, 4},
    {"alpha", AnimProperty::Alpha, 1, 1},       {"offset", AnimProperty::Offset, 2, 2},
    {"active", AnimProperty::Active, 1, 1},     {"sprite", AnimProperty::Sprite, 1, 1},
};

class Parser {
 public:
  explicit Parser(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void fail(const std::string& where, const std::string& what) const {
    throw LoadError(file_ + ": " + where + ": " + what);
  }

  // Rejects keys outside the allowed list, so that a misspelt optional key is an error instead of
  // silently leaving the default in place. At the top level where is empty and the key is reported
  // without a leading dot.
  void onlyKeys(const Json& j, const std::string& where,
                std::initializer_list<const char*> allowed) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "comment") continue;  // notes for whoever edits the file
      bool ok =
          std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
      if (!ok) fail(where.empty() ? it.key() : where + "." + it.key(), "unknown key");
    }
  }

  // A finite number within the float range.
  float number(const Json& j, const std::string& where, const char* expected) const {
    if (!j.is_number()) fail(where, expected);
    const double v = j.get<double>();
    // Checked as a double before narrowing: 1e39 is finite here but lies beyond the largest float,
    // about 3.4e38.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
      fail(where, "number " + j.dump() + " is out of range");
    return static_cast<float>(v);
  }

  // An absent key gives an empty string, so callers can't tell it from a key set to "" and treat
  // both as not given.
  std::string text(const Json& j, const char* key, const std::string& where) const {
    if (!j.contains(key)) return {};
    if (!j[key].is_string()) fail(where + "." + key, "expected text");
    return j[key].get<std::string>();
  }

  AnimController parse(const Json& doc) const {
    if (!doc.is_object()) fail("(file)", "a controller file holds one JSON object");
    onlyKeys(doc, "", {"default", "states", "transitions"});
    AnimController c;
    c.name = file_;
    if (!doc.contains("states") || !doc["states"].is_object() || doc["states"].empty())
      fail("states", "expected an object of named states");
    for (auto it = doc["states"].begin(); it != doc["states"].end(); ++it)
      c.states.push_back(parseState(it.key(), it.value()));

    if (!doc.contains("default") || !doc["default"].is_string())
      fail("default", "expected the name of the first state");
    c.defaultState = doc["default"].get<std::string>();
    if (!c.find(c.defaultState)) fail("default", "no state named '" + c.defaultState + "'");

    // A separate pass, because next may name a state that is parsed later than the one holding it.
    for (const AnimState& s : c.states)
      if (!s.next.empty() && !c.find(s.next))
        fail("states." + s.name + ".next", "no state named '" + s.next + "'");

    if (doc.contains("transitions")) {
      const Json& ts = doc["transitions"];
      if (!ts.is_array()) fail("transitions", "expected an array");
      for (std::size_t i = 0; i < ts.size(); ++i)
        c.transitions.push_back(
            parseTransition(c, ts[i], "transitions[" + std::to_string(i) + "]"));
    }
    return c;
  }

 private:
  AnimState parseState(const std::string& name, const Json& j) const {
    std::string where = "states." + name;
    if (!j.is_object()) fail(where, "expected an object");
    onlyKeys(j, where, {"length", "loop", "next", "tracks"});
    AnimState s;
    s.name = name;
    if (j.contains("loop")) {
      if (!j["loop"].is_boolean()) fail(where + ".loop", "expected true or false");
      s.loop = j["loop"].get<bool>();
    }
    s.next = text(j, "next", where);
    if (s.loop && !s.next.empty()) fail(where + ".next", "a looping state never ends");
    if (j.contains("tracks")) {
      const Json& ts = j["tracks"];
      if (!ts.is_array()) fail(where + ".tracks", "expected an array");
      for (std::size_t i = 0; i < ts.size(); ++i)
        s.tracks.push_back(parseTrack(ts[i], where + ".tracks[" + std::to_string(i) + "]"));
    }
    float lastKey = 0;
    // Keys are in time order, so each track's last key is its latest; tracks ending at 0.2 and 0.3
    // s give 0.3. back() relies on parseTrack refusing an empty keys array.
    for (const AnimTrack& t : s.tracks) lastKey = std::max(lastKey, t.keys.back().time);
    s.length = lastKey;
    if (j.contains("length")) {
      s.length = number(j["length"], where + ".length", "expected a number of seconds, 0 or more");
      if (s.length < 0) fail(where + ".length", "expected a number of seconds, 0 or more");
    }
    return s;
  }

  AnimTrack parseTrack(const Json& j, const std::string& where) const {
    if (!j.is_object()) fail(where, "expected an object");
    onlyKeys(j, where, {"path", "property", "keys"});
    AnimTrack t;
    t.path = text(j, "path", where);
    if (!j.contains("property") || !j["property"].is_string())
      fail(where + ".property", "expected a property name");
    std::string prop = j["property"].get<std::string>();
    const PropertyInfo* info = nullptr;
    for (const auto& p : kProperties)
      if (prop == p.name) info = &p;
    if (!info) fail(where + ".property", "unknown property '" + prop + "'");
    t.property = info->property;

    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
      fail(where + ".keys", "expected an array of [time, value...] keys");
    const Json& keys = j["keys"];
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::string kw = where + ".keys[" + std::to_string(i) + "]";
      const Json& k = keys[i];
      if (!k.is_array() || k.size() < 2 || !k[0].is_number()) fail(kw, "expected [time, value...]");
      // The first element is the time: [0, 1, 1, 1, 0] holds 4 values.
      int n = static_cast<int>(k.size()) - 1;
      if (n < info->minValues || n > info->maxValues)
        fail(kw, "expected " + std::to_string(info->minValues) +
                     (info->maxValues != info->minValues ? " or " + std::to_string(info->maxValues)
                                                         : std::string()) +
                     " value(s) for " + prop);
      // 0 means no key has been read yet. The first key sets the count for the whole track, so a
      // scale track can't mix one-value and two-value keys.
      if (t.components == 0) t.components = n;
      if (n != t.components) fail(kw, "every key of a track has the same number of values");
      AnimKey key;
      key.time = number(k[0], kw, "expected [time, value...]");
      if (key.time < 0) fail(kw, "key time below 0");
      // Equal times are allowed and make a jump: between the first and last key, sampleTrack uses
      // the later of the two from that time on.
      if (!t.keys.empty() && key.time < t.keys.back().time) fail(kw, "keys out of time order");
      for (int v = 0; v < n; ++v) {
        const Json& e = k[v + 1];
        if (t.property == AnimProperty::Sprite) {
          if (!e.is_string()) fail(kw, "expected a sprite name");
          key.sprite = e.get<std::string>();
          if (!spriteExists(key.sprite)) fail(kw, "no sprite named '" + key.sprite + "'");
        } else if (t.property == AnimProperty::Active) {
          if (!e.is_boolean()) fail(kw, "expected true or false");
          // Stored as a number so that step tracks share AnimKey with the numeric ones; applyTrack
          // reads it back as v[0] > 0.5.
          key.v[0] = e.get<bool>() ? 1.0f : 0.0f;
        } else {
          key.v[static_cast<std::size_t>(v)] = number(e, kw, "expected numbers");
        }
      }
      t.keys.push_back(std::move(key));
    }
    return t;
  }

  AnimTransition parseTransition(const AnimController& c, const Json& j,
                                 const std::string& where) const {
    if (!j.is_object()) fail(where, "expected an object");
    onlyKeys(j, where, {"trigger", "bool", "value", "from", "to"});
    AnimTransition t;
    t.trigger = text(j, "trigger", where);
    t.flag = text(j, "bool", where);
    // Equal emptiness means both are missing or both are given; exactly one has to be set.
    if (t.trigger.empty() == t.flag.empty())
      fail(where, "give either \"trigger\" or \"bool\" (with \"value\")");
    if (j.contains("value")) {
      if (t.flag.empty()) fail(where + ".value", "only bool transitions have a value");
      if (!j["value"].is_boolean()) fail(where + ".value", "expected true or false");
      t.value = j["value"].get<bool>();
    }
    t.from = text(j, "from", where);
    if (!t.from.empty() && !c.find(t.from))
      fail(where + ".from", "no state named '" + t.from + "'");
    t.to = text(j, "to", where);
    if (t.to.empty()) fail(where + ".to", "expected the name of a state");
    if (!c.find(t.to)) fail(where + ".to", "no state named '" + t.to + "'");
    return t;
  }

  std::string file_;
};

}  // namespace

// Returns a pointer into states, which stays valid only while that vector is left unchanged, or
// null when no state has the name.
const AnimState* AnimController::find(const std::string& state) const {
  for (const AnimState& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

AnimController parseAnimController(const std::string& file, const std::string& jsonText) {
  Json doc;
  try {
    doc = Json::parse(jsonText);
  } catch (const Json::exception& e) {  // also numbers beyond a double (1e999)
    throw LoadError(file + ": not valid JSON: " + e.what());
  }
  // Catches only the JSON library's own exceptions; the LoadErrors thrown by fail pass through
  // with their field path.
  try {
    return Parser(file).parse(doc);
  } catch (const Json::exception& e) {
    throw LoadError(file + ": unexpected value: " + e.what());
  }
}

std::filesystem::path animControllerPath(const std::string& name) {
  return assetDir() / "anim" / (name + ".json");
}

AnimController loadAnimController(const std::string& name) {
  if (!isSafeAssetName(name)) throw LoadError("controller name '" + name + "' is not a valid name");
  std::filesystem::path path = animControllerPath(name);
  std::ifstream in(path);
  if (!in) throw LoadError(path.string() + ": cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  AnimController c = parseAnimController(path.string(), ss.str());
  // Replaces the path that parse stored as the name. AnimationSystem compares this name with the
  // animator's controller and drops the data on a mismatch, so a path here would restart the
  // animator in its default state each frame.
  c.name = name;
  return c;
}

// Interpolates all four slots; those a track doesn't use are 0 in both keys and stay 0. With keys
// 0.2 s = 1.1 and 0.3 s = 1, t = 0.25 gives u = 0.5 and a value of 1.05.
std::array<float, 4> sampleTrack(const AnimTrack& track, float t) {
  const auto& keys = track.keys;
  if (t <= keys.front().time) return keys.front().v;
  if (t >= keys.back().time) return keys.back().v;
  // t now lies strictly between the first and last key times, so hi, the first key later than t,
  // exists and has a key before it.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float time, const AnimKey& k) { return time < k.time; });
  auto lo = hi - 1;
  float span = hi->time - lo->time;
  float u = span > 0 ? (t - lo->time) / span : 1.0f;
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = lo->v[i] + (hi->v[i] - lo->v[i]) * u;
  return out;
}

// Returns a reference into track.keys, so the track must outlive it. With keys at 0 and 0.75 s, t
// = 0.5 gives the first and t = 0.75 the second, as upper_bound passes over a key equal to t.
const AnimKey& stepKey(const AnimTrack& track, float t) {
  const auto& keys = track.keys;
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float time, const AnimKey& k) { return time < k.time; });
  return hi == keys.begin() ? keys.front() : *(hi - 1);
}

}  // namespace sky
