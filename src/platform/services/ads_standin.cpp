#include "platform/services/ads_standin.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace sky {
namespace {
// Built at first use, so ads() works even if setAds was not called.
std::unique_ptr<AdsService>& current() {
  static std::unique_ptr<AdsService> s = std::make_unique<StandInAds>();
  return s;
}

// The close control of the overlay.
class AdOverlay : public Behaviour {
 public:
  void Close() {
    // Does nothing when another kind of service is installed.
    if (auto* s = dynamic_cast<StandInAds*>(&ads())) s->close();
  }
  // Target for the shade's button, whose clicks should have no effect.
  void Absorb() {}
  static void describe(Schema<AdOverlay>& s) {
    // These names must match the strings that buildOverlay puts into onClick.
    s.op("Close", &AdOverlay::Close).op("Absorb", &AdOverlay::Absorb);
  }
};
}  // namespace

AdsService& ads() {
  return *current();
}
// Destroys the previous service, so references obtained from ads() before this call end here. The
// new one must not be null, because ads() dereferences it.
void setAds(std::unique_ptr<AdsService> s) {
  current() = std::move(s);
}

// Leaves out untouched when the text is unknown.
bool parseAdsMode(const std::string& t, AdsMode& out) {
  if (t == "always-ready")
    out = AdsMode::AlwaysReady;
  else if (t == "never-ready")
    out = AdsMode::NeverReady;
  else if (t == "failing")
    out = AdsMode::Failing;
  else if (t == "skipping")
    out = AdsMode::Skipping;
  else
    return false;
  return true;
}

void StandInAds::initialize(const std::string& gameId, bool testMode) {
  if (initialized_) return;  // a second initialisation does nothing
  gameId_ = gameId;
  testMode_ = testMode;
  initialized_ = true;
  sinceInit_ = 0;
  std::string line = "ads: stand-in service initialised (game ";
  line += gameId;
  line += testMode ? ", test mode)" : ")";
  logInfo(line);
}

void StandInAds::addListener(Behaviour& owner, AdsListener& listener) {
  // Every scene adds its own; those of scenes already left go now, not at the next ad event,
  // which a player who never watches one never causes.
  std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
  listeners_.push_back({Ref<Component>(&owner), &listener});
}

bool StandInAds::isReady(const std::string&) const {
  // The placement id is ignored: all placements become ready together. The small tolerance absorbs
  // rounding, as thirty steps of 1/60 may add up to just under 0.5.
  return initialized_ && !showing_ && settings_.mode != AdsMode::NeverReady &&
         sinceInit_ + 1e-9 >= settings_.readyDelay;
}

template <class F>
void StandInAds::notify(F&& f) {
  // Listeners of scenes already left are skipped: their objects are gone.
  std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
  // Iterates over a copy, since a callback may add listeners or start another notify, which
  // changes the list. The owner is tested again before each call because an earlier callback may
  // have destroyed it.
  auto snapshot = listeners_;
  for (auto& l : snapshot) {
    Component* c = l.owner.get();
    if (c && !c->gameObject().destroying()) f(*l.listener);
  }
}

void StandInAds::show(const std::string& placementId) {
  if (!isReady(placementId)) return;
  // State is set before listeners hear of the start, so a nested show from a callback is refused
  // by isReady.
  showing_ = true;
  elapsed_ = 0;
  placement_ = placementId;
  if (Engine* e = Engine::currentOrNull()) e->setSuspended(true);
  if (settings_.overlay && Engine::currentOrNull()) buildOverlay();
  notify([&](AdsListener& l) { l.OnAdsDidStart(placementId); });
}

void StandInAds::tick(double dt) {
  if (!initialized_) return;
  sinceInit_ += dt;
  if (!readyAnnounced_ && isReady("")) {
    // Set before notifying and not reset, so readiness is announced once per service; a listener
    // added later gets no OnAdsReady.
    readyAnnounced_ = true;
    notify([this](AdsListener& l) {
      for (const std::string& p : settings_.placements) l.OnAdsReady(p);
    });
  }
  if (!showing_) return;
  elapsed_ += dt;
  if (settings_.mode == AdsMode::Failing && elapsed_ >= 0.5) {
    // A failing video gives listeners two calls: the error first, then OnAdsDidFinish with Failed.
    notify([](AdsListener& l) { l.OnAdsDidError("stand-in video failed to play"); });
    finish(ShowResult::Failed);
  } else if (settings_.mode == AdsMode::Skipping && elapsed_ >= 1.0) {
    finish(ShowResult::Skipped);
  } else if (elapsed_ >= settings_.videoSeconds) {
    finish(ShowResult::Finished);
  } else {
    updateOverlay();
  }
}

void StandInAds::close() {
  if (showing_) finish(ShowResult::Skipped);
}

// The order matters: the video is marked over, the overlay dropped and the engine resumed before
// listeners are told, so a callback meets a running game and may even call show again. That would
// overwrite placement_, hence the copy.
void StandInAds::finish(ShowResult result) {
  showing_ = false;
  if (GameObject* o = overlay_.get()) destroy(*o);
  overlay_ = nullptr;
  if (Engine* e = Engine::currentOrNull()) e->setSuspended(false);
  std::string p = placement_;
  notify([&](AdsListener& l) { l.OnAdsDidFinish(p, result); });
}

void StandInAds::buildOverlay() {
  Engine& e = Engine::current();
  // Registered on the first overlay; later ones find it there.
  if (!Registry::instance().has<AdOverlay>()) Registry::instance().add<AdOverlay>("AdOverlay");
  GameObject& root = e.createObject("AdOverlay");
  e.dontDestroyOnLoad(root);
  root.add<Canvas>().sortingOrder = 1000;
  root.add<AdOverlay>();
  auto element = [&](const char* name, Vec2 anchor, Vec2 size, Vec2 offset) -> GameObject& {
    GameObject& o = e.createObject(name, &root);
    auto& r = o.add<UIRect>();
    r.anchor = anchor;
    r.size = size;
    r.offset = offset;
    return o;
  };
  GameObject& shade = element("Shade", {0.5f, 0.5f}, {4000, 4000}, {});
  auto& img = shade.add<UIImage>();
  img.sprite.name = "ui_white";
  img.color = {0.02f, 0.02f, 0.06f, 0.94f};
  shade.add<UIButton>().onClick.push_back({ObjectRef(&root), "Absorb"});
  GameObject& title = element("Title", {0.5f, 0.62f}, {900, 120}, {});
  auto& tt = title.add<UIText>();
  tt.text = "Rewarded video";
  tt.fontSize = 72;
  GameObject& count = element("Count", {0.5f, 0.5f}, {900, 200}, {});
  count.add<UIText>().fontSize = 140;
  GameObject& barBack = element("BarBack", {0.5f, 0.4f}, {800, 40}, {});
  auto& bb = barBack.add<UIImage>();
  bb.sprite.name = "ui_white";
  bb.color = {0.25f, 0.25f, 0.3f, 1};
  // Starts with no width. The offset of -400 is half the 800 of the bar's background, and with the
  // pivot on the left edge the bar grows rightwards from the background's left end.
  GameObject& bar = element("Bar", {0.5f, 0.4f}, {0, 40}, {-400, 0});
  auto& bi = bar.add<UIImage>();
  bi.sprite.name = "ui_white";
  bi.color = {1.0f, 0.78f, 0.2f, 1};
  bar.get<UIRect>()->pivot = {0, 0.5f};
  GameObject& closeBtn = element("Close", {0.9f, 0.94f}, {120, 120}, {});
  auto& ci = closeBtn.add<UIImage>();
  ci.sprite.name = "ui_button_round";
  closeBtn.add<UIButton>().onClick.push_back({ObjectRef(&root), "Close"});
  GameObject& x = element("X", {0.5f, 0.5f}, {120, 120}, {});
  // Made under the root like the others, then moved below the button so that it is placed relative
  // to it.
  x.setParentKeepLocal(&closeBtn);
  x.add<UIText>().text = "X";
  overlay_ = ObjectRef(&root);
  // Fills in the countdown before the first tick; overlay_ must be set by then.
  updateOverlay();
}

void StandInAds::updateOverlay() {
  GameObject* root = overlay_.get();
  if (!root) return;
  double left = std::max(0.0, settings_.videoSeconds - elapsed_);
  if (GameObject* c = root->findChild("Count")) {
    char buf[16];
    // Rounds up, so 2.5 seconds left shows 3 and 0 shows only at the end.
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(left + 0.999));
    // Only touch the text when it changes, so the text cache is not churned.
    auto* t = c->get<UIText>();
    if (t->text != buf) t->text = buf;
  }
  if (GameObject* b = root->findChild("Bar"))
    b->get<UIRect>()->size.x =
        static_cast<float>(800 * std::min(1.0, elapsed_ / settings_.videoSeconds));
}

// The engine should call just one of these two hooks in a frame, or time would count twice.
void AdsTicker::afterUpdate(Engine&, double dt) {
  if (auto* s = dynamic_cast<StandInAds*>(&ads())) s->tick(dt);
}
void AdsTicker::suspendedStep(Engine&, double dt) {
  if (auto* s = dynamic_cast<StandInAds*>(&ads())) s->tick(dt);
}

}  // namespace sky
