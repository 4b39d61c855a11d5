#include "stage/stage_generator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/random.h"
#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"

namespace sky {

namespace {

// World units; the map is 600 x 1600 Tiled pixels, 100 per unit, the origin at its centre.
constexpr double kPpu = 100, kCx = 300, kCy = 800;

int knivesFor(const std::string& kind) {
  return kind == "BigBat" ? 3 : kind == "MiddleBat" ? 2 : 1;
}

struct Point {
  double x, y;
};
struct Shape {
  std::vector<Point> points;
  const char* type;
};

// Sines and cosines of the angles the round shapes use, as literals: a math library's sin and
// cos may round differently from another's, and a map must be the same in every build.
constexpr std::array<double, 10> kCos10 = {
    1.0,  0.8090169943749475,  0.30901699437494745,  -0.30901699437494734, -0.8090169943749473,
    -1.0, -0.8090169943749476, -0.30901699437494756, 0.30901699437494723,  0.8090169943749473};
constexpr std::array<double, 10> kSin10 = {0.0,
                                           0.5877852522924731,
                                           0.9510565162951535,
                                           0.9510565162951536,
                                           0.5877852522924732,
                                           1.2246467991473532e-16,
                                           -0.587785252292473,
                                           -0.9510565162951535,
                                           -0.9510565162951536,
                                           -0.5877852522924734};
constexpr std::array<double, 12> kSin12 = {0.0,
                                           0.49999999999999994,
                                           0.8660254037844386,
                                           1.0,
                                           0.8660254037844387,
                                           0.49999999999999994,
                                           1.2246467991473532e-16,
                                           -0.4999999999999997,
                                           -0.8660254037844384,
                                           -1.0,
                                           -0.8660254037844386,
                                           -0.5000000000000004};
constexpr std::array<double, 12> kSin12Double = {0.0,
                                                 0.8660254037844386,
                                                 0.8660254037844387,
                                                 1.2246467991473532e-16,
                                                 -0.8660254037844384,
                                                 -0.8660254037844386,
                                                 -2.4492935982947064e-16,
                                                 0.8660254037844384,
                                                 0.8660254037844392,
                                                 3.6739403974420594e-16,
                                                 -0.8660254037844387,
                                                 -0.8660254037844392};
constexpr std::array<double, 9> kSinQuarter = {0.0,
                                               1.0,
                                               1.2246467991473532e-16,
                                               -1.0,
                                               -2.4492935982947064e-16,
                                               1.0,
                                               3.6739403974420594e-16,
                                               -1.0,
                                               -4.898587196589413e-16};

// Path shapes around a centre (cx, cy) with half sizes w and h, in world units.
Shape shapeNamed(const std::string& name, double cx, double cy, double w, double h) {
  if (name == "line") return {{{cx - w, cy}, {cx + w, cy}}, "linear"};
  if (name == "diag") return {{{cx - w, cy - h}, {cx + w, cy + h}}, "linear"};
  if (name == "bob") return {{{cx, cy - h}, {cx, cy + h}}, "linear"};
  if (name == "rect")
    return {{{cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}}, "loop"};
  if (name == "diamond") return {{{cx - w, cy}, {cx, cy - h}, {cx + w, cy}, {cx, cy + h}}, "loop"};
  if (name == "triangle") return {{{cx - w, cy - h}, {cx + w, cy - h}, {cx, cy + h}}, "loop"};
  Shape s;
  if (name == "zigzag") {
    s.type = "linear";
    for (int i = 0; i < 5; ++i) s.points.push_back({cx - w + 2 * w * i / 4, cy + (i % 2 ? h : -h)});
  } else if (name == "circle") {
    s.type = "loop";
    for (std::size_t i = 0; i < 10; ++i)
      s.points.push_back({cx + w * kCos10[i], cy + h * kSin10[i]});
  } else if (name == "figure8") {
    s.type = "loop";
    for (std::size_t i = 0; i < 12; ++i)
      s.points.push_back({cx + w * kSin12[i], cy + h * kSin12Double[i]});
  } else if (name == "sine") {
    s.type = "linear";
    for (std::size_t i = 0; i < 9; ++i)
      s.points.push_back({cx - w + 2 * w * static_cast<double>(i) / 8, cy + h * kSinQuarter[i]});
  } else if (name == "swoop") {
    s.type = "linear";
    s.points = {{cx - w, cy + h},
                {cx - w * 0.5, cy - h * 0.6},
                {cx, cy - h},
                {cx + w * 0.5, cy - h * 0.6},
                {cx + w, cy + h}};
  }
  return s;
}

const std::set<std::string>& knownShapes() {
  static const std::set<std::string> s = {"line",    "diag",   "bob",      "rect",
                                          "diamond", "zigzag", "triangle", "circle",
                                          "figure8", "sine",   "swoop"};
  return s;
}

bool crossesScreen(const std::string& shape) {
  return shape == "line" || shape == "diag" || shape == "zigzag" || shape == "sine" ||
         shape == "swoop";
}

// Tiled pixels of a world point; halves round to even, as everywhere in the recipe.
long px(double v, bool yAxis) {
  return static_cast<long>(std::nearbyint(yAxis ? kCy - v * kPpu : kCx + v * kPpu));
}

// Two decimals, as the maps hold speeds.
double hundredths(double v) {
  return std::nearbyint(v * 100) / 100;
}

long floorHalf(long v) {
  return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

Json prop(const std::string& name, const char* type, Json value) {
  return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// Python-style choice and shuffle on the stream.
template <class T>
const T& choice(RandomStream& rng, const std::vector<T>& from) {
  return from[static_cast<std::size_t>(rng.range(0, static_cast<int>(from.size())))];
}
template <class T>
void shuffle(RandomStream& rng, std::vector<T>& v) {
  for (std::size_t i = v.size(); i-- > 1;)
    std::swap(v[i], v[static_cast<std::size_t>(rng.range(0, static_cast<int>(i) + 1))]);
}

struct Tier {
  int shapeSet;  ///< the set whose shapes the stage draws
  int bigSet;    ///< the set that counts for big bats and pigeons
  int pos;       ///< 0..4 within the set; 4 is the boss stage
  double level;
  bool endless;  ///< past the sets: laid out with the bounds below
};

// Past the sets no one plays a layout before it ships, so what could stop a human outright is
// bounded: at most this many blinkers in a wave, the eased bat never blinks, and a second pigeon
// flies only in the wave with the fewest targets.
constexpr int kEndlessBlinkersPerWave = 2;
// Told apart from the layout's seed: what the ease scales (paces, blinkers) draws from its own
// stream, so that another ease keeps the paths and places of a generated stage.
constexpr std::uint64_t kScaledSalt = 0x5ca1edull;

Tier tierOf(const StageRecipe& r, int n) {
  const int s = (n - 1) / 5, pos = (n - 1) % 5;
  const int sets = static_cast<int>(r.shapesBySet.size());
  double effective = s;
  if (s >= sets) {
    const int last = sets - 1;
    effective = std::min(r.endlessCeiling, last + r.endlessRisePerSet * (s - last));
  }
  const double level = effective + r.levelPerStage * pos + (pos == 4 ? 0.25 : 0.0);
  // Big bats and pigeons stay as many as in the last authored set: more of them would crowd the
  // lanes the knives rise through, which no amount of skill gets past.
  return {s % sets, s < sets ? s : std::min(r.endlessBigSet, sets - 1), pos, level, s >= sets};
}

using Kinds = std::array<std::vector<std::string>, 4>;

// The middle and big bats of stage n, by phase.
Kinds bigKinds(int n, const Tier& t) {
  Kinds kinds;
  if (n == 1) return kinds;
  if (n < 4) {
    kinds[n == 2 ? 2 : 1].push_back("MiddleBat");
    return kinds;
  }
  auto fits = [&](int p, const std::string& kind) {
    int sum = 0;
    for (auto& k : kinds[static_cast<std::size_t>(p)]) sum += knivesFor(k);
    return sum + knivesFor(kind) <= (p == 0 ? 7 : 5) - 1;
  };
  if (t.pos == 4) kinds[3].push_back("BigBat");  // the boss wave
  const int count = 1 + (t.bigSet + t.pos) / 3;
  for (int i = 0; i < count; ++i) {
    const std::string kind = (i + t.bigSet) % 2 ? "MiddleBat" : "BigBat";
    for (int j = 0; j < 4; ++j) {
      const int p = (1 + 2 * i + j) % 4;
      if (fits(p, kind)) {
        kinds[static_cast<std::size_t>(p)].push_back(kind);
        break;
      }
    }
  }
  return kinds;
}

int pigeonCount(int n, const Tier& t) {
  if (n < 3) return 0;
  return 1 + (t.bigSet * 3 + t.pos) / 5;
}

int sumKnives(const std::vector<std::string>& kinds) {
  int sum = 0;
  for (auto& k : kinds) sum += knivesFor(k);
  return sum;
}

class MapWriter {
 public:
  Json& layer(const std::string& name) {
    layers.push_back({{"draworder", "topdown"},
                      {"id", layers.size() + 1},
                      {"name", name},
                      {"objects", Json::array()},
                      {"opacity", 1},
                      {"type", "objectgroup"},
                      {"visible", true},
                      {"x", 0},
                      {"y", 0}});
    return layers.back()["objects"];
  }

  void add(Json& objects, const std::string& kind, const std::vector<Point>& points,
           const std::string& pathType, Json props) {
    const long ox = px(points[0].x, false), oy = px(points[0].y, true);
    Json line = Json::array();
    for (const Point& p : points)
      line.push_back({{"x", px(p.x, false) - ox}, {"y", px(p.y, true) - oy}});
    const int pid = nextId;
    objects.push_back({{"height", 0},
                       {"id", pid},
                       {"name", ""},
                       {"polyline", line},
                       {"properties", Json::array({prop("pathType", "string", pathType)})},
                       {"rotation", 0},
                       {"type", ""},
                       {"visible", true},
                       {"width", 0},
                       {"x", ox},
                       {"y", oy}});
    Json tprops = Json::array({prop("path", "object", pid)});
    for (auto& p : props) tprops.push_back(p);
    std::stable_sort(tprops.begin(), tprops.end(), [](const Json& a, const Json& b) {
      return a["name"].get<std::string>() < b["name"].get<std::string>();
    });
    objects.push_back({{"height", 0},
                       {"id", pid + 1},
                       {"name", ""},
                       {"point", true},
                       {"properties", tprops},
                       {"rotation", 0},
                       {"type", kind},
                       {"visible", true},
                       {"width", 0},
                       {"x", ox},
                       {"y", oy}});
    nextId += 2;
  }

  // The counted targets, in map order, skipping one layer by name.
  std::vector<Json*> targets(const std::string& skip = {}) {
    std::vector<Json*> out;
    for (Json& l : layers) {
      const std::string name = l["name"];
      if (name.rfind("phase", 0) != 0 || name == skip) continue;
      for (Json& o : l["objects"])
        if (o.value("point", false)) out.push_back(&o);
    }
    return out;
  }

  Json& pathOf(const Json& target) {
    int id = 0;
    for (const Json& p : target["properties"])
      if (p["name"] == "path") id = p["value"];
    for (Json& l : layers)
      for (Json& o : l["objects"])
        if (o["id"] == id) return o;
    throw LoadError("a target's path is missing");
  }

  Json layers = Json::array();
  int nextId = 1;
};

Json* findProp(Json& object, const std::string& name) {
  for (Json& p : object["properties"])
    if (p["name"] == name) return &p;
  return nullptr;
}

// The last bat; with steady set its blinking is taken away.
Json* lastBat(const std::vector<Json*>& ts, bool steady = false) {
  for (auto it = ts.rbegin(); it != ts.rend(); ++it) {
    if ((**it)["type"] != "Bat") continue;
    Json& props = (**it)["properties"];
    for (auto p = props.begin(); steady && p != props.end(); ++p)
      if ((*p)["name"] == "disappearBehavior") {
        props.erase(p);
        break;
      }
    return *it;
  }
  throw LoadError("a stage without a bat");
}

// Every stage has straight and eased moves, back-and-forth and looping paths.
void fixMix(MapWriter& w, const std::set<std::string>& movements,
            const std::set<std::string>& types, double lerpSpeed, bool steadyLerp) {
  auto ts = w.targets();
  if (!movements.count("LerpTowards")) {
    Json* t = lastBat(ts, steadyLerp);
    (*findProp(*t, "type"))["value"] = "LerpTowards";
    (*findProp(*t, "speed"))["value"] = hundredths(lerpSpeed);
  }
  if (!types.count("loop")) {
    // Close the last bat's path into a loop.
    Json& path = w.pathOf(*lastBat(ts));
    (*findProp(path, "pathType"))["value"] = "loop";
    Json& pl = path["polyline"];
    if (pl.size() == 2) {
      const long x0 = pl[0]["x"], y0 = pl[0]["y"], x1 = pl[1]["x"], y1 = pl[1]["y"];
      const long mid = floorHalf(x0 + x1);
      pl = Json::array({pl[0], {{"x", mid}, {"y", y0 - 40}}, pl[1], {{"x", mid}, {"y", y1 + 40}}});
    }
  }
  if (!types.count("linear")) (*findProp(w.pathOf(*ts.front()), "pathType"))["value"] = "linear";
}

// Two bats darting across the whole screen, one each way, high and low: at this pace a tap early
// or late by a few hundredths of a second misses, however steady the aim.
void dartPair(MapWriter& w, Json& objects, double speed) {
  w.add(objects, "Bat", {{-2.4, 1.4}, {2.4, 1.4}}, "linear",
        Json::array(
            {prop("speed", "float", hundredths(speed)), prop("type", "string", "MoveTowards")}));
  w.add(objects, "Bat", {{2.4, 2.6}, {-2.4, 2.6}}, "linear",
        Json::array(
            {prop("speed", "float", hundredths(speed)), prop("type", "string", "MoveTowards")}));
}

// Reading the recipe file.
struct Reader {
  const Json& json;
  const std::string& file;

  [[noreturn]] void fail(const std::string& field, const std::string& what) const {
    throw LoadError(file + ": '" + field + "': " + what);
  }
  // Every tuning number is within +-1000: far beyond any sensible value, and it keeps every
  // figure the recipe makes from it finite and within the ranges it is written in.
  double number(const Json& v, const std::string& field) const {
    if (!v.is_number() || !std::isfinite(v.get<double>())) fail(field, "expected a number");
    const double d = v.get<double>();
    if (std::fabs(d) > 1000) fail(field, "number " + v.dump() + " is out of range (-1000 to 1000)");
    return d;
  }
  const Json& at(const std::string& field) const {
    if (!json.contains(field)) fail(field, "missing");
    return json[field];
  }
  template <std::size_t N>
  std::array<double, N> numbers(const std::string& field) const {
    const Json& v = at(field);
    if (!v.is_array() || v.size() != N)
      fail(field, "expected a list of " + std::to_string(N) + " numbers");
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = number(v[i], field);
    return out;
  }
};

}  // namespace

StageRecipe parseStageRecipe(const Json& json, const std::string& file) {
  Reader r{json, file};
  if (!json.is_object()) throw LoadError(file + ": expected one JSON object");
  StageRecipe out;
  const Json& seed = r.at("campaignSeed");
  if (!seed.is_number_unsigned()) r.fail("campaignSeed", "expected a whole number from 0");
  out.campaignSeed = seed.get<std::uint64_t>();
  out.levelPerStage = r.number(r.at("levelPerStage"), "levelPerStage");
  out.batSpeed = r.numbers<3>("batSpeed");
  out.spare = r.numbers<3>("spare");
  out.blink = r.numbers<3>("blink");
  out.lerpSpeed = r.numbers<3>("lerpSpeed");
  out.bigSpeed = r.numbers<2>("bigSpeed");
  out.pigeonSpeed = r.numbers<2>("pigeonSpeed");
  out.pigeonLane = r.numbers<2>("pigeonLane");
  out.endlessRisePerSet = r.number(r.at("endlessRisePerSet"), "endlessRisePerSet");
  out.endlessCeiling = r.number(r.at("endlessCeiling"), "endlessCeiling");
  const Json& bigSet = r.at("endlessBigSet");
  if (!bigSet.is_number_unsigned()) r.fail("endlessBigSet", "expected a whole number from 0");
  if (bigSet.get<std::uint64_t>() > 1000) r.fail("endlessBigSet", "out of range (0 to 1000)");
  out.endlessBigSet = bigSet.get<int>();
  if (json.contains("dailyEase")) out.dailyEase = r.number(json["dailyEase"], "dailyEase");
  const Json& sets = r.at("shapesBySet");
  if (!sets.is_array() || sets.empty()) r.fail("shapesBySet", "expected a list of shape lists");
  for (const Json& set : sets) {
    if (!set.is_array() || set.empty()) r.fail("shapesBySet", "each set needs a list of shapes");
    std::vector<std::string> names;
    for (const Json& s : set) {
      if (!s.is_string() || !knownShapes().count(s.get<std::string>()))
        r.fail("shapesBySet", "unknown shape " + s.dump() +
                                  " (line, diag, bob, rect, diamond, zigzag, triangle, circle, "
                                  "figure8, sine, swoop)");
      names.push_back(s);
    }
    out.shapesBySet.push_back(names);
  }
  if (json.contains("stages")) {
    const Json& stages = json["stages"];
    if (!stages.is_object()) r.fail("stages", "expected an object of stage numbers");
    for (auto& [key, v] : stages.items()) {
      const std::string field = "stages." + key;
      const int n =
          key.find_first_not_of("0123456789") == std::string::npos && !key.empty() && key.size() < 7
              ? std::stoi(key)
              : 0;
      if (n < 1) r.fail(field, "expected a stage number from 1");
      if (!v.is_array() || v.size() < 2 || v.size() > 3 || !v[1].is_number_unsigned() ||
          v[1].get<std::uint64_t>() > 1000)
        r.fail(field, "expected [ease, variant] or [ease, variant, darts], a variant 0 to 1000");
      StageRecipe::Ease e;
      e.ease = r.number(v[0], field);
      e.variant = v[1].get<int>();
      if (v.size() == 3) e.darts = r.number(v[2], field);
      out.stages[n] = e;
    }
  }
  return out;
}

std::filesystem::path stageRecipeFile() {
  return assetDir() / "catalogues" / "stage_recipe.json";
}

StageRecipe loadStageRecipe() {
  const auto path = stageRecipeFile();
  return parseStageRecipe(SceneBuilder::readJsonFile(path), path.string());
}

Json generateCampaignStage(int n, int backgroundSets) {
  const StageRecipe recipe = loadStageRecipe();
  try {
    return generateStageMap(recipe, campaignStagePlan(recipe, n, backgroundSets));
  } catch (const LoadError& e) {
    throw LoadError(stageRecipeFile().string() + ": " + e.what());
  }
}

double stageLevel(const StageRecipe& recipe, int n) {
  return tierOf(recipe, n).level;
}

StagePlan campaignStagePlan(const StageRecipe& recipe, int n, int backgroundSets) {
  StagePlan plan;
  plan.number = n;
  auto it = recipe.stages.find(n);
  if (it != recipe.stages.end()) plan.ease = it->second;
  plan.seed = mixSeed(mixSeed(recipe.campaignSeed, static_cast<std::uint64_t>(n)),
                      static_cast<std::uint64_t>(plan.ease.variant));
  const int set = (n - 1) / 5;
  if (backgroundSets > 0 && set >= backgroundSets) plan.backgroundSet = set % backgroundSets;
  return plan;
}

Json generateStageMap(const StageRecipe& r, const StagePlan& plan) {
  const int n = plan.number;
  if (r.shapesBySet.empty()) throw LoadError("no shapes");
  RandomStream rng(plan.seed);
  const Tier tier = tierOf(r, n);
  // The sets' maps drew everything from one stream and stay as they were laid out.
  RandomStream ownScaled(mixSeed(plan.seed, kScaledSalt));
  RandomStream& scaled = tier.endless ? ownScaled : rng;
  const double level = tier.level, ease = plan.ease.ease, darts = plan.ease.darts;
  const auto& shapes = r.shapesBySet[static_cast<std::size_t>(tier.shapeSet)];
  Kinds bigs = bigKinds(n, tier);
  if (darts > 0) {
    // The stage opens with the dart pair; its big bats come as middle bats in the lightest of
    // the later waves, so that a player who passed the opening has room for misses.
    for (std::size_t k = 0; k < bigs[0].size(); ++k) {
      std::size_t lightest = 1;
      for (std::size_t q = 2; q <= 3; ++q)
        if (sumKnives(bigs[q]) < sumKnives(bigs[lightest])) lightest = q;
      bigs[lightest].push_back("MiddleBat");
    }
    bigs[0].clear();
  }
  const double slower = std::max(0.5, 1 - 0.25 * ease);
  const double batSpeed = (r.batSpeed[0] + r.batSpeed[1] * level) * slower;
  double lerpSpeed = std::min(r.lerpSpeed[2], r.lerpSpeed[0] + r.lerpSpeed[1] * level) * slower;
  // A harder ease must not push the eased bat past its top pace: the perfect player, who leads
  // every throw exactly, lost every run of a generated stage whose eased bat flew at 2.09.
  if (tier.endless) lerpSpeed = std::min(lerpSpeed, r.lerpSpeed[2]);
  const double bigSpeed = (r.bigSpeed[0] + r.bigSpeed[1] * level) * slower;
  const double a = r.spare[0], b = r.spare[1] + 0.35 * ease, db = r.spare[2];
  double blinkShare = std::min(r.blink[2], r.blink[0] + r.blink[1] * level);
  blinkShare *= std::max(0.0, 1 - 0.5 * ease);
  if (n == 1) blinkShare = 0;

  MapWriter w;
  std::vector<int> needs;
  std::set<std::string> movements, types;
  const int pigeonsLeft = pigeonCount(n, tier);
  // No pigeons with the dart pair: the opening tests timing alone.
  std::vector<int> lanes = darts > 0 ? std::vector<int>{1, 2, 3} : std::vector<int>{0, 1, 2, 3};
  std::vector<int> pigeonPhases;
  if (pigeonsLeft > 0) {
    // A sample without repeats: a partial shuffle.
    std::vector<int> pool = lanes;
    const std::size_t k = std::min(pool.size(), static_cast<std::size_t>(pigeonsLeft));
    for (std::size_t i = 0; i < k; ++i)
      std::swap(
          pool[i],
          pool[i + static_cast<std::size_t>(rng.range(0, static_cast<int>(pool.size() - i)))]);
    pigeonPhases.assign(pool.begin(), pool.begin() + static_cast<long>(k));
    std::sort(pigeonPhases.begin(), pigeonPhases.end());
  }
  // The targets of wave p, big ones first.
  auto waveKinds = [&](int p) {
    const auto& big = bigs[static_cast<std::size_t>(p)];
    int bats =
        2 + static_cast<int>(std::clamp(level * 0.42, 0.0, 16.0)) + (p == 3 && level > 1 ? 1 : 0);
    const int most = p == 0 ? 7 : 5;
    bats = std::max(big.empty() ? 2 : 1, std::min(bats, most - sumKnives(big)));
    std::vector<std::string> kinds = big;
    kinds.insert(kinds.end(), static_cast<std::size_t>(bats), "Bat");
    return kinds;
  };
  // The waves with a second pigeon: the first ones, past the sets those with the fewest targets.
  std::vector<int> doubled = pigeonPhases;
  if (tier.endless)
    std::stable_sort(doubled.begin(), doubled.end(), [&](int x, int y) {
      const auto kx = waveKinds(x), ky = waveKinds(y);
      return std::pair(kx.size(), sumKnives(kx)) < std::pair(ky.size(), sumKnives(ky));
    });
  const int extra = pigeonsLeft - static_cast<int>(lanes.size());
  doubled.resize(static_cast<std::size_t>(std::clamp(extra, 0, static_cast<int>(doubled.size()))));
  const std::vector<double> columns = {-1.5, 0.0, 1.5};
  const double bigRows[] = {1.0, 2.9};
  const std::vector<int> sides = {-1, 1};
  for (int p = 0; p < 4; ++p) {
    Json& objects = w.layer("phase " + std::to_string(p));
    if (p == 0 && darts > 0) {
      dartPair(w, objects, darts);
      needs.push_back(2);
      movements.insert("MoveTowards");
      types.insert("linear");
      continue;
    }
    const std::vector<std::string> kinds = waveKinds(p);
    int waveBlinkers = 0;
    std::vector<double> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(0.9 + 0.62 * i);
    shuffle(rng, rows);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const std::string& kind = kinds[i];
      double y = rows[i % rows.size()] + rng.uniform(-0.1, 0.1);
      const bool isBig = kind != "Bat";
      if (isBig) {
        // Big bats apart from each other: knives for the upper one pass the lower one.
        y = bigRows[i % 2];
        std::vector<double> apart;
        for (double row : rows)
          if (std::fabs(row - y) > 0.5) apart.push_back(row);
        if (!apart.empty()) rows = apart;
      }
      const bool opening = n == 1 && p == 0;
      std::string shape = opening ? "line" : choice(rng, shapes);
      // Sideways only: a knife thrown where the last one stuck would strike it.
      if (isBig) shape = "line";
      double cx = 0, half = 0;
      if (crossesScreen(shape)) {
        half = isBig ? 1.6 : rng.uniform(1.6, 2.2);
      } else {
        cx = choice(rng, columns) * (isBig ? 0.9 : 1.0);
        half = rng.uniform(0.4, 0.7);
      }
      const double hh = rng.uniform(0.25, 0.45);
      Shape s = shapeNamed(shape, cx, y, half, hh);
      if (rng.unit() < 0.5) std::reverse(s.points.begin(), s.points.end());
      const double limit = isBig ? 2.0 : 2.5;
      for (Point& pt : s.points)
        pt = {std::max(-limit, std::min(limit, pt.x)), std::max(0.5, std::min(3.5, pt.y))};
      Json props = Json::array();
      std::string move = "MoveTowards";
      double speed = bigSpeed;
      if (!isBig) {
        if (opening || rng.unit() < 0.7 || movements.count("LerpTowards")) {
          speed = batSpeed * scaled.uniform(1 - r.batSpeed[2], 1 + r.batSpeed[2]);
        } else {
          move = "LerpTowards";
          speed = lerpSpeed;
        }
      }
      if (opening) speed = 1.0;
      movements.insert(move);
      types.insert(s.type);
      if (kind == "Bat" && n > 1 && scaled.unit() < blinkShare &&
          (!tier.endless || (waveBlinkers < kEndlessBlinkersPerWave && move == "MoveTowards"))) {
        props.push_back(prop("disappearBehavior", "bool", true));
        ++waveBlinkers;
      }
      props.push_back(prop("speed", "float", hundredths(speed)));
      props.push_back(prop("type", "string", move));
      w.add(objects, kind, s.points, s.type, props);
    }
    needs.push_back(sumKnives(kinds));
    auto at = std::find(pigeonPhases.begin(), pigeonPhases.end(), p);
    if (at == pigeonPhases.end()) continue;
    // The phase's bat paces, before the pigeons' layer is added (which may move the layers).
    std::vector<double> paces;
    for (const Json& o : objects)
      if (o.value("point", false))
        for (const Json& q : o["properties"])
          if (q["name"] == "speed") paces.push_back(q["value"]);
    Json& pigeons = w.layer("pigeons " + std::to_string(p));
    const int count = 1 + (std::find(doubled.begin(), doubled.end(), p) != doubled.end() ? 1 : 0);
    for (int k = 0; k < count; ++k) {
      const double y = rng.uniform(-0.6, 0.0) + 0.4 * k;
      // A lane along one side, reaching further in as the levels rise.
      const double reach = std::clamp(r.pigeonLane[0] + r.pigeonLane[1] * level, 0.0, 4.8);
      const int side = choice(rng, sides);
      std::vector<Point> pts = {{side * 2.4, y}, {side * (2.4 - reach), y}};
      if (rng.unit() < 0.5) std::reverse(pts.begin(), pts.end());
      double speed = r.pigeonSpeed[0] + r.pigeonSpeed[1] * level;
      speed *= scaled.uniform(0.9, 1.15);
      // Never at a bat's pace: a pigeon flying along with a bat would hide it.
      bool close = false;
      for (double v : paces) close = close || std::fabs(speed - v) < 0.6;
      if (close) speed = *std::max_element(paces.begin(), paces.end()) + 0.7;
      w.add(pigeons, "Pigeon", pts, "linear",
            Json::array({prop("speed", "float", hundredths(speed)),
                         prop("type", "string", "MoveTowards")}));
    }
  }
  fixMix(w, movements, types, std::min(r.lerpSpeed[2], r.lerpSpeed[0] + r.lerpSpeed[1] * level),
         tier.endless);
  const auto targets = w.targets();
  const bool blinks = std::any_of(targets.begin(), targets.end(),
                                  [](Json* t) { return findProp(*t, "disappearBehavior"); });
  if (n > 1 && !blinks) {
    for (Json* t : w.targets(darts > 0 ? "phase 0" : "")) {
      if ((*t)["type"] != "Bat" || findProp(*t, "disappearBehavior")) continue;
      if (tier.endless && (*findProp(*t, "type"))["value"] != "MoveTowards") continue;
      Json& props = (*t)["properties"];
      props.insert(props.begin(), prop("disappearBehavior", "bool", true));
      break;
    }
  }

  // Knives: every phase brings what it needs and some to spare, whatever is left from the phase
  // before (a person has little left), within 16 held and 7 added.
  int held = 0;
  std::vector<int> adds;
  for (std::size_t p = 0; p < needs.size(); ++p) {
    const int need = needs[p];
    const double spare = std::ceil(a + std::max(0.35, b - db * level) * need);
    int want = need + static_cast<int>(std::clamp(spare, -16.0, 16.0));
    if (p == 0 && darts > 0) want = need + 1;  // one to spare: the opening is the stage's test
    const int add = p == 0 ? std::min(want, 16) : std::min({want, 7, 16 - held});
    adds.push_back(add);
    held += add - need;
    if (held < 1)
      throw LoadError("Stage" + std::to_string(n) + " phase " + std::to_string(p) +
                      " leaves no knife to spare");
  }
  Json props = Json::array({prop("knifeCount", "int", adds[0])});
  if (plan.backgroundSet >= 0) props.push_back(prop("backgroundSet", "int", plan.backgroundSet));
  for (std::size_t i = 1; i < 4; ++i)
    props.push_back(prop("phase" + std::to_string(i) + ".knifesToAdd", "int", adds[i]));
  return {{"compressionlevel", -1},
          {"height", 32},
          {"infinite", false},
          {"layers", w.layers},
          {"nextlayerid", w.layers.size() + 1},
          {"nextobjectid", w.nextId},
          {"orientation", "orthogonal"},
          {"properties", props},
          {"renderorder", "right-down"},
          {"tiledversion", "1.8.6"},
          {"tileheight", 50},
          {"tilesets", Json::array()},
          {"tilewidth", 50},
          {"type", "map"},
          {"version", "1.8"},
          {"width", 12}};
}

}  // namespace sky
