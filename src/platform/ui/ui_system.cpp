#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

// The search starts at the parent, so a canvas nested in another is no root and is laid out as an
// ordinary child.
bool hasCanvasAncestor(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->get<Canvas>()) return true;
  return false;
}

bool isInside(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// How far a drag may pull the list past its first or last panel, in panels.
constexpr float kOverscroll = 0.25f;

}  // namespace

void UISystem::track(GameObject& o) {
  if (!o.get<Canvas>()) return;
  // The same object can arrive both through onObjectsAdded and through the first-frame scan, so
  // duplicates are dropped here.
  if (std::find(canvases_.begin(), canvases_.end(), &o) == canvases_.end()) canvases_.push_back(&o);
}

void UISystem::onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) {
  for (GameObject* o : objs) track(*o);
}

void UISystem::onObjectsDestroyed(Engine&, const std::vector<GameObject*>&) {
  // Every object being freed is marked; the list is short, the dead list may be a whole scene.
  std::erase_if(canvases_, [](const GameObject* o) { return o->destroying(); });
  // These lists hold raw pointers that may now dangle; the next layout rebuilds them.
  roots_.clear();
  hits_.clear();
  shifts_.clear();
}

void UISystem::beforeUpdate(Engine& engine) {
  handleFrame(engine, engine.deltaTime());
}

void UISystem::handleFrame(Engine& engine, float dt) {
  if (!scanned_) {
    // Objects that were live before the system was added.
    for (auto& o : engine.objects()) track(*o);
    scanned_ = true;
  }
  dt_ = dt;
  pressHit_ = nullptr;
  updateDrag(engine);
  layout(engine);
  dispatchPointer(engine);
  dispatchKeys(engine);
}

void UISystem::layout(Engine& engine) {
  const float W = static_cast<float>(engine.screenWidth());
  const float H = static_cast<float>(engine.screenHeight());

  roots_.clear();
  for (GameObject* c : canvases_)
    if (!c->destroying() && !hasCanvasAncestor(*c)) roots_.push_back(c);
  // Stable by creation order within one sorting order; a few canvases, no allocation.
  for (std::size_t i = 1; i < roots_.size(); ++i)
    for (std::size_t j = i; j > 0 && roots_[j - 1]->get<Canvas>()->sortingOrder >
                                         roots_[j]->get<Canvas>()->sortingOrder;
         --j)
      std::swap(roots_[j - 1], roots_[j]);

  hits_.clear();
  shifts_.clear();
  for (GameObject* root : roots_) {
    Canvas* canvas = root->get<Canvas>();
    float scale = canvas->scaleFor(W, H);
    canvas->scale = scale;
    if (UIRect* r = root->get<UIRect>()) {
      r->screenX = 0;
      r->screenY = 0;
      r->screenW = W;
      r->screenH = H;
    }
    root->setPosition({W * 0.5f, H * 0.5f, root->position().z});
    // An inactive canvas still gets its rectangles, but adds no pointer targets and its lists do
    // not snap.
    bool active = canvas->enabled() && root->activeInHierarchy();
    layoutChildren(*root, Box{0, 0, W, H, 1, 1}, scale, active);
  }
}

void UISystem::layoutChildren(GameObject& o, const Box& box, float canvasScale, bool active) {
  if (active) {
    if (UIButton* b = o.get<UIButton>(); b && b->enabled())
      hits_.push_back({Hit::Kind::Button, b, box.x, box.y, box.w, box.h, canvasScale * box.scaleX});
    if (ScrollSnap* s = o.get<ScrollSnap>(); s && s->enabled()) {
      hits_.push_back({Hit::Kind::Scroll, s, box.x, box.y, box.w, box.h, canvasScale * box.scaleX});
      if (drag_.scroll.get() != s) {
        float target = static_cast<float>(s->targetPanel()) * s->panelSpacing;
        float k = std::min(1.0f, s->snapSpeed * dt_);
        s->scrollX += (target - s->scrollX) * k;
        if (std::fabs(target - s->scrollX) < 0.01f) s->scrollX = target;
      }
    }
  }
  if (ScrollSnap* s = o.get<ScrollSnap>(); s && s->content)
    shifts_.push_back({s->content.get(), s->scrollX});

  float shift = 0;
  for (const ContentShift& cs : shifts_)
    if (cs.content == &o) shift = cs.scrollX;

  // A row: the active children's widths and gaps, centred on this element.
  const UIRow* row = o.get<UIRow>();
  if (row && !row->enabled()) row = nullptr;
  float cursor = 0;
  if (row) {
    float total = 0;
    int n = 0;
    for (GameObject* child : o.children())
      if (const UIRect* r = child->get<UIRect>();
          r && child->activeSelf() && !child->destroying()) {
        total += r->size.x * std::fabs(child->localScale().x);
        ++n;
      }
    total += row->spacing * static_cast<float>(std::max(0, n - 1));
    cursor = -total * 0.5f;
  }

  for (GameObject* child : o.children()) {
    if (child->destroying()) continue;
    Box cb = box;
    if (UIRect* r = child->get<UIRect>()) {
      Vec3 ls = child->localScale();
      cb.scaleX = box.scaleX * ls.x;
      cb.scaleY = box.scaleY * ls.y;
      cb.w = r->size.x * canvasScale * std::fabs(cb.scaleX);
      cb.h = r->size.y * canvasScale * std::fabs(cb.scaleY);
      float pivotX = box.x + r->anchor.x * box.w + (r->offset.x - shift) * canvasScale * box.scaleX;
      if (row && child->activeSelf()) {
        const float width = r->size.x * std::fabs(ls.x);
        pivotX = box.x + 0.5f * box.w + (cursor + r->pivot.x * width) * canvasScale * box.scaleX;
        cursor += width + row->spacing;
      }
      float pivotY = box.y + r->anchor.y * box.h + r->offset.y * canvasScale * box.scaleY;
      cb.x = pivotX - r->pivot.x * cb.w;
      cb.y = pivotY - r->pivot.y * cb.h;
      r->screenX = cb.x;
      r->screenY = cb.y;
      r->screenW = cb.w;
      r->screenH = cb.h;
      r->screenScale = std::fabs(cb.scaleY);
      child->setPosition({cb.x + cb.w * 0.5f, cb.y + cb.h * 0.5f, child->position().z});
    }
    layoutChildren(*child, cb, canvasScale, active && child->activeSelf());
  }
}

void UISystem::dispatchPointer(Engine& engine) {
  Input& in = engine.input();
  if (in.pointerDown()) {
    Vec2 p = in.pointerPosition();
    int button = -1, scroll = -1;
    for (int i = static_cast<int>(hits_.size()) - 1; i >= 0 && (button < 0 || scroll < 0); --i) {
      const Hit& h = hits_[static_cast<std::size_t>(i)];
      if (p.x < h.x || p.x > h.x + h.w || p.y < h.y || p.y > h.y + h.h) continue;
      if (h.kind == Hit::Kind::Button && button < 0) button = i;
      if (h.kind == Hit::Kind::Scroll && scroll < 0) scroll = i;
    }
    UIButton* b =
        button >= 0 ? static_cast<UIButton*>(hits_[std::size_t(button)].component) : nullptr;
    if (scroll >= 0) {
      const Hit& h = hits_[static_cast<std::size_t>(scroll)];
      auto* s = static_cast<ScrollSnap*>(h.component);
      // A button above the list but not in it (a popup) keeps the press for itself.
      if (!b || button < scroll || isInside(b->gameObject(), s->gameObject())) {
        s->dragging = true;
        s->dragStartX = p.x;
        s->dragStartScroll = s->scrollX;
        drag_.scroll = s;
        // A scale of zero would otherwise make updateDrag divide by zero.
        drag_.pixelsPerUnit = h.pixelsPerUnit != 0 ? h.pixelsPerUnit : 1.0f;
        drag_.startTime = engine.time();
        drag_.startPanel = s->targetPanel();
      }
    }
    if (b) {
      pressHit_ = b;
      pressed_ = b;
      pressAt_ = p;
    }
  }
  // A pointer no longer held ends the drag even if no release was reported.
  if (drag_.scroll && (in.pointerUp() || !in.pointerHeld())) endDrag(engine);
  followPress(engine);  // last: the operation may change the UI
}

void UISystem::followPress(Engine& engine) {
  UIButton* b = pressed_.get();
  if (!b) return;
  Input& in = engine.input();
  const Vec2 p = in.pointerPosition();
  // On a 540 x 960 screen the default share allows 13.5 pixels.
  const float slop =
      tapSlopShare * static_cast<float>(std::min(engine.screenWidth(), engine.screenHeight()));
  if ((p - pressAt_).length() > slop) {
    pressed_ = nullptr;  // a drag now, not a tap
    return;
  }
  if (!in.pointerUp() && in.pointerHeld()) return;
  // Let go before the button's code runs, so one press fires at most once.
  pressed_ = nullptr;
  if (!isOver(*b, p)) return;
  if (b->interactable)
    b->press();
  else
    b->refuse();
}

void UISystem::setFocus(UIButton* b) {
  if (UIButton* old = focus_.get()) old->focused = false;
  focus_ = b;
  if (b) b->focused = showFocus_;
}

void UISystem::dispatchKeys(Engine& engine) {
  using Key = Input::Key;
  Input& in = engine.input();
  if (in.pointerDown()) showFocus_ = false;  // a touch or a click: no ring until the next key
  const float W = static_cast<float>(engine.screenWidth());
  const float H = static_cast<float>(engine.screenHeight());
  panel_.clear();
  ScrollSnap* list = nullptr;
  for (const Hit& h : hits_) {
    const bool onScreen = h.x < W && h.y < H && h.x + h.w > 0 && h.y + h.h > 0;
    if (h.kind == Hit::Kind::Scroll) {
      if (onScreen) list = static_cast<ScrollSnap*>(h.component);
      continue;
    }
    auto* b = static_cast<UIButton*>(h.component);
    if (b->focusBarrier) {
      panel_.clear();
      list = nullptr;
    }
    if (b->focusable && !b->focusBarrier && onScreen) panel_.push_back(b);
  }
  UIButton* focus = focus_.get();
  if (focus && std::find(panel_.begin(), panel_.end(), focus) == panel_.end()) focus = nullptr;
  const bool anyKey = in.keyPressed(Key::Left) || in.keyPressed(Key::Right) ||
                      in.keyPressed(Key::Up) || in.keyPressed(Key::Down) ||
                      in.keyPressed(Key::Next) || in.keyPressed(Key::Confirm) ||
                      in.keyPressed(Key::Back);
  if (anyKey && !panel_.empty()) showFocus_ = true;
  if (!focus && !panel_.empty() && showFocus_) {
    focus = panel_.front();
    for (UIButton* b : panel_)
      if (b->focusFirst) focus = b;
  }
  auto step = [&](int by) {
    if (panel_.empty()) return;
    const auto n = static_cast<int>(panel_.size());
    auto at = std::find(panel_.begin(), panel_.end(), focus);
    int i = at == panel_.end() ? 0 : static_cast<int>(at - panel_.begin());
    focus = panel_[static_cast<std::size_t>(((i + by) % n + n) % n)];
  };
  // The key that brought the focus up only shows it, unless it is Confirm or Back.
  const bool firstShow = anyKey && !focus_.get();
  if (!panel_.empty()) {
    for (Key k : {Key::Up, Key::Down, Key::Next, Key::Left, Key::Right}) {
      if (!in.keyPressed(k)) continue;
      in.consumeKey(k);
      const bool sideways = k == Key::Left || k == Key::Right;
      const int by = k == Key::Up || k == Key::Left ? -1 : 1;
      if (sideways && list && !list->dragging)
        list->goToPanel(std::clamp(list->targetPanel() + by, 0, list->panelCount() - 1));
      else if (!firstShow)
        step(by);
    }
  }
  setFocus(focus);
  if (in.keyPressed(Key::Back)) {
    in.consumeKey(Key::Back);
    auto back = std::find_if(panel_.begin(), panel_.end(), [](UIButton* b) { return b->backKey; });
    if (back != panel_.end())
      (*back)->interactable ? (*back)->press() : (*back)->refuse();
    else
      in.requestPause();
  }
  if (in.keyPressed(Key::Pause)) {
    in.consumeKey(Key::Pause);
    in.requestPause();
  }
  if (in.keyPressed(Key::Confirm) && focus) {
    in.consumeKey(Key::Confirm);
    focus->interactable ? focus->press() : focus->refuse();  // last: it may change the UI
  }
}

bool UISystem::isOver(const UIButton& b, Vec2 p) const {
  for (const Hit& h : hits_)
    if (h.component == &b) return p.x >= h.x && p.x <= h.x + h.w && p.y >= h.y && p.y <= h.y + h.h;
  return false;  // hidden or switched off since the press
}

void UISystem::updateDrag(Engine& engine) {
  ScrollSnap* s = drag_.scroll.get();
  if (!s) return;
  // A list switched off in mid-drag is dropped without choosing a new target panel.
  if (!s->enabled() || !s->gameObject().activeInHierarchy()) {
    s->dragging = false;
    drag_.scroll = nullptr;
    return;
  }
  float dx = engine.input().pointerPosition().x - s->dragStartX;
  // Three panels spaced 100 apart allow -25 to 225. Negative spacing swaps the two limits, hence
  // the min and max below, as std::clamp needs them ordered.
  float limitLow = -kOverscroll * s->panelSpacing;
  float limitHigh =
      (static_cast<float>(std::max(0, s->panelCount() - 1)) + kOverscroll) * s->panelSpacing;
  // Moving left raises scrollX: 60 pixels at 2 pixels per unit add 30.
  s->scrollX = std::clamp(s->dragStartScroll - dx / drag_.pixelsPerUnit,
                          std::min(limitLow, limitHigh), std::max(limitLow, limitHigh));
}

void UISystem::endDrag(Engine& engine) {
  updateDrag(engine);  // the release position counts
  // Read after updateDrag, which may have just dropped the list.
  ScrollSnap* s = drag_.scroll.get();
  drag_.scroll = nullptr;
  if (!s) return;
  s->dragging = false;
  int n = s->panelCount();
  // With no panels the clamp below would have its limits reversed, and zero spacing would divide
  // by zero.
  if (n == 0 || s->panelSpacing == 0) return;
  float moved = s->scrollX - s->dragStartScroll;
  double elapsed = engine.time() - drag_.startTime;
  int index;
  // At spacing 100, a drag of 8 units released within 0.3 s steps one panel from where it began.
  // Negative spacing reverses the step.
  if (elapsed <= quickSwipeSeconds &&
      std::fabs(moved) >= quickSwipeShare * std::fabs(s->panelSpacing))
    index = drag_.startPanel + ((moved > 0) == (s->panelSpacing > 0) ? 1 : -1);
  else
    index = static_cast<int>(std::lround(s->scrollX / s->panelSpacing));
  // A backward swipe on the first panel gives -1 and stays at 0.
  s->setTargetFromDrag(std::clamp(index, 0, n - 1));
}

}  // namespace sky
