// Scene and template data: binding by name, references, and errors that name the file and field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/registry.h"

namespace sky {
namespace {

// The enumerator values double as indexes into the array in enumNames, so the two lists must keep
// the same order.
enum class Mode { Slow, Fast };
// The unnamed parameter only selects the overload. The array is static so that the returned span
// stays valid after the call; Mode::Fast is 1 and finds "Fast" at index 1.
std::span<const char* const> enumNames(Mode) {
  static const char* const n[] = {"Slow", "Fast"};
  return n;
}

// A behaviour that exists only for these tests, with fields of different kinds: numbers, an enum,
// a list of references, a single reference, a template and a colour.
class Holder : public Behaviour {
 public:
  int count = 0;
  float speed = 1;
  Mode mode = Mode::Slow;
  std::vector<ObjectRef> items;
  ObjectRef self;
  TemplateRef tpl;
  Color tint;
  // The strings are the JSON keys. A member that is not listed here cannot be set from data: its
  // key would be rejected as an unknown field, as the misspelt 'cuont' is below.
  static void describe(Schema<Holder>& s) {
    s.field("count", &Holder::count)
        .field("speed", &Holder::speed)
        .field("mode", &Holder::mode)
        .field("items", &Holder::items)
        .field("self", &Holder::self)
        .field("tpl", &Holder::tpl)
        .field("tint", &Holder::tint);
  }
};

class SceneBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes before any load, because "type": "Holder" in the JSON is looked up by
    // this name.
    Registry::instance().add<Holder>("Holder");
    // The process id keeps test processes running at the same time out of each other's folders.
    dir = std::filesystem::temp_directory_path() / ("sky_scene_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::create_directories(dir / "scenes");
    // Read before the next line replaces it, so that TearDown can put the old folder back.
    saved = assetDir();
    setAssetDir(dir);
    // Base supplies what the variant leaves out: the tag, count 1, a reference to itself and one
    // child.
    write("templates/Base.json", R"({"name": "Base", "tag": "thing", "components": [
        {"type": "Holder", "count": 1, "self": "."}],
        "children": [{"name": "kid", "components": [{"type": "SpriteRenderer"}]}]})");
    // Only speed is given here, so anything else seen on a copy must come from Base. The file name
    // holds a bracket and a space, and scenes refer to it by exactly that name without the
    // extension.
    write("templates/1)thing Variant.json",
          R"({"prototype": "Base", "components": [{"type": "Holder", "speed": 27}]})");
  }
  void TearDown() override {
    setAssetDir(saved);
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement and a
  // load right after it reads the whole text. The parent folder has to exist already.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // Loads the text as a scene called "Bad" and returns the LoadError's message. An exception of
  // another type is not caught and fails the test.
  std::string errorOf(const std::string& json) {
    try {
      engine.loadSceneFromJson("Bad", json);
    } catch (const LoadError& e) {
      return e.what();
    }
    // A load that wrongly succeeds gives an empty string, which contains none of the expected
    // texts, so the callers' checks fail.
    return "";
  }
  Engine engine;
  std::filesystem::path dir, saved;
};

TEST_F(SceneBuilderTest, BindsFieldsReferencesEnumsAndTemplates) {
  // The items name "a" and "b" before those objects appear in the list, so references can be bound
  // only once all objects are known.
  engine.loadSceneFromJson("S", R"({"objects": [
    {"id": "h", "name": "H", "components": [{"type": "Holder", "count": 3, "speed": 2.5,
      "mode": "Fast", "items": ["a", "b"], "tpl": "1)thing Variant", "tint": "#FF000080"}]},
    {"id": "a", "name": "A"}, {"id": "b", "name": "B"}]})");
  auto* h = engine.findObjectOfType<Holder>();
  // Fatal, because the following lines dereference the pointer.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->mode, Mode::Fast);
  ASSERT_EQ(h->items.size(), 2u);
  EXPECT_EQ(h->items[1]->name, "B");
  // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, so about 0.502 of 1.
  EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
  ASSERT_TRUE(h->tpl);
  // The variant inherits the base's fields and children and overrides its own.
  GameObject* copy = engine.instantiate(h->tpl, {1, 2, 0});
  auto* ch = copy->get<Holder>();
  EXPECT_EQ(ch->count, 1);
  EXPECT_FLOAT_EQ(ch->speed, 27);
  EXPECT_EQ(copy->tag, "thing");
  EXPECT_EQ(copy->child(0)->name, "kid");
  // "." pointed at the prototype; in the copy it points at the copy.
  EXPECT_EQ(ch->self.get(), copy);
  EXPECT_FLOAT_EQ(copy->position().y, 2);
}

// Two near-copies share a prototype: children of the same name merge, a new name is added.
TEST_F(SceneBuilderTest, APrototypesChildrenMergeByNameWithTheVariants) {
  write("templates/Flyer.json", R"({"name": "Flyer", "components": [{"type": "Holder"}],
      "children": [
        {"name": "Puff", "active": false, "components": [{"type": "SpriteRenderer",
          "sortingOrder": 1, "flipX": true}]},
        {"name": "Glow", "components": [{"type": "SpriteRenderer", "sortingOrder": 2}]}]})");
  // Puff gives only a new sortingOrder here, so its inactive state and flipX can come only from
  // Flyer. Trail has no counterpart there.
  write("templates/BigFlyer.json", R"({"prototype": "Flyer", "name": "BigFlyer",
      "children": [
        {"name": "Puff", "components": [{"type": "SpriteRenderer", "sortingOrder": 7}]},
        {"name": "Trail", "components": [{"type": "SpriteRenderer", "sortingOrder": 3}]}]})");
  GameObject* copy = engine.instantiate(engine.loadTemplate("BigFlyer"), {});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "BigFlyer");
  // Puff and Glow from Flyer plus Trail make three. Appending the variant's children without
  // merging would give four.
  ASSERT_EQ(copy->childCount(), 3u);
  const GameObject& puff = *copy->child(0);
  EXPECT_EQ(puff.name, "Puff");
  EXPECT_FALSE(puff.activeSelf()) << "kept from the prototype";
  EXPECT_EQ(puff.get<SpriteRenderer>()->sortingOrder, 7);
  EXPECT_TRUE(puff.get<SpriteRenderer>()->flipX) << "kept from the prototype";
  // Inherited children keep their places and the added one goes last. Glow is not mentioned by the
  // variant and keeps its order of 2.
  EXPECT_EQ(copy->child(1)->name, "Glow");
  EXPECT_EQ(copy->child(1)->get<SpriteRenderer>()->sortingOrder, 2);
  EXPECT_EQ(copy->child(2)->name, "Trail");
}

TEST_F(SceneBuilderTest, ErrorsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "unknown component or behaviour 'Nope'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "cuont": 1}]}]})",
       "field 'cuont': unknown field"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "count": "3"}]}]})",
       "field 'count': expected a whole number"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "items": ["ghost"]}]}]})",
       "no object with id 'ghost'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "tpl": "Missing"}]}]})",
       "no such template"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "mode": "Medium"}]}]})",
       "unknown value 'Medium'"},
      {R"({"objects": [{"name": "X", "colour": 1}]})", "unknown key 'colour'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "BoxCollider2D", "maskBits": 65536}]}]})",
       "field 'maskBits': expected layer bits, a whole number from 0 to 65535"},
      {R"({"objects": [{"name": "X", "components": [{"type": "CircleCollider2D", "categoryBits": -1}]}]})",
       "field 'categoryBits': expected layer bits"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "tpl": "../secret"}]}]})",
       "not a valid name"},
      // Numbers beyond their type, and values of a wrong type deep inside a field.
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "count": 3000000000}]}]})",
       "field 'count': number 3000000000 is out of range"},
      // Within int but past what any sum or product of content numbers can take.
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "count": 2147483647}]}]})",
       "field 'count': number 2147483647 is out of range (-1000000..1000000)"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "count": -1000001}]}]})",
       "field 'count': number -1000001 is out of range"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "speed": 1e39}]}]})",
       "field 'speed': number 1e+39 is out of range"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "mode": 7}]}]})",
       "field 'mode': enum value out of range"},
      {R"({"objects": [{"name": "X", "position": [0, 1e39]}]})", "number 1e+39 is out of range"},
      {R"({"objects": [{"name": "X", "rotation": -1e300}]})", "out of range"},
      {R"({"objects": [{"name": "X", "components": [{"type": "UIButton", "onClick": [5]}]}]})",
       "field 'onClick'"},
      {R"({"objects": [{"name": "X", "id": 5}]})", "object 'X'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "UIButton",
          "onClick": [{"target": null, "op": "Go"}]}]}]})",
       "field 'onClick': a call needs a target object"},
  };
  for (const Case& c : cases) {
    std::string err = errorOf(c.json);
    EXPECT_NE(err.find("Bad: object 'X'"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

TEST_F(SceneBuilderTest, ANumberBeyondJsonOrAWrongTypeAnywhereIsALoadErrorNamingTheFile) {
  // 1e999 is too large even for a double, unlike the 1e39 of the previous test. The other
  // documents put a wrong type at different depths, from the top-level lists down to a child's
  // component.
  const char* docs[] = {
      R"({"objects": [{"name": "X", "position": [0, 1e999]}]})",
      R"({"objects": 5})",
      R"({"include": "Other", "objects": []})",
      R"({"patch": [7]})",
      R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [true]}]}]})",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    std::string err = errorOf(doc);
    // rfind with position 0 can match only at the start, so this means "begins with Bad". An empty
    // message gives npos and fails too. The object is not checked, since some of these documents
    // have none to name.
    EXPECT_EQ(err.rfind("Bad", 0), 0u) << err;
  }
}

TEST_F(SceneBuilderTest, BadSceneLeavesTheCurrentSceneInPlace) {
  engine.loadSceneFromJson("Good", R"({"objects": [{"name": "stay"}]})");
  // The text does not even parse. The error has to come before the old scene is taken down, or the
  // checks below would find it gone.
  EXPECT_THROW(engine.loadSceneFromJson("Bad", "{not json"), LoadError);
  EXPECT_EQ(engine.activeSceneName(), "Good");
  ASSERT_EQ(engine.objects().size(), 1u);
  EXPECT_EQ(engine.objects()[0]->name, "stay");
}

TEST_F(SceneBuilderTest, IncludesAndPatches) {
  // Neither item is defined in this file: "late" is in the including scene and "more" is two
  // includes away, through Outer and Inner. Binding has to wait until all the files are gathered.
  write(
      "scenes/Shared.json",
      R"({"objects": [{"id": "h", "name": "H", "components": [{"type": "Holder", "items": ["late", "more"]}]}]})");
  write("scenes/Inner.json", R"({"objects": [{"id": "more", "name": "More"}]})");
  write("scenes/Outer.json",
        R"({"include": ["Inner"], "objects": [{"id": "own", "name": "Own"}]})");
  // The patch finds the object by its id and the component by its type, and changes count alone;
  // the items from Shared must survive it.
  engine.loadSceneFromJson(
      "S", R"({"include": ["Shared", "Outer"], "objects": [{"id": "late", "name": "Late"}],
    "patch": [{"id": "h", "component": "Holder", "fields": {"count": 9}}]})");
  auto* h = engine.findObjectOfType<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 9);
  EXPECT_EQ(h->items[0]->name, "Late");
  EXPECT_EQ(h->items[1]->name, "More");
  // Every file's own objects are kept, also those of a file that includes others.
  std::vector<std::string> names;
  for (auto& o : engine.objects()) names.push_back(o->name);
  // Included files come before the includer's own objects, depth first: H from Shared, then More
  // from Inner ahead of Outer's Own, and Late from the scene itself at the end.
  EXPECT_EQ(names, (std::vector<std::string>{"H", "More", "Own", "Late"}));
}

}  // namespace
}  // namespace sky
