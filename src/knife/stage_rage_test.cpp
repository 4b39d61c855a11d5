// The rage furniture as the player sees it: the backdrop glows with the streak and fades when the
// rage ends; the flames grow when rage turns on.
#include <memory>

#include "knife/knife_test_scene.h"
#include "platform/anim/animation_system.h"
#include "platform/testing/log_capture.h"

namespace sky {
namespace {

class StageRageLook : public testing::KnifeScene {
 protected:
  void SetUp() override {
    engine.addSystem(std::make_unique<AnimationSystem>());
    KnifeScene::SetUp();
  }
  float backdropAlpha() { return engine.findWithTag("background")->get<SpriteRenderer>()->color.a; }
  /// The background's tint, green channel: 1 untinted, lower as it reddens.
  float tintGreen() { return engine.findWithTag("rageTint")->get<SpriteRenderer>()->color.g; }
  sky::testing::LogCapture log;
};

TEST_F(StageRageLook, TheBackdropFollowsWarmUpRageAndItsEnd) {
  driver.runSeconds(0.5);
  EXPECT_EQ(backdropAlpha(), 0) << "calm: nothing shows";
  EXPECT_EQ(tintGreen(), 1) << "calm: the background as it is";

  for (int i = 0; i < 3; ++i) hit(risingKnife());
  driver.runSeconds(0.6);
  const float warm = backdropAlpha(), warmTint = tintGreen();
  EXPECT_GT(warm, 0.1f);
  EXPECT_LT(warmTint, 0.9f) << "the warm-up reddens the background";

  hit(risingKnife());
  driver.runSeconds(0.4);
  EXPECT_GT(backdropAlpha(), warm + 0.2f) << "rage glows brighter than the warm-up";
  EXPECT_LT(tintGreen(), warmTint - 0.1f) << "and reddens it more";
  const float fireScale = engine.findWithTag("fire")->localScale().y;
  EXPECT_GT(fireScale, 0.9f) << "the flames stand up at rage";

  hit(risingKnife(true));
  driver.runSeconds(0.6);
  EXPECT_EQ(backdropAlpha(), 0) << "faded out after the end";
  EXPECT_EQ(tintGreen(), 1) << "the background as it was";
  EXPECT_FALSE(flames().activeSelf());
  EXPECT_EQ(log.count(LogLevel::Error, {}), 0) << log.dump();
}

TEST_F(StageRageLook, AFastEndLeavesNoStrayTriggerBehind) {
  GameManager::correctHits = 3;
  GameManager::stopRage = true;
  Knife& k = throwKnife();
  driver.runSeconds(0.6);
  EXPECT_EQ(backdropAlpha(), 0);
  EXPECT_FALSE(pending(backdrop(), "end")) << "the calm backdrop consumes the end it never resets";
  engine.destroy(k.gameObject());

  // The next warm-up is not cut short by an old end.
  for (int i = 0; i < 3; ++i) hit(risingKnife());
  driver.runSeconds(0.6);
  EXPECT_GT(backdropAlpha(), 0.1f);
}

}  // namespace
}  // namespace sky
