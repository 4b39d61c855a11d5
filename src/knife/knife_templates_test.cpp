// The ten weapon templates: what targets and the launcher rely on in each of them.
#include <set>
#include <string>

#include "content/art/sprites.h"
#include "knife/knife_test_scene.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {

using KnifeTemplates = testing::KnifeScene;

TEST_F(KnifeTemplates, EveryWeaponIsAThrowableKnifeWithItsOwnLook) {
  std::vector<std::string> names;
  const auto weapons = weaponCatalogue();
  for (const Weapon& w : weapons) names.push_back(w.templateName);
  ASSERT_GE(names.size(), kShippedWeaponCount);
  std::set<std::string> sprites;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    GameObject* o = engine.instantiate(engine.loadTemplate(name), {0, -5.03f, 0});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tag, "knife");
    auto* k = o->get<Knife>();
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->isFireKnife());
    ASSERT_NE(o->get<BoxCollider2D>(), nullptr);
    EXPECT_TRUE(o->get<BoxCollider2D>()->enabled());
    // The shop shows the width a throw hits with: the catalogue must say the collider's.
    EXPECT_FLOAT_EQ(weapons[i].bladeWidth, o->get<BoxCollider2D>()->size.x);
    ASSERT_NE(o->get<Rigidbody2D>(), nullptr);
    EXPECT_NE(o->get<Rigidbody2D>()->type(), BodyType::Dynamic);
    const AudioSource* audio = o->get<AudioSource>();
    ASSERT_NE(audio, nullptr);
    // An ordinary throw is heard, quietly, and not with the fire knife's roar.
    EXPECT_EQ(audio->clip.name, "throw");
    EXPECT_TRUE(audio->playOnAwake);
    EXPECT_GT(audio->volume, 0.0f);
    EXPECT_LE(audio->volume, 0.5f);
    ASSERT_GE(o->childCount(), 1u);
    EXPECT_FALSE(o->child(0)->activeSelf()) << "its own flames show only on a fire knife";
    ASSERT_TRUE(k->bloodSplash);
    EXPECT_TRUE(k->onFireSound);
    EXPECT_NE(k->onFireSound.name, audio->clip.name);

    const std::string sprite = o->get<SpriteRenderer>()->sprite.name;
    EXPECT_TRUE(art::findSprite(sprite).has_value()) << sprite;
    sprites.insert(sprite);

    // Targets react only to a knife rising faster than its hitVelocity; a thrown one must.
    EXPECT_LT(k->hitVelocity, k->speed);
    EXPECT_GT(k->hitVelocity, 0) << "a falling knife must not kill";
    // A stuck knife sits with its centre below the target's, so the blade is inside it.
    EXPECT_LT(k->posHightMin, k->posHightMax);
    EXPECT_LT(k->posHightMax, 0);
    EXPECT_LT(k->posHightMinB, k->posHightMaxB);
    EXPECT_LT(k->posHightMaxB, 0);
    EXPECT_GT(k->fireRange, o->get<BoxCollider2D>()->size.x);
    engine.destroy(*o);
  }
  EXPECT_EQ(sprites.size(), names.size());
}

}  // namespace
}  // namespace sky
