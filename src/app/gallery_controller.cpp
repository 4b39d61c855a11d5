/*
 * Fills the gallery scene and answers its buttons. start() builds the sprite grid once from the
 * art catalogue, update() moves the orbiter each frame, and the button methods drive the animators
 * and the speaker. References that may be unset are tested before use, so a scene can leave them
 * out. describe() ties names to the fields and button methods.
 */
#include "app/gallery_controller.h"

#include <algorithm>
#include <cmath>

#include "content/art/sprites.h"
#include "content/sound/synth.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"

namespace sky {

// Reads columns, cellSize and gridOrigin here and nowhere else, so changing them later does not
// move sprites already laid out.
void GalleryController::start() {
  // Every sprite of the catalogue, scaled into a cell of the grid.
  const auto& sprites = art::spriteCatalog();
  // columns is a float field; cutting it to a whole number and holding it at 1 or more keeps the
  // division and remainder below from dividing by zero.
  int cols = std::max(1, static_cast<int>(columns));
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const art::SpriteInfo& info = sprites[i];
    GameObject& o = engine().createObject("sprite " + info.name, &gameObject());
    // Rows fill from left to right and run downwards. With 10 columns, sprite 23 gets column 3,
    // row 2, and so sits at x = -2.5 + 3 * 0.55 = -0.85, y = 4.3 - 2 * 0.55 = 3.2.
    int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    o.setPosition({gridOrigin.x + col * cellSize, gridOrigin.y - row * cellSize, 0});
    float w = info.width / info.pixelsPerUnit, h = info.height / info.pixelsPerUnit;
    // The longer side fills 90% of the cell and the proportions stay. A 2 by 1 unit sprite in a
    // 0.55 cell gets 0.495 / 2 = 0.2475. The 0.01 floor prevents division by zero for a sprite
    // without size.
    float s = 0.9f * cellSize / std::max({w, h, 0.01f});
    o.setLocalScale({s, s, 1});
    auto& sr = o.add<SpriteRenderer>();
    sr.sprite.name = info.name;
    sr.sortingOrder = 1;
  }
}

void GalleryController::update() {
  if (GameObject* o = orbiter.get()) {
    // Scaling by deltaTime() keeps the speed independent of the frame rate. The path is an ellipse
    // around (1.7, -1.1), twice as wide as high.
    angle_ += deltaTime() * 2.5f;
    o->setPosition({1.7f + 0.7f * std::cos(angle_), -1.1f + 0.35f * std::sin(angle_), 0});
  }
}

void GalleryController::PlayNextSound() {
  const auto& clips = sound::clipCatalog();
  // Returns before the counter moves, so no clip is skipped while there is no speaker, and the
  // remainder below never divides by zero.
  if (clips.empty() || !speaker) return;
  // The remainder wraps the running counter: with 3 clips the fourth press plays the first again.
  const std::string& name = clips[static_cast<std::size_t>(nextClip_) % clips.size()];
  ++nextClip_;
  speaker->playOneShot(AudioClip{name}, 1.0f);
  if (soundLabel) soundLabel->text = name;
}

// Trigger names are passed on unchanged, and case matters: "Start" and "start" come from different
// buttons.
void GalleryController::fire(const std::string& trigger) {
  if (demoAnimator) demoAnimator->setTrigger(trigger);
}

void GalleryController::TriggerMad() {
  if (batAnimator) batAnimator->setTrigger("mad");
}

void GalleryController::ToggleFall() {
  // The animator's own flag is read and inverted, so there is no second copy here to fall out of
  // step.
  if (batAnimator) batAnimator->setBool("fall", !batAnimator->getBool("fall"));
}

void GalleryController::describe(Schema<GalleryController>& s) {
  s.field("demoAnimator", &GalleryController::demoAnimator)
      .field("batAnimator", &GalleryController::batAnimator)
      .field("orbiter", &GalleryController::orbiter)
      .field("speaker", &GalleryController::speaker)
      .field("soundLabel", &GalleryController::soundLabel)
      .field("columns", &GalleryController::columns)
      .field("cellSize", &GalleryController::cellSize)
      .field("gridOrigin", &GalleryController::gridOrigin)
      .op("PlayNextSound", &GalleryController::PlayNextSound)
      .op("TriggerStart", &GalleryController::TriggerStart)
      .op("TriggerEnd", &GalleryController::TriggerEnd)
      .op("TriggerLost", &GalleryController::TriggerLost)
      .op("TriggerHide", &GalleryController::TriggerHide)
      .op("TriggerBegin", &GalleryController::TriggerBegin)
      .op("TriggerRageStart", &GalleryController::TriggerRageStart)
      .op("TriggerRageEnd", &GalleryController::TriggerRageEnd)
      .op("TriggerMad", &GalleryController::TriggerMad)
      .op("ToggleFall", &GalleryController::ToggleFall);
}

}  // namespace sky
