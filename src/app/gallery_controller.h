#pragma once
// The gallery: a living test bed of the presentation layer. It lays out every sprite of the art
// catalogue, keeps a trail and a particle effect going, and lets buttons fire each animator
// trigger and play each sound.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/ui.h"
#include "platform/data/schema.h"

namespace sky {

class GalleryController final : public Behaviour {
 public:
  Ref<Animator> demoAnimator;  ///< takes the UI and rage triggers
  Ref<Animator> batAnimator;   ///< takes "mad" and the flag "fall"
  ObjectRef orbiter;           ///< carries the trail
  Ref<AudioSource> speaker;
  Ref<UIText> soundLabel;
  float columns = 10;
  float cellSize = 0.55f;
  Vec2 gridOrigin{-2.5f, 4.3f};

  void start() override;
  void update() override;

  void PlayNextSound();
  void TriggerStart() { fire("Start"); }
  void TriggerEnd() { fire("End"); }
  void TriggerLost() { fire("Lost"); }
  void TriggerHide() { fire("hide"); }
  void TriggerBegin() { fire("begin"); }
  void TriggerRageStart() { fire("start"); }
  void TriggerRageEnd() { fire("end"); }
  void TriggerMad();
  void ToggleFall();
  static void describe(Schema<GalleryController>& s);

 private:
  void fire(const std::string& trigger);
  int nextClip_ = 0;
  float angle_ = 0;
};

}  // namespace sky
