#include "stage/hint_guide.h"

#include <algorithm>

#include "level/level_state.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "profile/hints.h"
#include "stage/game_manager.h"
#include "stage/hint_card.h"

namespace sky {

namespace {
bool untilThrow(const HintCard& c) {
  return c.showSeconds <= 0;
}
bool isBigBat(const GameObject& o) {
  return o.tag == "bigBat" || o.tag == "middleBat";
}
}  // namespace

void HintGuide::describe(Schema<HintGuide>& s) {
  s.field("gameManager", &HintGuide::gameManager);
}

void HintGuide::start() {
  for (GameObject* child : gameObject().children())
    if (auto* card = child->get<HintCard>()) {
      cards_.emplace_back(card);
      child->setActive(false);
    }
  levelState().listen(*this, [this](const LevelEvent& e) { heard(e); });
}

GameManager* HintGuide::controller() const {
  GameObject* o = gameManager.get();
  return o ? o->get<GameManager>() : engine().findObjectOfType<GameManager>();
}

HintCard* HintGuide::cardFor(std::string_view hint) const {
  for (const Ref<HintCard>& c : cards_)
    if (HintCard* card = c.get(); card && card->hint == hint) return card;
  return nullptr;
}

const HintCard* HintGuide::showing(std::string_view hint) const {
  for (const Shown& s : shown_)
    if (const HintCard* card = s.card.get(); card && card->hint == hint && s.since >= 0)
      return card;
  return nullptr;
}

bool HintGuide::offer(std::string_view hint, GameObject* target, bool now) {
  if (!levelState().hintsOn() || hintShown(hint)) return false;
  HintCard* card = cardFor(hint);
  if (!card) return false;
  if (std::any_of(shown_.begin(), shown_.end(),
                  [&](const Shown& s) { return s.card.get() == card; }))
    return false;
  // One timed card at a time: a wave's hint takes the place of one that is up (its wave waits
  // for it), any other waits its turn. The tap card stays up until the throw.
  if (now && !untilThrow(*card))
    std::erase_if(shown_, [](const Shown& s) {
      HintCard* c = s.card.get();
      if (c && untilThrow(*c)) return false;
      if (c) c->gameObject().setActive(false);
      return true;
    });
  shown_.push_back({card, target, -1});
  place(shown_.back());
  return true;
}

double HintGuide::beforeWave(GameObject& phase) {
  if (!levelState().hintsOn()) return 0;
  // Child 0 holds the wave's counted targets, child 1 its pigeons.
  if (GameObject* pigeons = phase.child(1); pigeons && pigeons->childCount() > 0)
    if (offer("pigeon", pigeons->child(0), true)) return cardFor("pigeon")->holdSeconds;
  if (GameObject* targets = phase.child(0))
    for (GameObject* t : targets->children())
      if (isBigBat(*t)) {
        if (offer("bigBat", t, true)) return cardFor("bigBat")->holdSeconds;
        break;
      }
  return 0;
}

void HintGuide::heard(const LevelEvent& e) {
  switch (e.kind) {
    case LevelEventKind::KnifeThrown:
      std::erase_if(shown_, [](const Shown& s) {
        HintCard* c = s.card.get();
        if (c && !untilThrow(*c)) return false;
        if (c) c->gameObject().setActive(false);
        return true;
      });
      break;
    case LevelEventKind::KnifeBounced:
      offer("bounce", nullptr, false);
      break;
    case LevelEventKind::RageStarted:
      offer("rage", nullptr, false);
      break;
    default:
      break;
  }
}

// Over the target, as far as the screen allows; the card's arrow points down at it.
void HintGuide::place(Shown& s) {
  HintCard* card = s.card.get();
  GameObject* target = s.target.get();
  if (!card || !target || card->pointAbove == 0) return;
  auto* rect = card->gameObject().get<UIRect>();
  const Canvas* canvas = gameObject().get<Canvas>();
  if (!rect || !canvas || canvas->scale <= 0) return;
  Engine& e = engine();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  const Vec3 at = e.camera().worldToScreen(target->position(), e.screenWidth(), e.screenHeight());
  const float halfW = std::max(0.0f, w / (2 * canvas->scale) - rect->size.x / 2);
  const float halfH = std::max(0.0f, h / (2 * canvas->scale) - rect->size.y / 2);
  const Vec2 wanted{(at.x - w / 2) / canvas->scale,
                    (at.y - h / 2) / canvas->scale + card->pointAbove};
  rect->offset = {std::clamp(wanted.x, -halfW, halfW), std::clamp(wanted.y, -halfH, halfH)};
  if (GameObject* arrow = card->arrow.get())
    if (auto* a = arrow->get<UIRect>()) {
      const float room = std::max(0.0f, (rect->size.x - a->size.x) / 2);
      a->offset.x = std::clamp(wanted.x - rect->offset.x, -room, room);
    }
}

void HintGuide::hideAll() {
  for (const Shown& s : shown_)
    if (HintCard* c = s.card.get()) c->gameObject().setActive(false);
  shown_.clear();
}

void HintGuide::update() {
  GameManager* gm = controller();
  if (!levelState().hintsOn() || !gm) return;
  // The verdict's panels have the screen to themselves.
  if (gm->stageWon || gm->knifeHitCheck) {
    hideAll();
    return;
  }
  if (!tapOffered_ && !gm->stopKnifeHit) {
    tapOffered_ = true;
    offer("tap", nullptr, true);
  }
  const double now = engine().time();
  bool timedUp = std::any_of(shown_.begin(), shown_.end(), [](const Shown& s) {
    return s.since >= 0 && s.card && !untilThrow(*s.card);
  });
  // Oldest first: a timed card waiting behind another comes up once that one is down.
  for (auto it = shown_.begin(); it != shown_.end();) {
    HintCard* card = it->card.get();
    if (card) place(*it);
    if (card && it->since < 0) {
      if (untilThrow(*card) || !timedUp) {
        // Put up a frame after it was placed, so that it is drawn where it belongs from the
        // start; stored now, not at the stage's end: a run that stops here has still seen it.
        timedUp = timedUp || !untilThrow(*card);
        card->gameObject().setActive(true);
        it->since = now;
        markHintShown(card->hint);
      }
      ++it;
      continue;
    }
    if (card && (untilThrow(*card) || now - it->since < card->showSeconds)) {
      ++it;
      continue;
    }
    if (card) {
      card->gameObject().setActive(false);
      timedUp = false;  // the one timed card that was up
    }
    it = shown_.erase(it);
  }
}

}  // namespace sky
