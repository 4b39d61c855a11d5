#pragma once
// UI on a canvas scaled to the screen. A UI element's object carries a UIRect; the UI system lays
// it out every frame and writes its position in screen pixels (origin bottom left) into the
// object's transform, so game code can turn a UI element's position into a world point.
#include <string>
#include <vector>

#include "platform/core/components/handle.h"
#include "platform/data/schema.h"

namespace sky {

/// The root of a UI tree: a reference resolution scaled to fit the screen.
class Canvas final : public Component {
 public:
  float referenceWidth = 1080, referenceHeight = 1920;  ///< canvas units the layout is authored in
  int sortingOrder = 0;
  float scale = 1;  ///< screen pixels per canvas unit, set by the UI system
  /// Screen pixels per canvas unit on a screen of w x h pixels: the reference fits inside.
  float scaleFor(float w, float h) const {
    float sx = referenceWidth > 0 ? w / referenceWidth : 1.0f;
    float sy = referenceHeight > 0 ? h / referenceHeight : 1.0f;
    return sx < sy ? sx : sy;
  }
  static void describe(Schema<Canvas>& s);
};

/// Placement of a UI element in its parent's rectangle, in canvas units.
class UIRect final : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};  ///< point of the parent rectangle (0..1) the element hangs from
  Vec2 pivot{0.5f, 0.5f};   ///< point of the element placed there
  Vec2 offset{};            ///< from the anchor point, in canvas units
  Vec2 size{100, 100};      ///< canvas units
  // Laid out by the UI system: the element's rectangle in screen pixels, and the scale of its
  // own and its parents' transforms it was laid out with (texts are drawn at that scale, so a
  // scale animated after the layout moves neither a text nor its box ahead of the other).
  float screenX = 0, screenY = 0, screenW = 0, screenH = 0;
  float screenScale = 1;
  static void describe(Schema<UIRect>& s);
};

class UIText final : public Component {
 public:
  std::string text;
  Color color;
  float fontSize = 48;           ///< canvas units
  std::string align = "center";  ///< "left", "center", "right"
  bool bold = true;
  /// Width of a dark rim around the letters, in canvas units (0: none); it keeps a text readable
  /// over bright pictures.
  float outline = 0;
  /// Offset of a drop shadow, in canvas units, y up ({0, 0}: none).
  Vec2 shadow{};
  /// Colour of the rim and of the shadow.
  Color outlineColor{0, 0, 0, 0.85f};
  static void describe(Schema<UIText>& s);
};

/// Lays its active children with a UIRect out in one line, left to right in child order, centred
/// in its own rectangle; their own anchor and offset count only vertically.
class UIRow final : public Component {
 public:
  float spacing = 0;  ///< canvas units between neighbours
  static void describe(Schema<UIRow>& s);
};

class UIImage final : public Component {
 public:
  Sprite sprite;
  Color color;
  bool preserveAspect = false;
  static void describe(Schema<UIImage>& s);
};

/// Something a press calls: an operation of a behaviour of an object, by name.
struct UICall {
  ObjectRef target;
  std::string op;
};
void bindValue(UICall& out, const Json& j, BindContext& ctx);
void remapValue(UICall& c, const CloneMap& map);

class UIButton final : public Component {
 public:
  bool interactable = true;
  std::vector<UICall> onClick;
  /// Run by a press while the button is not interactable, so a refusal can say why.
  std::vector<UICall> onRefused;
  Color disabledTint{0.55f, 0.55f, 0.55f, 1};
  // Keys: the buttons drawn above the topmost focus barrier (a panel's shade) take the focus.
  bool focusable = true;      ///< false: a backdrop or frame that only catches presses
  bool focusBarrier = false;  ///< true: the buttons drawn under it are out of the keys' reach
  bool focusFirst = false;    ///< where the focus starts in its panel
  bool backKey = false;       ///< the button Back (Escape, B) presses in its panel
  /// Set by the UI system while the keys drive the focus; the renderer rings it.
  bool focused = false;
  int pressCount = 0;
  /// Runs the bound operations, as a press does.
  void press();
  /// Runs the refusal's operations, as a press on a non-interactable button does.
  void refuse();
  static void describe(Schema<UIButton>& s);
};

/// A horizontal list of equal panels that snaps to one panel at a time.
class ScrollSnap final : public Component {
 public:
  ObjectRef content;         ///< its children are the panels
  float panelSpacing = 600;  ///< canvas units from one panel to the next
  float snapSpeed = 12;      ///< per second, the share of the remaining way covered
  std::vector<UICall> onPanelChanged;

  int panelCount() const;
  int targetPanel() const { return target_; }
  void goToPanel(int index);
  /// Content offset in canvas units (0 shows panel 0); the UI system moves it towards the target.
  float scrollX = 0;
  bool dragging = false;
  float dragStartX = 0, dragStartScroll = 0;
  void setTargetFromDrag(int index);
  static void describe(Schema<ScrollSnap>& s);

 private:
  int target_ = 0;
  void notify();
};

}  // namespace sky
