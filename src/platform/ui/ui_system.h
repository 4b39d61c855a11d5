#pragma once
// Lays out the UI canvases every frame and turns the primary pointer into button presses and
// scroll-snap drags.
//
// Layout: a canvas covers the whole screen and scales its reference resolution to fit
// (scale = min(screenW / refW, screenH / refH)). An element's UIRect hangs its pivot from an anchor
// point of the parent's rectangle, moved by `offset` and sized by `size` (canvas units); the
// object's localScale scales the element and its children about its pivot. The resulting
// rectangle (screen pixels, origin bottom left) goes into the UIRect, and its centre into the
// object's world position, so game code can turn a UI element into a world point. Objects without
// a UIRect pass their parent's rectangle through and keep their position.
//
// Pointer, as touch screens have it: the topmost active, enabled UIButton under a press takes it;
// its onClick runs at the release, if the pointer stayed within a small slop of the press and is
// still over the button, and the button is interactable then (one that is not runs its refusal
// instead). A press that moves further turns into a drag and fires nothing. The topmost ScrollSnap
// under a press starts a horizontal drag (also when the press landed on a button inside it); the
// release snaps to the nearest panel, or to the next one on a quick swipe. The children of a
// ScrollSnap's content are shifted left by scrollX. Game code that reacts to the press itself (a
// throw) reads the input directly.
//
// Keys, as desktops and consoles have them: the focusable buttons on screen drawn above the
// topmost focus barrier (an open panel's shade) form the panel the keys reach. Up, Down and Next
// move the focus through it in drawing order; Left and Right turn the panel's list if it has one,
// else move the focus too; Confirm presses the focused button (the panel's `focusFirst` one when
// nothing has the focus yet); Back presses the panel's `backKey` button, and with none asks for a
// pause, as Pause does. A key the panel used is consumed; with no button on screen Confirm is left
// to the game (a throw). The focus shows from the first key to the next pointer press.
#include <cstddef>
#include <vector>

#include "platform/core/components/ui.h"
#include "platform/core/engine.h"

namespace sky {

class UISystem : public EngineSystem {
 public:
  void beforeUpdate(Engine& engine) override;
  /// Under a full-screen video only its own controls are live: it covers the screen and sits on
  /// top, so it takes every press; lists do not snap meanwhile.
  void suspendedStep(Engine& engine, double) override { handleFrame(engine, 0); }
  void beforeStarts(Engine& engine) override { layout(engine); }
  void onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) override;
  void onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) override;

  /// Lays out every canvas for the engine's screen size (beforeUpdate does this each frame).
  void layout(Engine& engine);

  /// The button that took this frame's press (pressed or not), null if none did. Game code can use
  /// it to tell a press on the UI from a tap on the play area.
  UIButton* buttonUnderPress() const { return pressHit_.get(); }
  /// The scroll snap being dragged, null if none.
  ScrollSnap* draggedScroll() const { return drag_.scroll.get(); }

  // Swipe tuning: a release within this time after a drag of at least this share of the panel
  // spacing moves one panel in the drag direction, however short the drag.
  float quickSwipeSeconds = 0.3f;
  float quickSwipeShare = 0.08f;
  /// How far a press may wander and still be a tap, as a share of the screen's shorter side.
  float tapSlopShare = 0.025f;

 private:
  struct Hit {
    enum class Kind { Button, Scroll } kind;
    Component* component;
    float x, y, w, h;     ///< screen rectangle
    float pixelsPerUnit;  ///< screen pixels per canvas unit at this element
  };
  struct ContentShift {
    const GameObject* content;
    float scrollX;
  };
  struct Drag {
    Ref<ScrollSnap> scroll;
    float pixelsPerUnit = 1;
    double startTime = 0;
    int startPanel = 0;
  };

  struct Box {
    float x, y, w, h;      ///< screen rectangle
    float scaleX, scaleY;  ///< accumulated localScale below the canvas
  };

  void handleFrame(Engine& engine, float dt);
  void track(GameObject& o);
  void layoutChildren(GameObject& o, const Box& box, float canvasScale, bool active);
  void dispatchPointer(Engine& engine);
  void updateDrag(Engine& engine);
  void endDrag(Engine& engine);
  void followPress(Engine& engine);
  bool isOver(const UIButton& b, Vec2 p) const;
  void dispatchKeys(Engine& engine);
  void setFocus(UIButton* b);

  std::vector<GameObject*> canvases_;  ///< every object with a Canvas, in creation order
  std::vector<GameObject*> roots_;     ///< this frame's top-level canvases, in drawing order
  std::vector<Hit> hits_;              ///< pointer targets in drawing order (last is topmost)
  std::vector<ContentShift> shifts_;
  float dt_ = 0;
  Ref<UIButton> pressHit_;
  Ref<UIButton> pressed_;  ///< the button held since its press, until it fires or the press strays
  Vec2 pressAt_{};
  Drag drag_;
  Ref<UIButton> focus_;
  bool showFocus_ = false;
  std::vector<UIButton*> panel_;  ///< this frame's buttons the keys reach, in drawing order
  bool scanned_ = false;
};

}  // namespace sky
