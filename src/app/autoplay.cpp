#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "knife/knife.h"
#include "level/level_rules.h"
#include "level/level_state.h"
#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "profile/hints.h"
#include "stage/game_manager.h"
#include "targets/follow_path.h"
#include "targets/movement_path.h"
#include "targets/target.h"

namespace sky {
namespace {
constexpr float kSpawnY = -5.03f;
constexpr float kKnifeHalfWidth = 0.12f;
constexpr int kLookAheadFrames = 150;
constexpr double kPerfectTapInterval = 0.12;
// How long a person waits for a pigeon to clear the way before risking a tight shot.
constexpr double kPatienceSeconds = 3;

// A copy of a target's path follower that can be run ahead without touching the real one.
struct FlightSim {
  Vec3 pos;
  const FollowPath* follower = nullptr;
  std::vector<Vec3> points;
  int cursor = 0, direction = 1;
  bool loop = false, moving = false;

  static FlightSim of(const GameObject& o) {
    FlightSim s;
    s.pos = o.position();
    s.follower = o.get<FollowPath>();
    const MovementPath* path = s.follower ? s.follower->myPath.get() : nullptr;
    if (!path || !s.follower->enabled() || s.follower->speed <= 0) return s;
    for (auto& p : path->pathSequence)
      if (p) s.points.push_back(p->position());
    if (s.points.empty()) return s;
    s.cursor = std::clamp(path->movingTo, 0, static_cast<int>(s.points.size()) - 1);
    s.direction = path->movementDirection;
    s.loop = path->pathType == MovementPath::PathTypes::loop;
    s.moving = true;
    return s;
  }
  void advance() {
    int n = static_cast<int>(points.size());
    if (n == 1) return;
    if (!loop) {
      if (cursor <= 0)
        direction = 1;
      else if (cursor >= n - 1)
        direction = -1;
    }
    cursor += direction;
    if (loop) cursor = cursor >= n ? 0 : cursor < 0 ? n - 1 : cursor;
  }
  void step(float dt) {
    if (!moving) return;
    Vec3 w = points[static_cast<std::size_t>(cursor)];
    if (follower->type == FollowPath::MovementType::MoveTowards)
      pos = moveTowards(pos, w, dt * follower->speed);
    else
      pos = lerpClamped(pos, w, dt * follower->speed);
    float d = follower->maxDistanceToGoal;
    if ((pos - w).sqrMagnitude() < d * d) advance();
  }
};

struct Tracked {
  std::uint64_t id;
  FlightSim sim;
  float radius;
  bool pigeon;
  bool visible;
  bool hittable;
  float aimOffset = 0;  // sideways from the centre: off the knives already stuck in a big bat
};

// Where to strike a big bat: the spot of its wings farthest from the knives stuck in it (a
// knife striking a stuck one bounces off).
float clearSpotOf(const GameObject& o) {
  std::vector<float> stuck;
  for (const GameObject* child : o.children())
    if (child->tag == "StickedKnife") stuck.push_back(child->position().x - o.position().x);
  if (stuck.empty()) return 0;
  float best = 0, bestGap = -1;
  for (float spot : {0.0f, -0.3f, 0.3f, -0.5f, 0.5f}) {
    float gap = 10;
    for (float k : stuck) gap = std::min(gap, std::abs(k - spot));
    if (gap > bestGap + 1e-3f) {
      best = spot;
      bestGap = gap;
    }
  }
  return best;
}

float radiusOf(const GameObject& o) {
  auto* c = o.get<CircleCollider2D>();
  return c ? c->radius * std::abs(o.lossyScale().x) : 0.35f;
}

// The living flyers of the scene: bats, big bats and pigeons whose colliders are on.
std::vector<Tracked> livingFlyers(Engine& engine) {
  std::vector<Tracked> all;
  for (auto& o : engine.objects()) {
    const Target* target = o->get<Target>();
    if (!target) continue;
    const bool pigeon = target->wrongHit;
    if (!o->activeInHierarchy() || o->destroying()) continue;
    auto* col = o->get<CircleCollider2D>();
    auto* sprite = o->get<SpriteRenderer>();
    bool alive = col && col->enabled();
    if (!alive) continue;
    bool visible = sprite && sprite->enabled();
    all.push_back({o->id(), FlightSim::of(*o), radiusOf(*o), pigeon, visible, visible && !pigeon,
                   target->heavy ? clearSpotOf(*o) : 0.0f});
  }
  return all;
}

float knifeSpeed() {
  return levelState().correctHits() == kRageStreak ? kFireKnifeSpeed : 20.0f;
}

struct Aim {
  float x;
  float from;  // the target's x now (with the same sideways spot): x - from is the lead
  int frames;  // from the throw until the knife reaches the target's height
  std::uint64_t target;
};

// The target a knife thrown `lead` frames from now reaches soonest, and where to throw it.
struct ShotSearch {
  float dt, speed;
  int lead;
  float room = 0;              // extra sideways room kept from pigeons
  bool offStuckKnives = true;  // aims a big bat away from the knives stuck in it

  template <class Eligible>
  std::optional<Aim> best(const std::vector<Tracked>& all, Eligible eligible) const {
    std::optional<Aim> found;
    for (const Tracked& t : all) {
      if (!t.hittable || !eligible(t)) continue;
      FlightSim sim = t.sim;
      const float offset = offStuckKnives ? t.aimOffset : 0.0f;
      for (int k = 0; k < lead; ++k) sim.step(dt);
      // Run the target ahead until the knife would reach its height.
      for (int k = 1; k <= kLookAheadFrames; ++k) {
        sim.step(dt);
        float knifeY = kSpawnY + speed * dt * static_cast<float>(k - 1);
        if (knifeY < sim.pos.y - t.radius * 0.5f) continue;
        if (sim.pos.y > 4.6f || std::abs(sim.pos.x) > 2.6f) break;
        if (!found || k < found->frames)
          found = Aim{sim.pos.x + offset, t.sim.pos.x + offset, k, t.id};
        break;
      }
    }
    return found;
  }

  // A pigeon anywhere on the knife's way up to its target would fail the stage.
  template <class Eligible>
  bool pigeonInTheWay(const std::vector<Tracked>& all, float x, int frames,
                      Eligible eligible) const {
    for (const Tracked& p : all) {
      if (!p.pigeon || !eligible(p)) continue;
      FlightSim sim = p.sim;
      for (int k = 0; k < lead; ++k) sim.step(dt);
      for (int k = 1; k <= frames + 6; ++k) {
        sim.step(dt);
        float knifeY = kSpawnY + speed * dt * static_cast<float>(k - 1);
        float reach = p.radius + kKnifeHalfWidth + 0.2f;
        if (std::abs(sim.pos.x - x) < reach + room && std::abs(sim.pos.y - knifeY) < reach + 0.6f)
          return true;
      }
    }
    return false;
  }
};

}  // namespace

StageOutcome stageOutcome(const Engine& engine, int stageAtStart) {
  if (levelState().stageNumber() == stageAtStart + 1) return StageOutcome::Won;
  for (const auto& o : engine.objects())
    if (const auto* gm = o->get<GameManager>(); gm && gm->knifeHitCheck && levelState().stopRage())
      return StageOutcome::Lost;
  return StageOutcome::Undecided;
}

namespace {
// Claims on targets that are gone, or that are free again, are never looked at: dropped, so a
// long session keeps no more than the living targets' (object ids are never reused).
void forgetClaims(std::unordered_map<std::uint64_t, double>& claims,
                  const std::vector<Tracked>& living, double now) {
  std::erase_if(claims, [&](const auto& claim) {
    return claim.second <= now || std::none_of(living.begin(), living.end(), [&](const Tracked& t) {
             return t.id == claim.first;
           });
  });
}
}  // namespace

Autoplayer::Autoplayer(Engine& engine, SkillProfile profile, std::uint64_t seed)
    : engine_(engine), profile_(std::move(profile)), noise_(seed) {
  if (profile_.fingerOffset > 0)
    fingerOffset_ = static_cast<float>(noise_.gaussian()) * profile_.fingerOffset;
  if (profile_.learnsRules) knowsPigeons_ = knowsBounce_ = false;
}

bool Autoplayer::proceed(HeadlessDriver& driver) {
  static constexpr std::string_view kMoveOn[] = {"PlayButton", "NextButton", "FinaleGoOn",
                                                 "SkipButton", "RestartButton"};
  static constexpr std::string_view kContinue[] = {"ContinueButton"};
  // The continue offer is taken before anything else is tapped, when that is asked for.
  if (takeContinue && tapWhenShown(driver, kContinue)) return true;
  return keepPlaying && tapWhenShown(driver, kMoveOn);
}

bool Autoplayer::tapWhenShown(HeadlessDriver& driver, std::span<const std::string_view> names) {
  constexpr double kShownFor = 1.0;  // seconds: panels animate in before they take taps
  for (auto& o : engine_.objects()) {
    if (std::find(names.begin(), names.end(), o->name) == names.end()) continue;
    const UIButton* button = o->get<UIButton>();
    const UIRect* rect = o->get<UIRect>();
    if (!button || !rect || !button->interactable || !o->activeInHierarchy() || o->destroying() ||
        rect->screenW <= 0 || rect->screenH <= 0) {
      shownSince_.erase(o->id());
      continue;
    }
    auto [it, added] = shownSince_.try_emplace(o->id(), engine_.time());
    if (engine_.time() - it->second < kShownFor) continue;
    driver.tap({rect->screenX + rect->screenW * 0.5f, rect->screenY + rect->screenH * 0.5f});
    shownSince_.erase(it);
    proceedAfter_ = engine_.time() + kShownFor;
    return true;
  }
  return false;
}

void Autoplayer::beforeFrame(HeadlessDriver& driver) {
  // A left scene's buttons and targets are gone for good.
  if (engine_.sceneLoadCount() != sceneLoads_) {
    sceneLoads_ = engine_.sceneLoadCount();
    shownSince_.clear();
    claimedUntil_.clear();
  }
  if ((keepPlaying || takeContinue) && engine_.time() >= proceedAfter_ && proceed(driver)) return;
  if (profile_.perfect)
    perfectFrame(driver);
  else
    humanFrame(driver);
}

void Autoplayer::tapAt(HeadlessDriver& driver, float worldX) {
  Vec3 s =
      engine_.camera().worldToScreen({worldX, 0, 0}, engine_.screenWidth(), engine_.screenHeight());
  const float right = static_cast<float>(engine_.screenWidth()) - 1;
  driver.tap({std::clamp(s.x, 0.0f, right), 1.0f});
  ++taps_;
}

void Autoplayer::perfectFrame(HeadlessDriver& driver) {
  noteAppearances();
  if (engine_.time() < nextTapTime_) return;
  if (!engine_.findObjectOfType<GameManager>() || levelState().currentKnifeCount() <= 0) return;
  const std::vector<Tracked> all = livingFlyers(engine_);
  const float dt = static_cast<float>(driver.dt());
  const ShotSearch search{dt, knifeSpeed(), 0};
  const double now = engine_.time();
  forgetClaims(claimedUntil_, all, now);
  auto shot = search.best(all, [&](const Tracked& t) {
    auto it = claimedUntil_.find(t.id);
    return seen(t.id) && (it == claimedUntil_.end() || it->second <= now);
  });
  if (!shot) return;
  const auto [x, from, frames, target] = *shot;
  if (search.pigeonInTheWay(all, x, frames, [](const Tracked&) { return true; })) return;
  tapAt(driver, x);
  claimedUntil_[target] = now + frames * dt + 0.25;
  nextTapTime_ = now + kPerfectTapInterval;
}

// A person plans a tap a little ahead and lands it early or late by the timing error; the aim
// error moves it sideways. Targets and pigeons are seen a reaction time after they appear.
void Autoplayer::humanFrame(HeadlessDriver& driver) {
  noteAppearances();
  learnRules();
  const double now = engine_.time();
  if (planned_) {
    if (now + 1e-9 < planned_->time) return;
    tapAt(driver, planned_->x);
    nextTapTime_ =
        now + profile_.minTapInterval * (panicking() ? profile_.panicIntervalScale : 1.0);
    planned_.reset();
    return;
  }
  const float dt = static_cast<float>(driver.dt());
  const double lead = 2 * profile_.timingError;
  const int leadFrames = static_cast<int>(std::ceil(lead / dt));
  // The planned moment is leadFrames ahead; its error may bring it forward by up to `lead`.
  if (now + leadFrames * dt - lead < nextTapTime_ - 1e-9) return;
  if (!engine_.findObjectOfType<GameManager>() || levelState().currentKnifeCount() <= 0) return;

  const std::vector<Tracked> all = livingFlyers(engine_);
  forgetClaims(claimedUntil_, all, now);
  // Knowing their aim wanders, a person keeps two aim deviations more room from a pigeon, and
  // half of it while a pigeon keeps them waiting.
  const double waited = blockedSince_ ? now - *blockedSince_ : 0;
  const float room =
      profile_.aimError * static_cast<float>(2 - std::min(1.0, waited / kPatienceSeconds));
  const ShotSearch search{dt, knifeSpeed(), leadFrames, room, knowsBounce_};
  auto shot = search.best(all, [&](const Tracked& t) {
    auto it = claimedUntil_.find(t.id);
    return seen(t.id) && (it == claimedUntil_.end() || it->second <= now);
  });
  if (!shot) return;
  const auto [x, from, frames, target] = *shot;
  // One who does not know the pigeon rule throws past pigeons as if they were not there. A
  // pigeon that showed no later than the target is noticed in the look that found the target.
  auto since = [&](std::uint64_t id) {
    auto it = visibleSince_.find(id);
    return it == visibleSince_.end() ? std::numeric_limits<double>::infinity() : it->second.since;
  };
  const double targetSince = since(target);  // a lambda may not name a structured binding
  auto avoided = [&](const Tracked& p) {
    return knowsPigeons_ && (seen(p.id) || since(p.id) <= targetSince + 1e-9);
  };
  if (search.pigeonInTheWay(all, x, frames, avoided)) {
    if (!blockedSince_) blockedSince_ = now;
    return;
  }
  blockedSince_.reset();

  const double error = std::clamp(noise_.gaussian() * profile_.timingError, -lead, lead);
  const double when = std::max(now + leadFrames * dt + error, nextTapTime_);
  float meet = x;
  if (profile_.leadError > 0 || profile_.leadBias != 0) {
    // The lead is judged from the target's motion now: too little or too much, the more so
    // the faster it flies.
    const double gain = 1 + profile_.leadBias + profile_.leadError * noise_.gaussian();
    meet = from + static_cast<float>(gain) * (x - from);
  }
  const float spread = profile_.aimError * (panicking() ? profile_.panicAimScale : 1.0f);
  const float aimed = meet + static_cast<float>(noise_.gaussian()) * spread + fingerOffset_;
  planned_ = PlannedTap{when, aimed};
  claimedUntil_[target] = when + frames * dt + 0.25;
}

void Autoplayer::noteAppearances() {
  const double now = engine_.time();
  std::unordered_map<std::uint64_t, Sighting> still;
  for (auto& o : engine_.objects()) {
    if (!o->get<Target>()) continue;
    if (!o->activeInHierarchy() || o->destroying()) continue;
    auto* sprite = o->get<SpriteRenderer>();
    if (!sprite || !sprite->enabled()) continue;
    auto it = visibleSince_.find(o->id());
    // A person hesitates over which target to take, not over noticing a pigeon in the way; one
    // who looks away misses both.
    const bool pigeon = o->get<Target>()->wrongHit;
    const bool mayHesitate = !pigeon || profile_.attentionLapses;
    still[o->id()] = it == visibleSince_.end()
                         ? Sighting{now, noise_.reaction(profile_, mayHesitate)}
                         : it->second;
  }
  visibleSince_ = std::move(still);
}

// A target shown this very frame may not have run its start step yet (a bat pops in hidden and
// still first): it counts from the next frame on, even for the perfect player.
bool Autoplayer::seen(std::uint64_t id) const {
  auto it = visibleSince_.find(id);
  if (it == visibleSince_.end()) return false;
  const double shown = engine_.time() - it->second.since;
  const double reaction = it->second.reaction * (panicking() ? profile_.panicReactionScale : 1.0);
  return shown > 1e-9 && shown + 1e-9 >= reaction;
}

bool Autoplayer::panicking() const {
  return profile_.panicKnives > 0 && levelState().currentKnifeCount() <= profile_.panicKnives;
}

void Autoplayer::learnRules() {
  if (!knowsPigeons_ && (levelState().pigeonDead() || hintShown("pigeon"))) knowsPigeons_ = true;
  if (knowsBounce_) return;
  for (auto& o : engine_.objects()) {
    // A knife of its own knocked spinning off a stuck one: stopped, loose, its box off.
    const Knife* k = o->get<Knife>();
    const auto* box = o->get<BoxCollider2D>();
    if (k && k->stop && o->tag == "knife" && !o->parent() && box && !box->enabled()) {
      knowsBounce_ = true;
      return;
    }
  }
  knowsBounce_ = hintShown("bounce");
}

}  // namespace sky
