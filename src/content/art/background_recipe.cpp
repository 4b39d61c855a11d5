#include "content/art/background_recipe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <utility>

#include "content/background_sets.h"
#include "platform/data/schema.h"

namespace sky::art {
namespace {

using Kind = GroundLayer::Kind;

[[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& what) {
  throw LoadError(file + ": " + where + ": " + what);
}

class Reader {
 public:
  Reader(const Json& j, std::string file, std::string where)
      : j_(j), file_(std::move(file)), where_(std::move(where)) {
    if (!j_.is_object()) fail(file_, where_, "expected an object");
  }
  /// Every key must be one of these.
  void allowOnly(std::initializer_list<std::string_view> keys) const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
        fail(file_, where_, "unknown field '" + it.key() + "'");
  }
  const Json& at(const std::string& key) const {
    if (!j_.contains(key)) fail(file_, where_, "field '" + key + "' is missing");
    return j_[key];
  }
  bool has(const std::string& key) const { return j_.contains(key); }
  float number(const std::string& key) const {
    const Json& v = at(key);
    if (!v.is_number()) fail(file_, where_, "field '" + key + "': expected a number");
    return static_cast<float>(v.get<double>());
  }
  float number(const std::string& key, float fallback) const {
    return has(key) ? number(key) : fallback;
  }
  std::int64_t whole(const std::string& key, std::int64_t min = 0) const {
    const Json& v = at(key);
    if (!v.is_number_integer() || v.get<std::int64_t>() < min)
      fail(file_, where_,
           "field '" + key + "': expected a whole number from " + std::to_string(min));
    return v.get<std::int64_t>();
  }
  bool flag(const std::string& key) const {
    if (!has(key)) return false;
    if (!at(key).is_boolean()) fail(file_, where_, "field '" + key + "': expected true or false");
    return at(key).get<bool>();
  }
  std::string text(const std::string& key) const {
    const Json& v = at(key);
    if (!v.is_string()) fail(file_, where_, "field '" + key + "': expected a text");
    return v.get<std::string>();
  }
  /// "#rrggbb", or ["#rrggbb", alpha].
  Rgba colour(const std::string& key) const { return colourOf(at(key), "field '" + key + "'"); }
  Rgba colourOf(const Json& v, const std::string& what) const {
    const bool pair = v.is_array() && v.size() == 2 && v[1].is_number();
    const Json& hex = pair ? v[0] : v;
    std::uint32_t value = 0;
    const std::string s = hex.is_string() ? hex.get<std::string>() : "";
    const bool ok = s.size() == 7 && s[0] == '#' &&
                    std::from_chars(s.data() + 1, s.data() + 7, value, 16).ptr == s.data() + 7;
    if (!ok) fail(file_, where_, what + ": expected \"#rrggbb\" or [\"#rrggbb\", alpha]");
    return rgb(value, pair ? static_cast<float>(v[1].get<double>()) : 1.0f);
  }
  Pt point(const std::string& key) const {
    const Json& v = at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      fail(file_, where_, "field '" + key + "': expected [x, y]");
    return {static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>())};
  }
  const std::string& file() const { return file_; }
  const std::string& where() const { return where_; }

 private:
  const Json& j_;
  std::string file_, where_;
};

std::vector<SkyExtra> extras(const Reader& r, const std::string& key,
                             std::initializer_list<std::pair<std::string_view, SkyExtra>> known) {
  std::vector<SkyExtra> out;
  if (!r.has(key)) return out;
  const Json& list = r.at(key);
  if (!list.is_array()) fail(r.file(), r.where(), "field '" + key + "': expected a list");
  for (const Json& name : list) {
    const std::string s = name.is_string() ? name.get<std::string>() : name.dump();
    auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == s; });
    if (it == known.end())
      fail(r.file(), r.where(), "field '" + key + "': no sky extra '" + s + "'");
    out.push_back(it->second);
  }
  return out;
}

SkyLook readSky(const Reader& r) {
  r.allowOnly({"seed", "stops", "moonLight", "moonDark", "halo", "moon", "moonRadius", "crescent",
               "stars", "cloudLit", "cloudDark", "clouds", "behindMoon", "inFront"});
  SkyLook s{};
  const Json& stops = r.at("stops");
  if (!stops.is_array() || stops.size() != 4)
    fail(r.file(), r.where(), "field 'stops': expected four [position, colour] stops");
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& stop = stops[i];
    if (!stop.is_array() || stop.size() != 2 || !stop[0].is_number())
      fail(r.file(), r.where(), "field 'stops': expected four [position, colour] stops");
    s.stops[i] = {static_cast<float>(stop[0].get<double>()),
                  r.colourOf(stop[1], "stop " + std::to_string(i))};
  }
  s.moonLight = r.colour("moonLight");
  s.moonDark = r.colour("moonDark");
  s.halo = r.colour("halo");
  s.moon = r.point("moon");
  s.moonR = r.number("moonRadius");
  s.crescent = r.flag("crescent");
  s.stars = static_cast<int>(r.whole("stars"));
  s.cloudLit = r.colour("cloudLit");
  s.cloudDark = r.colour("cloudDark");
  s.clouds = static_cast<int>(r.whole("clouds"));
  return s;
}

GroundLayer readLayer(const Reader& r) {
  static const std::map<std::string, Kind, std::less<>> kinds = {
      {"peaks", Kind::Peaks},   {"mist", Kind::Mist},         {"ridge", Kind::Ridge},
      {"forest", Kind::Forest}, {"castle", Kind::Castle},     {"embers", Kind::Embers},
      {"mesas", Kind::Mesas},   {"icebergs", Kind::Icebergs}, {"lighthouse", Kind::Lighthouse},
      {"city", Kind::City}};
  const std::string name = r.text("painter");
  const auto kind = kinds.find(name);
  if (kind == kinds.end()) fail(r.file(), r.where(), "field 'painter': no painter '" + name + "'");
  GroundLayer g;
  g.kind = kind->second;
  auto seed = [&] { g.seed = static_cast<std::uint32_t>(r.has("seed") ? r.whole("seed") : 0); };
  switch (g.kind) {
    case Kind::Peaks:
      r.allowOnly({"painter", "base", "depth", "minH", "maxH", "minStep", "maxStep", "spread",
                   "seed", "top", "bottom", "lit", "snow"});
      g.base = r.number("base");
      g.depth = r.number("depth");
      g.minH = r.number("minH");
      g.maxH = r.number("maxH");
      g.minStep = r.number("minStep");
      g.maxStep = r.number("maxStep");
      g.spread = r.number("spread");
      seed();
      g.top = r.colour("top");
      g.bottom = r.colour("bottom");
      g.lit = r.colour("lit");
      g.snow = r.flag("snow");
      break;
    case Kind::Mist:
      r.allowOnly({"painter", "y", "thickness", "color"});
      g.base = r.number("y");
      g.thickness = r.number("thickness");
      g.color = r.colour("color");
      break;
    case Kind::Ridge:
      r.allowOnly(
          {"painter", "base", "amp", "freq", "peakiness", "seed", "top", "bottom", "lit", "keep"});
      g.base = r.number("base");
      g.amp = r.number("amp");
      g.freq = r.number("freq");
      g.peakiness = r.number("peakiness");
      seed();
      g.top = r.colour("top");
      g.bottom = r.colour("bottom");
      g.lit = r.colour("lit");
      if (r.has("keep")) g.keep = r.text("keep");
      break;
    case Kind::Forest:
      r.allowOnly({"painter", "on", "color", "seed", "minH", "maxH"});
      g.on = r.text("on");
      g.color = r.colour("color");
      seed();
      g.minH = r.number("minH");
      g.maxH = r.number("maxH");
      break;
    case Kind::Castle:
    case Kind::Lighthouse:
      if (g.kind == Kind::Castle)
        r.allowOnly({"painter", "on", "at", "dy", "scale", "color", "window"});
      else
        r.allowOnly({"painter", "on", "at", "dy"});
      g.on = r.text("on");
      g.at = static_cast<int>(r.whole("at"));
      if (g.at > 100) fail(r.file(), r.where(), "field 'at': a percentage of the width, 0 to 100");
      g.dy = r.number("dy", 0);
      if (g.kind == Kind::Castle) {
        g.scale = r.number("scale");
        g.color = r.colour("color");
        g.window = r.colour("window");
      }
      break;
    case Kind::Embers:
      r.allowOnly({"painter", "seed", "count", "top"});
      seed();
      g.count = static_cast<int>(r.whole("count"));
      g.base = r.number("top");
      break;
    case Kind::Mesas:
      r.allowOnly({"painter", "base", "minH", "maxH", "top", "bottom", "lit", "seed"});
      g.base = r.number("base");
      g.minH = r.number("minH");
      g.maxH = r.number("maxH");
      g.top = r.colour("top");
      g.bottom = r.colour("bottom");
      g.lit = r.colour("lit");
      seed();
      break;
    case Kind::Icebergs:
    case Kind::City:
      r.allowOnly({"painter", "base", "seed"});
      g.base = r.number("base");
      seed();
      break;
  }
  return g;
}

}  // namespace

BackgroundRecipe parseBackgroundRecipe(std::string_view jsonText, const std::string& file) {
  Json doc;
  try {
    doc = Json::parse(jsonText);
  } catch (const Json::parse_error& e) {
    throw LoadError(file + ": not JSON: " + e.what());
  }
  BackgroundRecipe out;
  out.file = file;
  const Reader top(doc, file, "the set");
  top.allowOnly({"comment", "sky", "ground"});
  const Reader sky(top.at("sky"), file, "sky");
  out.sky = readSky(sky);
  out.skySeed = static_cast<std::uint64_t>(sky.whole("seed"));
  out.behindMoon = extras(sky, "behindMoon", {{"aurora", SkyExtra::Aurora}});
  out.inFront = extras(sky, "inFront",
                       {{"lightning", SkyExtra::Lightning},
                        {"corona", SkyExtra::Corona},
                        {"moonBats", SkyExtra::MoonBats}});
  const Reader ground(top.at("ground"), file, "ground");
  ground.allowOnly({"seed", "layers"});
  out.groundSeed = static_cast<std::uint32_t>(ground.whole("seed"));
  const Json& layers = ground.at("layers");
  if (!layers.is_array()) fail(file, "ground", "field 'layers': expected a list");
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const GroundLayer layer =
        readLayer(Reader(layers[i], file, "ground layer " + std::to_string(i)));
    if (!layer.on.empty() && std::find(kept.begin(), kept.end(), layer.on) == kept.end())
      fail(file, "ground layer " + std::to_string(i),
           "field 'on': no ridge before it keeps '" + layer.on + "'");
    if (!layer.keep.empty()) kept.push_back(layer.keep);
    out.ground.push_back(layer);
  }
  return out;
}

const std::vector<BackgroundRecipe>& backgroundSets() {
  static const std::vector<BackgroundRecipe> sets = [] {
    std::vector<BackgroundRecipe> out;
    for (const auto& [name, text] : kBackgroundSetFiles)
      out.push_back(parseBackgroundRecipe(text, std::string(name)));
    return out;
  }();
  return sets;
}

}  // namespace sky::art
