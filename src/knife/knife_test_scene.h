#pragma once
// Test fixture for the knife: the real rage furniture (StageRage) and the first weapon's template,
// targets as bare tagged colliders, and an audio backend that records plays and stops.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "knife/knife.h"
#include "level/level_event_delivery.h"
#include "level_fixture.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"

namespace sky::testing {

class RecordingAudio : public AudioBackend {
 public:
  std::map<const AudioSource*, int> plays, stops;
  void play(AudioSource& s, const AudioClip&, float, bool) override { ++plays[&s]; }
  void stop(AudioSource& s) override { ++stops[&s]; }
  bool isPlaying(const AudioSource&) const override { return false; }
  void setPaused(bool) override {}
  void forget(AudioSource&) override {}
};

class KnifeScene : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    seedRandom(7);
    useLevel();
    engine.addSystem(std::make_unique<LevelEventDelivery>());
    setAudioBackend(&audio);
    // The rage furniture and a background whose rage pictures the streak shows, as in a stage.
    engine.loadSceneFromJson("KnifeFixture", R"({"include": ["StageRage"], "objects": [
        {"name": "Sky", "tag": "rageTint", "components": [
          {"type": "SpriteRenderer"}, {"type": "Animator", "controller": "rage_tint"}],
         "children": [{"name": "Glow", "components": [{"type": "SpriteRenderer"}]},
                      {"name": "Raging", "components": [{"type": "SpriteRenderer"}]}]}]})");
    knifeTemplate = engine.loadTemplate("1)knife Variant");
    driver.run(1);
  }
  void TearDown() override { setAudioBackend(nullptr); }

  /// A knife just created where the launcher puts one; its start step runs in the next frame.
  Knife& throwKnife(bool fireKnife = false, float x = 0) {
    GameObject* k = engine.instantiate(knifeTemplate, {x, -5.03f, 0});
    if (fireKnife) k->get<TrailRenderer>()->setEnabled(true);
    return *k->get<Knife>();
  }
  /// A knife after two frame steps: the first measures zero, the second its flight.
  Knife& risingKnife(bool fireKnife = false) {
    Knife& k = throwKnife(fireKnife);
    driver.run(2);
    return k;
  }
  Collider2D& target(const std::string& tag) {
    GameObject& o = engine.createObject("target " + tag);
    o.tag = tag;
    return o.add<BoxCollider2D>();
  }
  void hit(Knife& k, const std::string& tag = "bat") { k.onTriggerEnter(target(tag)); }

  Animator& backdrop() { return *engine.findWithTag("background")->get<Animator>(); }
  Animator& fireAnimator() { return *engine.findWithTag("fire")->get<Animator>(); }
  GameObject& flames() { return *engine.findWithTag("fire")->child(0); }
  AudioSource& flamesSound() { return *flames().get<AudioSource>(); }
  bool pending(Animator& a, const std::string& trigger) {
    return a.pendingTriggers().count(trigger) > 0;
  }
  int bloodSplashes() const {
    int n = 0;
    for (auto& o : engine.objects())
      if (!o->destroying() && o->name == "BloodSplash") ++n;
    return n;
  }

  RecordingAudio audio;
  Engine engine;
  HeadlessDriver driver{engine};
  TemplateRef knifeTemplate;
};

}  // namespace sky::testing
