// Engine semantics the game relies on: sequences, start order, destruction, scene replacement.
#include "platform/core/engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/headless.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"

namespace sky {
namespace {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Records its hooks, and runs a sequence that notes each of its steps.
class Probe : public Behaviour {
 public:
  std::string label = "p";
  int updates = 0;
  void load() override { journal().push_back("load " + label); }
  void start() override { journal().push_back("start " + label); }
  void update() override { ++updates; }
  void onPause(bool p) override {
    journal().push_back(std::string(p ? "pause " : "resume ") + label);
  }

  Sequence Steps(double wait) {
    journal().push_back("step0 " + label);
    co_await waitSeconds(wait);
    journal().push_back("step1 " + label);
    co_await nextFrame();
    journal().push_back("step2 " + label);
  }
  Sequence Forever() {
    for (;;) {
      ++ticks;
      co_await nextFrame();
    }
  }
  // Waits a frame, then starts `other`'s Forever from inside the resume pass.
  Sequence StartsForeverOf(Probe& other) {
    co_await nextFrame();
    other.startSequence(other.Forever());
  }
  void Ping() { journal().push_back("ping " + label); }
  int ticks = 0;
  static void describe(Schema<Probe>& s) {
    s.field("label", &Probe::label).op("Ping", &Probe::Ping);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::instance().add<Probe>("Probe");
    journal().clear();
  }
  Probe& makeProbe(const std::string& label) {
    auto& o = engine.createObject(label);
    auto& p = o.add<Probe>();
    p.label = label;
    return p;
  }
  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(EngineTest, FirstStepRunsInsideStartAndTimedWaitsCountGameTime) {
  Probe& p = makeProbe("a");
  driver.run(1);
  journal().clear();
  p.startSequence(p.Steps(0.1));
  EXPECT_EQ(journal(), (std::vector<std::string>{"step0 a"}));  // at once, inside the call
  driver.run(5);                                                // 5/60 s < 0.1 s
  EXPECT_EQ(journal().size(), 1u);
  driver.run(1);  // 6/60 s == 0.1 s
  EXPECT_EQ(journal().back(), "step1 a");
  driver.run(1);
  EXPECT_EQ(journal().back(), "step2 a");
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(EngineTest, SequenceResumesAtMostOncePerFrame) {
  Probe& p = makeProbe("a");
  driver.run(1);
  p.startSequence(p.Steps(0));  // a zero wait still waits for the next frame
  driver.run(1);
  EXPECT_EQ(journal().back(), "step1 a");
  driver.run(1);
  EXPECT_EQ(journal().back(), "step2 a");
  p.startSequence(p.Forever());
  EXPECT_EQ(p.ticks, 1);
  driver.run(10);
  EXPECT_EQ(p.ticks, 11);
}

// The pass that resumes sequences also reaches the ones started during it, at the end of its
// list; their first step ran inside the start call, so the pass must leave them for next frame.
TEST_F(EngineTest, ASequenceStartedDuringTheResumePassResumesAtMostOnceInThatFrame) {
  Probe& a = makeProbe("a");
  Probe& b = makeProbe("b");
  Probe& c = makeProbe("c");
  driver.run(1);
  a.startSequence(a.StartsForeverOf(b));
  a.startSequence(a.StartsForeverOf(a));  // started by a sequence of the same behaviour
  c.startSequence(c.StartsForeverOf(c));
  EXPECT_EQ(b.ticks + a.ticks + c.ticks, 0);
  driver.run(1);  // the pass resumes the starters; each new sequence runs its first step only
  EXPECT_EQ(b.ticks, 1);
  EXPECT_EQ(a.ticks, 1);
  EXPECT_EQ(c.ticks, 1);
  driver.run(3);
  EXPECT_EQ(b.ticks, 4);
  EXPECT_EQ(a.ticks, 4);
  EXPECT_EQ(c.ticks, 4);
}

TEST_F(EngineTest, StopByNameEndsOnlyThatBehavioursNamedSequences) {
  Probe& a = makeProbe("a");
  Probe& b = makeProbe("b");
  a.startSequence("Loop", a.Forever());
  b.startSequence("Loop", b.Forever());
  a.startSequence("Other", a.Steps(1.0));
  a.stopSequence("Loop");
  driver.run(3);
  EXPECT_EQ(a.ticks, 1);
  EXPECT_EQ(b.ticks, 4);
  EXPECT_EQ(engine.runningSequenceCount(), 2u);
}

TEST_F(EngineTest, DelayedCallRunsOnceAfterItsDelay) {
  Probe& a = makeProbe("a");
  driver.run(1);
  journal().clear();
  a.invoke("Ping", 1.0f);
  driver.run(59);
  EXPECT_TRUE(journal().empty());
  driver.run(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"ping a"}));
  driver.run(60);
  EXPECT_EQ(journal().size(), 1u);
}

TEST_F(EngineTest, DestroyingTheObjectEndsItsSequencesAndDelayedCalls) {
  Probe& a = makeProbe("a");
  a.startSequence(a.Steps(0.05));
  a.invoke("Ping", 0.05f);
  destroy(a.gameObject());
  driver.run(10);
  EXPECT_EQ(journal().back(), "step0 a");
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
  EXPECT_EQ(engine.objects().size(), 0u);
}

TEST_F(EngineTest, DelayedDestroyAndDestroyedChildren) {
  auto& parent = engine.createObject("parent");
  auto& child = engine.createObject("child", &parent);
  ObjectRef childRef(&child);
  engine.destroy(parent, 0.5);
  driver.run(29);
  EXPECT_TRUE(childRef);
  driver.run(1);
  EXPECT_FALSE(childRef);
}

TEST_F(EngineTest, LoadStepsOfASceneRunBeforeAnyStartAndStartBeforeFirstUpdate) {
  engine.loadSceneFromJson("T", R"({"objects": [
    {"name": "one", "components": [{"type": "Probe", "label": "one"}]},
    {"name": "two", "components": [{"type": "Probe", "label": "two"}],
     "children": [{"name": "off", "active": false, "components": [{"type": "Probe", "label": "off"}]}]}
  ]})");
  EXPECT_EQ(journal(), (std::vector<std::string>{"load one", "load two"}));
  driver.run(1);
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"load one", "load two", "start one", "start two"}));
  auto* two = engine.findObjectOfType<Probe>();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->updates, 1);
  // An inactive object loads when it is first activated and starts in the next frame.
  engine.objects()[1]->child(0)->setActive(true);
  EXPECT_EQ(journal().back(), "load off");
  driver.run(1);
  EXPECT_EQ(journal().back(), "start off");
}

TEST_F(EngineTest, DisabledBehaviourStartsWhenFirstEnabled) {
  Probe& a = makeProbe("a");
  a.setEnabled(false);
  driver.run(3);
  EXPECT_EQ(a.updates, 0);
  EXPECT_EQ(journal().back(), "load p");  // loaded when added, before its label was set
  a.setEnabled(true);
  driver.run(1);
  EXPECT_EQ(journal().back(), "start a");
  EXPECT_EQ(a.updates, 1);
}

TEST_F(EngineTest, SceneReplacementEndsSequencesAndKeepsPersistentObjects) {
  engine.loadSceneFromJson("A", R"({"objects": [
    {"name": "keep", "components": [{"type": "Probe", "label": "keep"}]},
    {"name": "gone", "components": [{"type": "Probe", "label": "gone"}]}]})");
  driver.run(1);
  Probe* keep = engine.objects()[0]->get<Probe>();
  Probe* gone = engine.objects()[1]->get<Probe>();
  engine.dontDestroyOnLoad(keep->gameObject());
  keep->startSequence(keep->Forever());
  gone->startSequence(gone->Forever());
  ObjectRef goneRef(&gone->gameObject());
  auto load = engine.loadSceneAsync("B");
  // B is not a file: the replacement fails at the frame boundary and A stays.
  driver.run(1);
  EXPECT_TRUE(load->failed);
  EXPECT_TRUE(goneRef);
  engine.loadSceneFromJson("B", R"({"objects": [{"name": "new"}]})");
  EXPECT_FALSE(goneRef);
  EXPECT_EQ(engine.activeSceneName(), "B");
  int before = keep->ticks;
  driver.run(2);
  EXPECT_EQ(keep->ticks, before + 2);
  EXPECT_EQ(engine.runningSequenceCount(), 1u);
}

// The browser fetches some scene files after the first frame: a load asked for before they are
// here waits at its frame's end, and is done once they are, before any further step, so the
// new scene starts at the same step it would have started at with the files at hand.
TEST_F(EngineTest, LoadBeforeTheSceneFilesArriveWaitsAndKeepsItsStep) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("sky_engine_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "B.json") << R"({"objects": [{"name": "b"}]})";
  const auto saved = assetDir();
  setAssetDir(dir);
  struct Case {
    int framesUntilHere;  ///< offered frames that find the files missing
  };
  for (const Case c : {Case{0}, Case{1}, Case{5}}) {
    SCOPED_TRACE(c.framesUntilHere);
    Engine e;
    HeadlessDriver d{e};
    e.loadSceneFromJson("A", R"({"objects": [{"name": "a"}]})");
    d.run(2);
    int missing = c.framesUntilHere;
    e.sceneFilesReady = [&missing] { return missing == 0; };
    auto load = e.loadSceneAsync("B");
    d.run(1);
    const std::uint64_t askedAt = e.frameCount();
    // What the frame loop does with each frame the display offers: no step while a load waits.
    for (int offered = 0; e.loadWaiting(); ++offered) {
      ASSERT_LE(offered, c.framesUntilHere);
      EXPECT_EQ(e.activeSceneName(), "A");
      EXPECT_FALSE(load->done);
      if (missing > 0) --missing;
      if (missing > 0)
        EXPECT_FALSE(e.finishWaitingLoad());
      else
        EXPECT_TRUE(e.finishWaitingLoad());
    }
    EXPECT_TRUE(load->done);
    EXPECT_EQ(e.activeSceneName(), "B");
    EXPECT_EQ(e.sceneLoadFrame(), askedAt);
    ASSERT_EQ(e.objects().size(), 1u);
    EXPECT_EQ(e.objects()[0]->name, "b");
  }
  setAssetDir(saved);
  std::filesystem::remove_all(dir);
}

TEST_F(EngineTest, FindWithTagSkipsInactiveObjects) {
  auto& a = engine.createObject("a");
  a.tag = "knife";
  auto& b = engine.createObject("b");
  b.tag = "knife";
  a.setActive(false);
  EXPECT_EQ(engine.findWithTag("knife"), &b);
  b.setActive(false);
  EXPECT_EQ(engine.findWithTag("knife"), nullptr);
}

TEST_F(EngineTest, PauseNotificationReachesActiveBehaviours) {
  makeProbe("a");
  driver.run(1);
  engine.setPaused(true);
  engine.setPaused(false);
  EXPECT_EQ(journal().back(), "resume a");
  EXPECT_EQ(journal()[journal().size() - 2], "pause a");
}

TEST(TransformTest, ReparentingKeepsWorldPosition) {
  Engine engine;
  auto& parent = engine.createObject("parent");
  parent.setPosition({2, 3, 0});
  parent.setLocalRotation(90);
  parent.setLocalScale({2, 2, 1});
  auto& child = engine.createObject("child");
  child.setPosition({1, 1, 0});
  child.setParent(&parent);
  EXPECT_NEAR(child.position().x, 1, 1e-5);
  EXPECT_NEAR(child.position().y, 1, 1e-5);
  EXPECT_NEAR(child.lossyScale().x, 1, 1e-5);
  EXPECT_EQ(parent.child(0), &child);
  parent.moveAlong(parent.up(), 1);  // up of a 90-degree turn is -x
  EXPECT_NEAR(parent.position().x, 1, 1e-5);
  EXPECT_NEAR(child.position().x, 0, 1e-5);
  EXPECT_NEAR(parent.rotationQuaternionZ(), std::sin(45 * kDegToRad), 1e-5);
  child.setParent(nullptr);
  EXPECT_NEAR(child.position().y, 1, 1e-5);
}

}  // namespace
}  // namespace sky
