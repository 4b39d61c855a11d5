// The rage furniture as the player sees it: the backdrop glows with the streak and fades when the
// rage ends; the flames grow when rage turns on.
#include <array>
#include <memory>

#include "knife/knife_test_scene.h"
#include "level_fixture.h"
#include "platform/anim/animation_system.h"
#include "platform/testing/log_capture.h"

namespace sky {
namespace {

class StageRageLook : public testing::KnifeScene {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    engine.addSystem(std::make_unique<AnimationSystem>());
    KnifeScene::SetUp();
  }
  /// The top edge's alpha: it rises with the warm-up and pulses with the streak.
  float backdropAlpha() {
    return engine.findWithTag("background")->child(0)->get<SpriteRenderer>()->color.a;
  }
  /// Which of the background's pictures show: its sky, its glow picture, its raging picture.
  std::array<bool, 3> shown() {
    GameObject* sky = engine.findWithTag("rageTint");
    auto shows = [](GameObject* o) { return o->get<SpriteRenderer>()->color.a > 0; };
    return {shows(sky), shows(sky->findChild("Glow")), shows(sky->findChild("Raging"))};
  }
  sky::testing::LogCapture log;
};

TEST_F(StageRageLook, TheBackdropFollowsWarmUpRageAndItsEnd) {
  using Shown = std::array<bool, 3>;
  driver.runSeconds(0.5);
  EXPECT_EQ(backdropAlpha(), 0) << "calm: nothing shows";
  EXPECT_EQ(shown(), (Shown{true, false, false})) << "calm: the background as it is";

  for (int i = 0; i < 3; ++i) hit(risingKnife());
  driver.runSeconds(0.1);
  EXPECT_EQ(shown(), (Shown{false, true, false})) << "the warm-up shows the glow picture at once";
  driver.runSeconds(0.5);
  const float warm = backdropAlpha();
  EXPECT_GT(warm, 0.1f);
  EXPECT_EQ(shown(), (Shown{false, true, false})) << "and keeps it while the glow pulses";

  hit(risingKnife());
  driver.runSeconds(0.4);
  EXPECT_GT(backdropAlpha(), warm + 0.2f) << "rage glows brighter than the warm-up";
  EXPECT_EQ(shown(), (Shown{false, false, true})) << "and shows the raging picture";
  const float fireScale = engine.findWithTag("fire")->localScale().y;
  EXPECT_GT(fireScale, 0.9f) << "the flames stand up at rage";
  driver.runSeconds(1.0);
  EXPECT_EQ(shown(), (Shown{false, false, true})) << "raging stays while its edge pulses";

  hit(risingKnife(true));
  driver.runSeconds(0.6);
  EXPECT_EQ(backdropAlpha(), 0) << "faded out after the end";
  EXPECT_EQ(shown(), (Shown{true, false, false})) << "the background as it was";
  EXPECT_FALSE(flames().activeSelf());
  EXPECT_EQ(log.count(LogLevel::Error, {}), 0) << log.dump();
}

TEST_F(StageRageLook, AFastEndLeavesNoStrayTriggerBehind) {
  setLevelField(&LevelFields::correctHits, 3);
  setLevelField(&LevelFields::stopRage, true);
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
