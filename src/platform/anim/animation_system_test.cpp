// Animators: triggers and flags pick states, clips write their tracks, bad controllers are
// reported with the file and the field.
#include "platform/anim/animation_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/headless.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

// One frame of 1/60 s: 6 frames make 0.1 s, 12 make 0.2 s and 18 make 0.3 s. The frame in which a
// state is entered doesn't advance it, so tests often run 1 frame more.
constexpr double kDt = 1.0 / 60.0;

class AnimationSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.addSystem(std::make_unique<AnimationSystem>());
    anim = engine.system<AnimationSystem>();
  }
  Animator& animated(GameObject& o, const std::string& controller) {
    auto& a = o.add<Animator>();
    a.controller = controller;
    return a;
  }
  // Puts the parsed controller in the system's cache, so animators naming it never open a file.
  void useController(const std::string& name, const std::string& json) {
    anim->setController(name, parseAnimController(name, json));
  }

  Engine engine;
  HeadlessDriver driver{engine, kDt};
  AnimationSystem* anim = nullptr;
};

// Uses the button_pop controller from the asset folder: Start leads from Idle to Pop, whose end
// leads on to Shown.
TEST_F(AnimationSystemTest, TriggerPlaysItsClipToTheEndPoseAndMovesOn) {
  auto& o = engine.createObject("Button");
  Animator& a = animated(o, "button_pop");
  driver.run(3);
  EXPECT_EQ(a.currentState, "Idle");
  EXPECT_FLOAT_EQ(o.localScale().x, 1);  // a state without tracks leaves the object alone

  a.setTrigger("Start");
  driver.run(1);  // the state is entered at its first key
  EXPECT_EQ(a.currentState, "Pop");
  EXPECT_TRUE(a.pendingTriggers().empty());
  EXPECT_FLOAT_EQ(o.localScale().x, 0);
  driver.run(12);  // 0.2 s: the overshoot key
  EXPECT_NEAR(o.localScale().x, 1.1f, 1e-3);
  EXPECT_NEAR(o.localScale().y, 1.1f, 1e-3);
  // The system writes the pose at the clip's full length before it enters Shown, which is why the
  // scale is exactly 1 and not an interpolated value near it.
  driver.run(6);  // 0.3 s: the clip ends on its last key and goes on to "Shown"
  EXPECT_EQ(a.currentState, "Shown");
  EXPECT_FLOAT_EQ(o.localScale().x, 1);
  EXPECT_FLOAT_EQ(o.localScale().y, 1);
  driver.run(10);
  EXPECT_FLOAT_EQ(o.localScale().x, 1);
}

TEST_F(AnimationSystemTest, SpeedScalesTheStateTime) {
  auto& o = engine.createObject("Button");
  Animator& a = animated(o, "button_pop");
  a.speed = 2;
  a.setTrigger("Start");
  // The first frame enters Idle and then Pop at time 0; the next 6 add 6/60 × 2 = 0.2 s.
  driver.run(1 + 6);  // 0.1 s of frames is 0.2 s of clip
  EXPECT_NEAR(o.localScale().x, 1.1f, 1e-3);
  driver.run(3);
  EXPECT_EQ(a.currentState, "Shown");
}

TEST_F(AnimationSystemTest, TriggersWaitForATransitionThatUsesThem) {
  useController("abc", R"({
    "default": "A",
    "states": {"A": {}, "B": {}, "C": {}},
    "transitions": [
      {"trigger": "go", "from": "B", "to": "C"},
      {"trigger": "toB", "to": "B"}
    ]})");
  auto& o = engine.createObject("Thing");
  Animator& a = animated(o, "abc");

  a.setTrigger("unused");
  a.setTrigger("go");  // no transition from A uses it
  driver.run(5);
  EXPECT_EQ(a.currentState, "A");
  EXPECT_EQ(a.pendingTriggers().count("unused"), 1u);
  EXPECT_EQ(a.pendingTriggers().count("go"), 1u);

  a.setTrigger("toB");
  // The go transition is tried before toB, while the state is still A, so it can't fire in this
  // frame.
  driver.run(1);  // one transition per frame
  EXPECT_EQ(a.currentState, "B");
  EXPECT_EQ(a.pendingTriggers().count("go"), 1u);
  driver.run(1);  // the waiting trigger fires once its state is reached
  EXPECT_EQ(a.currentState, "C");
  EXPECT_EQ(a.pendingTriggers().count("go"), 0u);
  EXPECT_EQ(a.pendingTriggers().count("unused"), 1u);

  // A reset trigger never fires.
  a.setTrigger("toB");
  a.setTrigger("go");
  a.resetTrigger("go");
  // toB has no from and leads from C back to B in the first frame; a go still pending would have
  // moved on to C in the second.
  driver.run(3);
  EXPECT_EQ(a.currentState, "B");
}

TEST_F(AnimationSystemTest, SpriteFramesLoopAndAFlagSwitchesState) {
  HeadlessDriver slow(engine, 0.02);
  auto& o = engine.createObject("Bat");
  auto& sr = o.add<SpriteRenderer>();
  Animator& a = animated(o, "bat_fly");
  // Frames every 0.08 s over a 0.32 s loop: sample at 0, 0.1, 0.18, 0.26, 0.34 s.
  const std::pair<int, const char*> frames[] = {
      {1, "bat_fly_0"}, {5, "bat_fly_1"}, {4, "bat_fly_2"}, {4, "bat_fly_3"}, {4, "bat_fly_0"}};
  // The counts add up to 1, 6, 10, 14 and 18 frames, and the first enters the state at time 0. The
  // last sample, 0.34 s, wraps to 0.02 s and shows the first sprite again.
  for (auto [steps, sprite] : frames) {
    slow.run(steps);
    EXPECT_EQ(sr.sprite.name, sprite) << "at " << a.stateTime << " s";
  }

  a.setBool("fall", true);
  slow.run(1);
  EXPECT_EQ(a.currentState, "Fall");
  EXPECT_EQ(sr.sprite.name, "bat_dead_mid1");
  // This is 0.12 s into Fall. A restart in each frame would keep the time at 0 and the sprite at
  // bat_dead_mid1.
  slow.run(6);  // the flag stays true: the state runs on instead of restarting
  EXPECT_EQ(a.currentState, "Fall");
  EXPECT_EQ(sr.sprite.name, "bat_dead_mid2");

  a.setBool("fall", false);
  slow.run(1);
  EXPECT_EQ(a.currentState, "Fly");
  EXPECT_EQ(sr.sprite.name, "bat_fly_0");
}

// One clip of 1 s with a single track on "Panel/Label", checked half-way and at the end.
struct TrackCase {
  const char* name;
  const char* track;  // property and keys
  // Adds the component the track writes to, or sets starting values; null when the plain object
  // will do.
  std::function<void(GameObject&)> setup;
  // Interpolated mid-clip values are compared with a tolerance because the state time is a sum of
  // frame times; the end is the last key's own value.
  std::function<void(GameObject&)> expectMid, expectEnd;
};

// Runs each property track in an engine of its own, with the animator on the root and the track
// aimed at a grandchild. The step cases have their second key at 0.75 s, so the half-way check
// still sees the first.
TEST_F(AnimationSystemTest, TracksWriteTheirPropertyOnAChildByPath) {
  const TrackCase cases[] = {
      {"position keeps z", R"("property": "position", "keys": [[0, 0, 0], [1, 2, -4]])",
       [](GameObject& g) {
         // A z other than 0 would show up a track that overwrites it.
         g.setLocalPosition({0, 0, 5});
       },
       [](GameObject& g) { EXPECT_NEAR(g.localPosition().x, 1, 1e-3); },
       [](GameObject& g) {
         EXPECT_EQ(g.localPosition(), (Vec3{2, -4, 5}));
       }},
      {"uniform scale", R"("property": "scale", "keys": [[0, 1], [1, 3]])", nullptr,
       [](GameObject& g) { EXPECT_NEAR(g.localScale().y, 2, 1e-3); },
       [](GameObject& g) {
         EXPECT_EQ(g.localScale(), (Vec3{3, 3, 1}));
       }},
      {"scale x y", R"("property": "scale", "keys": [[0, 1, 1], [1, 2, 0.5]])", nullptr,
       [](GameObject& g) { EXPECT_NEAR(g.localScale().y, 0.75f, 1e-3); },
       [](GameObject& g) {
         EXPECT_EQ(g.localScale(), (Vec3{2, 0.5f, 1}));
       }},
      {"rotation", R"("property": "rotation", "keys": [[0, 0], [1, 90]])", nullptr,
       [](GameObject& g) { EXPECT_NEAR(g.localRotation(), 45, 1e-2); },
       [](GameObject& g) { EXPECT_FLOAT_EQ(g.localRotation(), 90); }},
      {"sprite colour", R"("property": "color", "keys": [[0, 1, 1, 1, 1], [1, 0, 0.5, 1, 0]])",
       [](GameObject& g) { g.add<SpriteRenderer>(); },
       [](GameObject& g) { EXPECT_NEAR(g.get<SpriteRenderer>()->color.a, 0.5f, 1e-3); },
       [](GameObject& g) {
         EXPECT_EQ(g.get<SpriteRenderer>()->color, (Color{0, 0.5f, 1, 0}));
       }},
      {"text colour", R"("property": "color", "keys": [[0, 0, 0, 0, 0], [1, 1, 0, 0, 1]])",
       [](GameObject& g) { g.add<UIText>(); },
       [](GameObject& g) { EXPECT_NEAR(g.get<UIText>()->color.r, 0.5f, 1e-3); },
       [](GameObject& g) {
         EXPECT_EQ(g.get<UIText>()->color, (Color{1, 0, 0, 1}));
       }},
      {"alpha keeps rgb", R"("property": "alpha", "keys": [[0, 1], [1, 0]])",
       [](GameObject& g) {
         g.add<UIImage>().color = {0.2f, 0.4f, 0.6f, 1};
       },
       [](GameObject& g) { EXPECT_NEAR(g.get<UIImage>()->color.a, 0.5f, 1e-3); },
       [](GameObject& g) {
         EXPECT_EQ(g.get<UIImage>()->color, (Color{0.2f, 0.4f, 0.6f, 0}));
       }},
      {"world text alpha", R"("property": "alpha", "keys": [[0, 0], [1, 1]])",
       [](GameObject& g) { g.add<TextMesh>(); },
       [](GameObject& g) { EXPECT_NEAR(g.get<TextMesh>()->color.a, 0.5f, 1e-3); },
       [](GameObject& g) { EXPECT_FLOAT_EQ(g.get<TextMesh>()->color.a, 1); }},
      {"UI offset", R"("property": "offset", "keys": [[0, -800, 0], [1, 0, 100]])",
       [](GameObject& g) { g.add<UIRect>(); },
       [](GameObject& g) { EXPECT_NEAR(g.get<UIRect>()->offset.x, -400, 1e-1); },
       [](GameObject& g) {
         EXPECT_EQ(g.get<UIRect>()->offset, (Vec2{0, 100}));
       }},
      {"image sprite steps", R"("property": "sprite", "keys": [[0, "ui_play"], [0.75, "ui_next"]])",
       [](GameObject& g) { g.add<UIImage>(); },
       [](GameObject& g) { EXPECT_EQ(g.get<UIImage>()->sprite.name, "ui_play"); },
       [](GameObject& g) { EXPECT_EQ(g.get<UIImage>()->sprite.name, "ui_next"); }},
      {"active steps", R"("property": "active", "keys": [[0, true], [0.75, false]])", nullptr,
       [](GameObject& g) { EXPECT_TRUE(g.activeSelf()); },
       [](GameObject& g) { EXPECT_FALSE(g.activeSelf()); }},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    e.addSystem(std::make_unique<AnimationSystem>());
    // No length is given, so the clip lasts until its last key at 1 s; with no loop and no next it
    // then holds that pose.
    e.system<AnimationSystem>()->setController(
        "clip", parseAnimController("clip", std::string(R"({"default": "Play", "states": {"Play":
                                                {"tracks": [{"path": "Panel/Label", )") +
                                                c.track + "}]}}}"));
    auto& root = e.createObject("Root");
    auto& panel = e.createObject("Panel", &root);
    auto& label = e.createObject("Label", &panel);
    auto& decoy = e.createObject("Label", &root);  // same name, wrong path
    // The decoy gets the same components, so a wrong lookup would find something to write to.
    if (c.setup) {
      c.setup(label);
      c.setup(decoy);
    }
    // The animator is on the root, so the case that switches the label off doesn't stop its own
    // clip.
    root.add<Animator>().controller = "clip";
    const Vec3 decoyPos = decoy.localPosition(), decoyScale = decoy.localScale();
    HeadlessDriver d(e, 0.05);
    d.run(11);  // 0.5 s after the first frame
    c.expectMid(label);
    // Brings the state time to 1.1 s, past the end, where a non-looping clip stays at its length.
    d.run(12);
    c.expectEnd(label);
    EXPECT_EQ(decoy.localPosition(), decoyPos);
    EXPECT_EQ(decoy.localScale(), decoyScale);
    EXPECT_FLOAT_EQ(decoy.localRotation(), 0);
    EXPECT_TRUE(decoy.activeSelf());
  }
}

TEST_F(AnimationSystemTest, AnAnimatorBackFromInactiveStartsOverInItsDefaultState) {
  // The hide clip switches its own object off at the end; switching it on again must not replay
  // the last pose (which would switch it straight off).
  useController("hide_self", R"({
    "default": "Shown",
    "states": {
      "Shown": {"tracks": [{"property": "alpha", "keys": [[0, 1]]}]},
      "Gone": {"length": 0.2, "tracks": [
        {"property": "alpha", "keys": [[0, 1], [0.2, 0]]},
        {"property": "active", "keys": [[0, true], [0.2, false]]}]}
    },
    "transitions": [{"trigger": "hide", "to": "Gone"}]})");
  auto& o = engine.createObject("Panel");
  auto& sr = o.add<SpriteRenderer>();
  Animator& a = animated(o, "hide_self");
  a.setTrigger("hide");
  // The trigger was set before the first frame, which enters Shown and then Gone at time 0; 12
  // more frames reach 0.2 s, where the fade and the switch-off have their last keys.
  driver.run(1 + 12);
  EXPECT_FALSE(o.activeSelf());
  EXPECT_FLOAT_EQ(sr.color.a, 0);

  // No frame runs while the object is off, so the system can't observe it as inactive. It has to
  // remember that the clip itself switched the object off.
  o.setActive(true);
  driver.run(2);
  EXPECT_TRUE(o.activeSelf());
  EXPECT_EQ(a.currentState, "Shown");
  EXPECT_FLOAT_EQ(sr.color.a, 1);
}

TEST_F(AnimationSystemTest, DisabledOrInactiveAnimatorsHoldStill) {
  auto& o = engine.createObject("Button");
  Animator& a = animated(o, "button_pop");
  a.setTrigger("Start");
  driver.run(1);
  a.setEnabled(false);
  // 0.5 s is longer than the 0.3 s clip, so a running animator would have reached Shown with scale
  // 1.
  driver.run(30);
  EXPECT_FLOAT_EQ(o.localScale().x, 0);
  EXPECT_EQ(a.currentState, "Pop");
}

// ---------------------------------------------------------------- controller files

class AssetDirOverride {
 public:
  explicit AssetDirOverride(const std::filesystem::path& dir) : saved_(assetDir()) {
    setAssetDir(dir);
  }
  // Puts the folder back even when an exception leaves the test, since other tests read the real
  // assets.
  ~AssetDirOverride() { setAssetDir(saved_); }

 private:
  std::filesystem::path saved_;
};

// Replaces an existing file. The temporary stream closes at the end of its statement, so the text
// is written out when the function returns.
void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A controller of one state "A" with one track, or with state "A" and one transition.
std::string withTrack(const std::string& track) {
  return R"({"default": "A", "states": {"A": {"tracks": [)" + track + "]}}}";
}
std::string withTransition(const std::string& transition) {
  return R"({"default": "A", "states": {"A": {}}, "transitions": [)" + transition + "]}";
}

TEST(AnimControllerFile, ABadFileNamesTheFileAndTheField) {
  const struct {
    std::string json;
    // Text the message must contain, such as the path of the field at fault. Out-of-order times
    // 0.5 and 0.2 are blamed on keys[1], the later entry.
    const char* field;
  } cases[] = {
      {R"({"default": "A", "states": {"A": {)", "not valid JSON"},
      {R"({"default": "A", "states": {}})", "states"},
      {R"({"states": {"A": {}}})", "default"},
      {R"({"default": "B", "states": {"A": {}}})", "default: no state named 'B'"},
      {R"({"default": "A", "states": {"A": {"lenght": 1}}})", "states.A.lenght"},
      {R"({"default": "A", "states": {"A": {"next": "Z"}}})", "states.A.next"},
      {R"({"default": "A", "states": {"A": {"loop": true, "next": "A"}}})", "states.A.next"},
      {withTrack(R"({"property": "size", "keys": [[0, 1]]})"), "states.A.tracks[0].property"},
      {withTrack(R"({"property": "color", "keys": [[0, 1, 1, 1]]})"), "states.A.tracks[0].keys[0]"},
      {withTrack(R"({"property": "alpha", "keys": [[0.5, 1], [0.2, 0]]})"),
       "states.A.tracks[0].keys[1]: keys out of time order"},
      {withTrack(R"({"property": "active", "keys": [[0, 1]]})"),
       "states.A.tracks[0].keys[0]: expected true or false"},
      {withTransition(R"({"trigger": "Start", "to": "Q"})"), "transitions[0].to"},
      {withTransition(R"({"trigger": "t", "bool": "b", "to": "A"})"), "transitions[0]"},
      {withTransition(R"({"bool": "fall", "value": 1, "to": "A"})"), "transitions[0].value"},
  };
  // Declared before the override, so the asset folder is switched back before the temporary one is
  // destroyed.
  testing::TempDir dir;
  AssetDirOverride assets(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Each case overwrites the same file; loadAnimController keeps no cache and reads it anew.
    writeFile(dir / "anim" / "broken.json", c.json);
    try {
      loadAnimController("broken");
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find("broken.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.field), std::string::npos) << msg;
    }
  }
  EXPECT_THROW(loadAnimController("missing"), LoadError);
  EXPECT_THROW(loadAnimController("../escape"), LoadError);
}

TEST_F(AnimationSystemTest, ControllersAreReadWithTheFirstFrameNotWhenAnObjectFirstShows) {
  testing::TempDir dir;
  AssetDirOverride assets(dir.path());
  writeFile(dir / "anim" / "late.json",
            R"({"default": "A", "states": {"A": {"loop": true, "tracks": [
                {"property": "scale", "keys": [[0, 2, 2]]}]}}})");
  // No animator exists yet, but the first afterUpdate still reads every controller in the folder
  // because preloadAll is on by default.
  driver.run(1);  // the first frame of the first scene
  // With the folder gone, only the cache can supply the controller.
  std::filesystem::remove_all(dir / "anim");
  // Made during play, as a bat from a template: its controller is already there.
  auto& o = engine.createObject("Late");
  animated(o, "late");
  driver.run(2);
  // The single key at time 0 gives a clip of length 0, which is sampled at time 0 in every frame.
  // Without a controller the scale would still be 1.
  EXPECT_FLOAT_EQ(o.localScale().x, 2);
}

TEST_F(AnimationSystemTest, AnUnreadableControllerIsLoggedOnceAndItsAnimatorsStayStill) {
  testing::TempDir dir;
  AssetDirOverride assets(dir.path());
  // The first key is valid and the second holds text where a number belongs, so the whole
  // controller is refused.
  writeFile(dir / "anim" / "broken.json", R"({"default": "A", "states": {"A": {"tracks": [
      {"property": "scale", "keys": [[0, 5], [1, "big"]]}]}}})");
  testing::LogCapture log;
  auto& a = engine.createObject("A");
  auto& b = engine.createObject("B");
  animated(a, "broken");
  animated(b, "broken");
  driver.run(10);
  // Ten frames and two animators make one error because the failed load is cached as null and not
  // tried again.
  EXPECT_EQ(log.count(LogLevel::Error, {"broken.json", "states.A.tracks[0].keys[1]"}), 1)
      << log.dump();
  // Still the default scale: the valid first key, 5, was not applied on its own.
  EXPECT_EQ(a.localScale(), (Vec3{1, 1, 1}));
}

TEST(AnimControllerFile, EveryShippedControllerLoads) {
  int n = 0;
  for (const auto& f : std::filesystem::directory_iterator(assetDir() / "anim")) {
    if (f.path().extension() != ".json") continue;
    SCOPED_TRACE(f.path().string());
    EXPECT_NO_THROW(loadAnimController(f.path().stem().string()));
    ++n;
  }
  // Without a lower bound, an empty folder would pass with nothing checked.
  EXPECT_GE(n, 4);
}

}  // namespace
}  // namespace sky
