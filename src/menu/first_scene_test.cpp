// The authored menu scene: every field the menu needs is wired, the controls call the right
// operations, the animators answer the menu's triggers, and the layout takes real taps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/art/background_recipe.h"
#include "menu/main_script.h"
#include "menu/menu_test_fixture.h"
#include "platform/anim/anim_controller.h"
#include "platform/anim/animation_system.h"
#include "platform/core/components/render.h"
#include "profile/pref_keys.h"
#include "profile/profile_refresh.h"
#include "services/ad_controller.h"
#include "services/analytics.h"
#include "stage/background_manager.h"

namespace sky {
namespace {

// True if one of the button's click calls names `op` and its target object carries the MainScript;
// an operation of the same name aimed elsewhere does not count. A null button gives false, so
// callers can pass the result of get<UIButton>() unchecked.
bool calls(const UIButton* b, const std::string& op) {
  if (!b) return false;
  for (const UICall& c : b->onClick)
    if (c.op == op && c.target && c.target->get<MainScript>()) return true;
  return false;
}

// A button somewhere below `root` that calls `op` on the menu.
bool subtreeCalls(const GameObject& root, const std::string& op) {
  // The root itself is tested first, then its children depth first, so the control may sit at any
  // depth. The tests use this for the close controls, whose place in the panel is left free.
  if (calls(root.get<UIButton>(), op)) return true;
  for (const GameObject* c : root.children())
    if (subtreeCalls(*c, op)) return true;
  return false;
}

class FirstSceneTest : public testing::MenuTestBase {
 protected:
  void SetUp() override {
    MenuTestBase::SetUp();
    // Added before any scene is loaded, so the animators really play and the tests see the menu as
    // it looks after its opening.
    engine.addSystem(std::make_unique<AnimationSystem>());
  }
  /// Loads the real menu and lets its opening animations play out.
  MainScript& load() {
    engine.loadScene("FirstScene");
    driver.runSeconds(1.0);
    MainScript* m = engine.findObjectOfType<MainScript>();
    // An exception rather than an ASSERT, because gtest's fatal assertions need a function
    // returning void and this one returns a reference.
    if (!m) throw std::runtime_error("FirstScene has no MainScript");
    return *m;
  }
};

TEST_F(FirstSceneTest, EveryFieldOfTheMenuIsWired) {
  MainScript& m = load();
  EXPECT_TRUE(m.coinScoreText && m.highestStageText && m.bestScore);
  EXPECT_TRUE(m.weaponsAnim && m.weaponsScroll && m.weaponsScrollContent);
  EXPECT_TRUE(m.titleAnim && m.buttonAnim && m.backgroundAudioSource);
  EXPECT_TRUE(m.soundButton && m.vibrateButton && m.settingsButton && m.settingPanel);
  EXPECT_TRUE(m.price && m.BuyPanel && m.extraCoins && m.priceReduceObject);
  EXPECT_TRUE(m.resolution && m.background && m.fire);
  // Both fields must lead to the same object: the tests count panels through the scroll but fetch
  // them from the content object.
  EXPECT_EQ(m.weaponsScroll->content.get(), m.weaponsScrollContent.get());

  // The objects the menu reaches through its fields.
  ASSERT_TRUE(m.coinScoreText->gameObject().parent());
  // Where each Animator sits matters: the coin counter's is on the parent of its text, the stage
  // and best score labels carry their own, and the settings button has one on itself and another
  // on its parent.
  EXPECT_TRUE(m.coinScoreText->gameObject().parent()->get<Animator>());
  EXPECT_TRUE(m.highestStageText->gameObject().get<Animator>());
  EXPECT_TRUE(m.bestScore->gameObject().get<Animator>());
  EXPECT_TRUE(m.settingsButton->get<Animator>());
  ASSERT_TRUE(m.settingsButton->parent());
  EXPECT_TRUE(m.settingsButton->parent()->get<Animator>());
  EXPECT_TRUE(m.soundButton->get<UIImage>());
  EXPECT_TRUE(m.vibrateButton->get<UIImage>());
  EXPECT_TRUE(m.priceReduceObject->get<UIText>());
  // Index 0 is the "on" picture and 1 the "off" one, the reverse of the saved setting, where 0
  // means off.
  EXPECT_EQ(m.soundSprites[0].name, "ui_sound_on");
  EXPECT_EQ(m.soundSprites[1].name, "ui_sound_off");
  EXPECT_EQ(m.vibrateSprites[0].name, "ui_vibrate_on");
  EXPECT_EQ(m.vibrateSprites[1].name, "ui_vibrate_off");

  const AudioSource& music = *m.backgroundAudioSource;
  EXPECT_EQ(music.clip.name, "menu_music");
  EXPECT_TRUE(music.loop);
  EXPECT_TRUE(music.playOnAwake);

  // Closed until opened.
  EXPECT_FALSE(m.settingPanel->activeSelf());
  EXPECT_FALSE(m.BuyPanel->activeSelf());
  EXPECT_FALSE(m.extraCoins->activeSelf());
  EXPECT_FALSE(m.priceReduceObject->activeSelf());
}

TEST_F(FirstSceneTest, HoldsTheProfileTheServicesAndTheBackgrounds) {
  MainScript& m = load();
  EXPECT_TRUE(engine.findObjectOfType<ProfileRefresh>());
  EXPECT_TRUE(engine.findObjectOfType<Analytics>());
  EXPECT_TRUE(engine.findObjectOfType<AdController>());

  GameObject& holder = *m.resolution;
  const auto* bm = holder.get<BackgroundManager>();
  ASSERT_TRUE(bm);
  // One picture of each list per background set the game paints.
  const std::size_t sets = art::backgroundSets().size();
  EXPECT_GE(sets, 8u);
  EXPECT_EQ(bm->back.size(), sets);
  EXPECT_EQ(bm->mount.size(), sets);
  // The first stage's background is drawn ahead while the menu shows.
  ASSERT_EQ(bm->sets.size(), sets);
  EXPECT_EQ(engine.expectedSprites(), std::vector<std::string>{bm->sets[0].name});
  ASSERT_GE(holder.childCount(), 2u);
  ASSERT_TRUE(holder.child(0)->get<SpriteRenderer>());
  EXPECT_EQ(holder.child(0)->get<SpriteRenderer>()->sprite.name, "menu_background");
  EXPECT_TRUE(holder.child(0)->activeSelf());  // shown by the start step
  EXPECT_FALSE(holder.child(1)->activeSelf());
  ASSERT_GE(holder.child(1)->childCount(), 2u);
  EXPECT_TRUE(holder.child(1)->child(0)->get<SpriteRenderer>());
  EXPECT_TRUE(holder.child(1)->child(1)->get<SpriteRenderer>());

  EXPECT_TRUE(m.background->get<Animator>());
  EXPECT_TRUE(m.fire->get<Animator>());
  EXPECT_TRUE(m.fire->child(0));
}

TEST_F(FirstSceneTest, OnePanelPerWeaponWithItsArtPriceMarkAndBuyTag) {
  MainScript& m = load();
  // The picture of each panel is its catalogue row's, whatever the number of rows.
  const std::vector<Weapon> weapons = weaponCatalogue();
  ASSERT_EQ(m.weaponsScroll->panelCount(), static_cast<int>(weapons.size()));
  ASSERT_EQ(m.weaponCount(), static_cast<int>(weapons.size()));
  for (int i = 0; i < m.weaponCount(); ++i) {
    SCOPED_TRACE("panel " + std::to_string(i));
    GameObject& p = *m.weaponsScrollContent->child(static_cast<std::size_t>(i));
    EXPECT_TRUE(calls(p.get<UIButton>(), "ItemButton"));
    GameObject* mark = p.child(0);
    ASSERT_TRUE(mark);
    bool hasLock = false;
    for (const GameObject* c : mark->children())
      if (const UIImage* img = c->get<UIImage>(); img && img->sprite.name == "ui_lock")
        hasLock = true;
    EXPECT_TRUE(hasLock);
    // The price on the mark is the price the shop takes.
    bool priced = false;
    for (const GameObject* c : mark->children())
      if (const UIText* t = c->get<UIText>())
        priced = priced || t->text == std::to_string(m.prices[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(priced);
    bool drawn = false;
    for (const GameObject* c : p.children())
      if (const UIImage* img = c->get<UIImage>())
        drawn = drawn || img->sprite.name == weapons[static_cast<std::size_t>(i)].sprite;
    EXPECT_TRUE(drawn);
  }
  bool blocks = false;
  for (const UICall& c : m.weaponsScroll->onPanelChanged)
    blocks = blocks || (c.op == "BlockPlayButton" && c.target && c.target->get<MainScript>());
  EXPECT_TRUE(blocks);
}

TEST_F(FirstSceneTest, ControlsCallTheMenusOperations) {
  MainScript& m = load();
  EXPECT_TRUE(calls(m.buttonAnim->gameObject().get<UIButton>(), "PlayButton"));
  EXPECT_TRUE(calls(m.settingsButton->get<UIButton>(), "Settings"));
  EXPECT_TRUE(calls(m.soundButton->get<UIButton>(), "Sound"));
  EXPECT_TRUE(calls(m.vibrateButton->get<UIButton>(), "Vibrate"));
  EXPECT_TRUE(subtreeCalls(*m.settingPanel, "ExitSettings"));
  // The buy button must be child 1 of the buy panel and the video button child 0 of the extra
  // coins object. The tests below tap them by these positions, so moving them in the scene breaks
  // more than this check.
  ASSERT_TRUE(m.BuyPanel->child(1));
  EXPECT_TRUE(calls(m.BuyPanel->child(1)->get<UIButton>(), "BuyButton"));
  EXPECT_TRUE(subtreeCalls(*m.BuyPanel, "ExitBuyPanel"));
  ASSERT_TRUE(m.extraCoins->child(0));
  EXPECT_TRUE(calls(m.extraCoins->child(0)->get<UIButton>(), "ExtraCoinsByAdVideo"));
  EXPECT_TRUE(m.BuyPanel->getInChildren<UIText>() != nullptr);
}

TEST_F(FirstSceneTest, AnimatorsAnswerTheTriggersTheMenuFires) {
  MainScript& m = load();
  struct Target {
    const char* what;
    Animator* animator;
    std::vector<std::string> triggers;
  };
  // Trigger names are compared exactly, case included: the menu's own animators answer "Start",
  // "End" and "hide", while the rage backdrop and the fire answer a lower-case "end".
  const Target targets[] = {
      {"play button", m.buttonAnim.get(), {"Start", "End"}},
      {"title", m.titleAnim.get(), {"Start"}},
      {"weapon list", m.weaponsAnim.get(), {"Start"}},
      {"stage label", m.highestStageText->gameObject().get<Animator>(), {"hide"}},
      {"best score label", m.bestScore->gameObject().get<Animator>(), {"hide"}},
      {"coin counter", m.coinScoreText->gameObject().parent()->get<Animator>(), {"hide"}},
      {"settings button", m.settingsButton->get<Animator>(), {"End"}},
      {"settings holder", m.settingsButton->parent()->get<Animator>(), {"End"}},
      {"rage backdrop", m.background->get<Animator>(), {"end"}},
      {"fire", m.fire->get<Animator>(), {"end"}},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    ASSERT_TRUE(t.animator);
    AnimController c;
    // The controller is loaded here from the name stored in the Animator, so a misspelt name fails
    // as well as a lacking transition.
    ASSERT_NO_THROW(c = loadAnimController(t.animator->controller)) << t.animator->controller;
    for (const std::string& trig : t.triggers) {
      bool answered = false;
      // One transition on the trigger is enough; which states it joins is not checked.
      for (const AnimTransition& tr : c.transitions) answered = answered || tr.trigger == trig;
      EXPECT_TRUE(answered) << t.animator->controller << " has no transition on " << trig;
    }
  }
  // Every other animator of the scene names a controller that loads.
  for (const auto& o : engine.objects()) {
    if (const Animator* a = o->get<Animator>()) {
      EXPECT_NO_THROW(loadAnimController(a->controller)) << o->name;
    }
  }
}

TEST_F(FirstSceneTest, TheLayoutTakesRealTaps) {
  prefs().setInt(pref_keys::kCoinScore, 2499);
  MainScript& m = load();
  auto tapOn = [&](GameObject& o) {
    const UIRect& r = *o.get<UIRect>();
    driver.tap({r.screenX + r.screenW * 0.5f, r.screenY + r.screenH * 0.5f});
    driver.runSeconds(0.4);  // past the popups' pop-in
  };
  tapOn(*m.settingsButton);
  ASSERT_TRUE(m.settingPanel->activeSelf());
  tapOn(*m.soundButton);
  EXPECT_EQ(sharedVariables().soundEnable, 0);
  tapOn(*m.vibrateButton);
  EXPECT_EQ(sharedVariables().vibrateEnable, 0);
  GameObject* close = m.settingPanel->findChild("SettingsClose");
  ASSERT_TRUE(close);
  tapOn(*close);
  EXPECT_FALSE(m.settingPanel->activeSelf());

  // A swipe to the left brings weapon 1, whose buy tag opens the shop.
  const UIRect& list = *m.weaponsScroll->gameObject().get<UIRect>();
  const float y = list.screenY + list.screenH * 0.8f, x = list.screenX + list.screenW * 0.7f;
  const std::uint64_t f = engine.frameCount();
  driver.schedule({f + 1, PointerEvent::Kind::Press, {x, y}});
  for (int i = 1; i <= 8; ++i)
    driver.schedule({f + 1 + static_cast<std::uint64_t>(i),
                     PointerEvent::Kind::Move,
                     {x - 60.0f * static_cast<float>(i), y}});
  driver.schedule({f + 10, PointerEvent::Kind::Release, {x - 480, y}});
  driver.runSeconds(1.0);
  ASSERT_EQ(m.weaponsScroll->targetPanel(), 1);
  EXPECT_FALSE(m.buttonAnim->gameObject().get<UIButton>()->interactable);
  tapOn(*m.weaponsScrollContent->child(1));
  ASSERT_TRUE(m.BuyPanel->activeSelf());
  EXPECT_EQ(m.price->text, "2500");
  EXPECT_TRUE(m.extraCoins->activeSelf());
  EXPECT_FALSE(m.BuyPanel->child(1)->get<UIButton>()->interactable);
  tapOn(*m.extraCoins->child(0));
  EXPECT_TRUE(ads_->showing());
  driver.runSeconds(1.5);
  EXPECT_EQ(sharedVariables().coinScore, 2999);
  ASSERT_TRUE(m.BuyPanel->child(1)->get<UIButton>()->interactable);
  tapOn(*m.BuyPanel->child(1));
  EXPECT_EQ(sharedVariables().coinScore, 499);
  EXPECT_TRUE(sharedVariables().playerItems[1]);
  EXPECT_FALSE(m.BuyPanel->activeSelf());
  EXPECT_TRUE(m.buttonAnim->gameObject().get<UIButton>()->interactable);
}

// A press that is refused says why, on the real scene with real taps: play on a weapon not
// owned, buy without the coins; the unlock panel shows the weapon on offer and its name.
TEST_F(FirstSceneTest, RefusedPressesSayWhyAndTheUnlockPanelShowsTheWeapon) {
  prefs().setInt(pref_keys::kCoinScore, 100);
  MainScript& m = load();
  ASSERT_TRUE(m.toast);
  GameObject& toast = m.toast->gameObject();
  auto tapOn = [&](GameObject& o) {
    const UIRect& r = *o.get<UIRect>();
    driver.tap({r.screenX + r.screenW * 0.5f, r.screenY + r.screenH * 0.5f});
    driver.runSeconds(0.4);
  };
  GameObject& play = m.buttonAnim->gameObject();
  EXPECT_FALSE(toast.activeSelf());
  tapOn(play);  // the first weapon is owned: play is taken, no refusal
  EXPECT_FALSE(toast.activeSelf());
  EXPECT_TRUE(m.leaving());

  // Back on a fresh menu, on a weapon not owned.
  MainScript& menu = load();
  GameObject& toast2 = menu.toast->gameObject();
  menu.weaponsScroll->goToPanel(2);
  driver.runSeconds(1.0);
  GameObject& play2 = menu.buttonAnim->gameObject();
  ASSERT_FALSE(play2.get<UIButton>()->interactable);
  tapOn(play2);
  EXPECT_FALSE(menu.leaving()) << "a weapon not owned is not played";
  ASSERT_TRUE(toast2.activeSelf());
  EXPECT_EQ(menu.toast->text, "Buy this blade first");
  driver.runSeconds(MainScript::kToastSeconds);
  EXPECT_FALSE(toast2.activeSelf()) << "the line goes away by itself";

  tapOn(*menu.weaponsScrollContent->child(2));
  ASSERT_TRUE(menu.BuyPanel->activeSelf());
  ASSERT_TRUE(menu.buyWeaponImage && menu.buyWeaponName);
  EXPECT_EQ(menu.buyWeaponImage->sprite.name, "weapon_axe");
  EXPECT_EQ(menu.buyWeaponName->text, "Axe");
  GameObject& buy = *menu.BuyPanel->child(1);
  ASSERT_FALSE(buy.get<UIButton>()->interactable);
  tapOn(buy);
  EXPECT_EQ(sharedVariables().coinScore, 100) << "nothing bought";
  EXPECT_FALSE(sharedVariables().playerItems[2]);
  ASSERT_TRUE(toast2.activeSelf());
  EXPECT_EQ(menu.toast->text, "Not enough coins");
  // A second refusal shows the line for its full time again.
  driver.runSeconds(MainScript::kToastSeconds - 0.5);
  tapOn(buy);
  driver.runSeconds(0.5);
  EXPECT_TRUE(toast2.activeSelf());
}

}  // namespace
}  // namespace sky
