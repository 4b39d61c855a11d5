#include <algorithm>

#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/pacing.h"
#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace sky {

// ---------------------------------------------------------------- render
void SpriteRenderer::flash(double now, float seconds) {
  // A new flash replaces a running one; the two do not add up.
  flashStart_ = now;
  flashSeconds_ = seconds;
}
float SpriteRenderer::flashAmount(double now) const {
  // A duration of zero means no flash and must be caught before the division. Otherwise the fade
  // is linear: 0.05 seconds into a 0.2 second flash gives 0.75.
  if (flashSeconds_ <= 0) return 0;
  const double u = (now - flashStart_) / flashSeconds_;
  return u < 0 || u >= 1 ? 0.0f : static_cast<float>(1 - u);
}
void SpriteRenderer::describe(Schema<SpriteRenderer>& s) {
  s.field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("flipX", &SpriteRenderer::flipX);
}
void TextMesh::describe(Schema<TextMesh>& s) {
  s.field("text", &TextMesh::text)
      .field("color", &TextMesh::color)
      .field("sortingOrder", &TextMesh::sortingOrder)
      .field("fontSize", &TextMesh::fontSize)
      .field("bold", &TextMesh::bold)
      .field("keepOnScreen", &TextMesh::keepOnScreen);
}
void TrailRenderer::describe(Schema<TrailRenderer>& s) {
  s.field("time", &TrailRenderer::time)
      .field("width", &TrailRenderer::width)
      .field("color", &TrailRenderer::color)
      .field("endColor", &TrailRenderer::endColor)
      .field("sortingOrder", &TrailRenderer::sortingOrder);
}
// Restarts the effect even if it is already playing: the play time returns to zero and another
// burst is requested.
void ParticleSystem::play() {
  playing_ = true;
  ++playCount_;
  pendingBurst = true;
  playTime = 0;
}
// Clears only the playing flag; playTime and a burst still pending stay as they are.
void ParticleSystem::stop() {
  playing_ = false;
}
void ParticleSystem::describe(Schema<ParticleSystem>& s) {
  s.field("sprite", &ParticleSystem::sprite)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("burstCount", &ParticleSystem::burstCount)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speedMin", &ParticleSystem::speedMin)
      .field("speedMax", &ParticleSystem::speedMax)
      .field("sizeStart", &ParticleSystem::sizeStart)
      .field("sizeEnd", &ParticleSystem::sizeEnd)
      .field("gravity", &ParticleSystem::gravity)
      .field("spreadDegrees", &ParticleSystem::spreadDegrees)
      .field("sortingOrder", &ParticleSystem::sortingOrder)
      .field("worldSpace", &ParticleSystem::worldSpace);
}

// ---------------------------------------------------------------- animator
void Animator::setTrigger(const std::string& name) {
  // Setting a trigger twice before it is consumed leaves one pending entry but raises its count by
  // two.
  pending_[name] = true;
  ++counts_[name];
}
// Withdraws a trigger that is still pending; triggerCount keeps the sets already made.
void Animator::resetTrigger(const std::string& name) {
  pending_.erase(name);
}
void Animator::setBool(const std::string& name, bool value) {
  auto it = bools_.find(name);
  // Writing the same value again does not raise boolsChanged. The first write of a name does, even
  // when it is false, because no entry exists yet.
  if (it != bools_.end() && it->second == value) return;
  bools_[name] = value;
  boolsChanged = true;
}
bool Animator::getBool(const std::string& name) const {
  auto it = bools_.find(name);
  // A flag that was never set reads as false, and the lookup adds no entry.
  return it != bools_.end() && it->second;
}
int Animator::triggerCount(const std::string& name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}
void Animator::describe(Schema<Animator>& s) {
  s.field("controller", &Animator::controller).field("speed", &Animator::speed);
}

// ---------------------------------------------------------------- audio
namespace {
// Not owned: whoever installs the backend must keep it alive until another one or nullptr replaces
// it.
AudioBackend* g_audio = nullptr;
bool g_audioPaused = false;
}  // namespace
void setAudioBackend(AudioBackend* b) {
  g_audio = b;
  // Hands the current pause state to the new backend, so a pause requested while none was
  // installed still takes effect.
  if (g_audio) g_audio->setPaused(g_audioPaused);
}
AudioBackend* audioBackend() {
  return g_audio;
}
void setAudioPaused(bool paused) {
  g_audioPaused = paused;
  if (g_audio) g_audio->setPaused(paused);
}
bool audioPaused() {
  return g_audioPaused;
}

// The count and last clip are recorded before the backend is consulted, so they also change when
// running headless or with an empty clip.
void AudioSource::play() {
  ++playCount_;
  lastClip_ = clip;
  if (g_audio && clip) g_audio->play(*this, clip, volume, loop);
}
void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
  ++playCount_;
  lastClip_ = c;
  // The scale multiplies the source's own volume: 0.5 on a source at 0.8 plays at 0.4. One-shots
  // ignore the source's loop setting.
  if (g_audio && c) g_audio->play(*this, c, volume * volumeScale, false);
}
void AudioSource::stop() {
  if (g_audio) g_audio->stop(*this);
}
bool AudioSource::isPlaying() const {
  return g_audio && g_audio->isPlaying(*this);
}
void AudioSource::describe(Schema<AudioSource>& s) {
  s.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake);
}

// ---------------------------------------------------------------- physics
std::span<const char* const> enumNames(BodyType) {
  // Listed in the order of BodyType's enumerators, so a name's index equals its enum value; change
  // both together. The array is static because the returned span only points at it.
  static const char* const names[] = {"Dynamic", "Kinematic", "Static"};
  return names;
}
// Lists the authored settings only; velocities, pending forces and dirty flags are run-time state
// and stay out.
void Rigidbody2D::describe(Schema<Rigidbody2D>& s) {
  s.field("bodyType", &Rigidbody2D::bodyType)
      .field("mass", &Rigidbody2D::mass)
      .field("gravityScale", &Rigidbody2D::gravityScale)
      .field("linearDrag", &Rigidbody2D::linearDrag)
      .field("angularDrag", &Rigidbody2D::angularDrag);
}
void bindValue(LayerBits& out, const Json& j, BindContext& ctx) {
  // The integer test comes first, so the range tests read only whole numbers. The upper bound
  // matters because the cast below keeps 16 bits: 65536 would turn into 0.
  if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() > 0xFFFF)
    ctx.fail("expected layer bits, a whole number from 0 to 65535");
  out.bits = static_cast<std::uint16_t>(j.get<long long>());
}

// The collider describe functions each repeat the fields inherited from Collider2D, so a new
// shared field has to be added to all of them.
void BoxCollider2D::describe(Schema<BoxCollider2D>& s) {
  s.field("size", &BoxCollider2D::size)
      .field("offset", &BoxCollider2D::offset)
      .field("isTrigger", &BoxCollider2D::isTrigger)
      .field("categoryBits", &BoxCollider2D::categoryBits)
      .field("maskBits", &BoxCollider2D::maskBits);
}
void CircleCollider2D::describe(Schema<CircleCollider2D>& s) {
  s.field("radius", &CircleCollider2D::radius)
      .field("offset", &CircleCollider2D::offset)
      .field("isTrigger", &CircleCollider2D::isTrigger)
      .field("categoryBits", &CircleCollider2D::categoryBits)
      .field("maskBits", &CircleCollider2D::maskBits);
}
void CapsuleCollider2D::describe(Schema<CapsuleCollider2D>& s) {
  s.field("size", &CapsuleCollider2D::size)
      .field("offset", &CapsuleCollider2D::offset)
      .field("horizontal", &CapsuleCollider2D::horizontal)
      .field("isTrigger", &CapsuleCollider2D::isTrigger)
      .field("categoryBits", &CapsuleCollider2D::categoryBits)
      .field("maskBits", &CapsuleCollider2D::maskBits);
}
void HingeJoint2D::describe(Schema<HingeJoint2D>& s) {
  s.field("anchor", &HingeJoint2D::anchor)
      .field("autoConnectedAnchor", &HingeJoint2D::autoConnectedAnchor)
      .field("connectedAnchor", &HingeJoint2D::connectedAnchor)
      .field("useLimits", &HingeJoint2D::useLimits)
      .field("lowerAngle", &HingeJoint2D::lowerAngle)
      .field("upperAngle", &HingeJoint2D::upperAngle);
}

// ---------------------------------------------------------------- UI
void Canvas::describe(Schema<Canvas>& s) {
  s.field("referenceWidth", &Canvas::referenceWidth)
      .field("referenceHeight", &Canvas::referenceHeight)
      .field("sortingOrder", &Canvas::sortingOrder);
}
void UIRect::describe(Schema<UIRect>& s) {
  s.field("anchor", &UIRect::anchor)
      .field("pivot", &UIRect::pivot)
      .field("offset", &UIRect::offset)
      .field("size", &UIRect::size);
}
void UIText::describe(Schema<UIText>& s) {
  s.field("text", &UIText::text)
      .field("color", &UIText::color)
      .field("fontSize", &UIText::fontSize)
      .field("align", &UIText::align)
      .field("bold", &UIText::bold)
      .field("outline", &UIText::outline)
      .field("shadow", &UIText::shadow)
      .field("outlineColor", &UIText::outlineColor);
}
void UIRow::describe(Schema<UIRow>& s) {
  s.field("spacing", &UIRow::spacing);
}
void UIImage::describe(Schema<UIImage>& s) {
  s.field("sprite", &UIImage::sprite)
      .field("color", &UIImage::color)
      .field("preserveAspect", &UIImage::preserveAspect);
}

// Checks the operation name while binding, so a misspelt one is reported then and not when the
// button is pressed.
void bindValue(UICall& out, const Json& j, BindContext& ctx) {
  // {"target": "<object id>", "op": "OperationName"}
  if (!j.is_object() || !j.contains("target") || !j.contains("op") || !j["op"].is_string())
    ctx.fail("expected {\"target\": id, \"op\": name}");
  GameObject* o = bindObjectId(j["target"], ctx);
  if (!o) ctx.fail("a call needs a target object, not null");
  std::string op = j["op"].get<std::string>();
  bool found = false;
  // One component offering the operation is enough. Only components already on the object at this
  // moment are searched.
  for (auto& c : o->components())
    if (auto* info = Registry::instance().find(*c); info && info->ops.count(op)) found = true;
  if (!found) ctx.fail("object '" + o->name + "' has no operation '" + op + "'");
  out.target = ObjectRef(o);
  out.op = op;
}
// The operation is kept as a name, not as a pointer to a component, so only the target needs
// remapping for a clone.
void remapValue(UICall& c, const CloneMap& map) {
  remapValue(c.target, map);
}

// Runs the calls in list order, looking up each operation afresh on the target's current
// components.
void callUI(const std::vector<UICall>& calls) {
  for (const UICall& call : calls) {
    GameObject* o = call.target.get();
    // A target that no longer resolves is skipped and the remaining calls still run.
    if (!o) continue;
    for (auto& c : o->components()) {
      auto* info = Registry::instance().find(*c);
      if (!info) continue;
      auto it = info->ops.find(call.op);
      if (it != info->ops.end()) {
        it->second(*c);
        // The first component with the operation takes the call; a second one offering the same
        // name on that object is not run.
        break;
      }
    }
  }
}

// Neither press nor refuse looks at interactable, so the caller has to choose between them. The
// count rises before the calls, so an operation reading it sees this press included.
void UIButton::press() {
  ++pressCount;
  callUI(onClick);
}
void UIButton::refuse() {
  callUI(onRefused);
}
void UIButton::describe(Schema<UIButton>& s) {
  s.field("interactable", &UIButton::interactable)
      .field("onClick", &UIButton::onClick)
      .field("onRefused", &UIButton::onRefused)
      .field("disabledTint", &UIButton::disabledTint);
}

int ScrollSnap::panelCount() const {
  GameObject* c = content.get();
  return c ? static_cast<int>(c->childCount()) : 0;
}
// Out-of-range indexes go to the nearest panel: with three panels, 7 becomes 2 and -1 becomes 0.
// The empty case must return first, since std::clamp needs a lower bound no greater than the upper
// one.
void ScrollSnap::goToPanel(int index) {
  int n = panelCount();
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  // Only a real change notifies. As target_ is stored before notify(), an operation that asks for
  // the same panel again stops here and does not recurse.
  if (index == target_) return;
  target_ = index;
  notify();
}
// Takes the same path as goToPanel, so a drag past either end is clamped and a drag back to the
// current target stays silent.
void ScrollSnap::setTargetFromDrag(int index) {
  goToPanel(index);
}
void ScrollSnap::notify() {
  callUI(onPanelChanged);
}
void ScrollSnap::describe(Schema<ScrollSnap>& s) {
  s.field("content", &ScrollSnap::content)
      .field("panelSpacing", &ScrollSnap::panelSpacing)
      .field("snapSpeed", &ScrollSnap::snapSpeed)
      .field("onPanelChanged", &ScrollSnap::onPanelChanged);
}

void IdleFrameRate::describe(Schema<IdleFrameRate>& s) {
  s.field("framesPerSecond", &IdleFrameRate::framesPerSecond)
      .field("afterSeconds", &IdleFrameRate::afterSeconds);
}

void registerPlatformComponents() {
  auto& r = Registry::instance();
  r.add<SpriteRenderer>("SpriteRenderer");
  r.add<TextMesh>("TextMesh");
  r.add<TrailRenderer>("TrailRenderer");
  r.add<ParticleSystem>("ParticleSystem");
  r.add<Animator>("Animator");
  r.add<AudioSource>("AudioSource");
  r.add<Rigidbody2D>("Rigidbody2D");
  r.add<BoxCollider2D>("BoxCollider2D");
  r.add<CircleCollider2D>("CircleCollider2D");
  r.add<CapsuleCollider2D>("CapsuleCollider2D");
  r.add<HingeJoint2D>("HingeJoint2D");
  r.add<Canvas>("Canvas");
  r.add<UIRect>("UIRect");
  r.add<UIText>("UIText");
  r.add<UIImage>("UIImage");
  r.add<UIButton>("UIButton");
  r.add<UIRow>("UIRow");
  r.add<ScrollSnap>("ScrollSnap");
  r.add<IdleFrameRate>("IdleFrameRate");
}

}  // namespace sky
