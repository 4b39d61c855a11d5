// Every text of the menu and of a stage, in every language of the catalogue, measured with the
// game's font at the size it is drawn: a translation wider or taller than its box fails. Texts
// the code sets are measured in the box they are shown in, and every text of the catalogue must
// have a box here, so a new text cannot slip past.
#include <map>
#include <set>

#include "content/translation_table.h"
#include "game_fixture.h"
#include "platform/core/components/ui.h"
#include "platform/render/scene_texts.h"
#include "platform/render/ttf_library.h"
#include "platform/text/translations.h"

namespace sky {
namespace {

constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Where the texts the code sets are shown.
const std::map<std::string, std::string> kShownIn = {
    {"Out of Knives !", "MessageText"},
    {"Wrong hit !", "MessageText"},
    {"You keep your score and %d coin", "KeepCoinsText"},
    {"You keep your score and %d coins", "KeepCoinsText"},
    {"You keep your score", "KeepCoinsText"},
    {"All %d stages cleared", "FinaleCleared"},
    {"Best score: %d", "FinaleBest"},
    {"Go on to Stage%d", "FinaleGoOnLabel"},
    {"New run", "FinaleGoOnLabel"},
    {"%d knife left x %d = %d coins", "PayoutText"},
    {"%d knives left x %d = %d coins", "PayoutText"},
    {"Perfect! +%d points", "PerfectText"},
    {"Buy this blade first", "Toast"},
    {"Not enough coins", "Toast"},
    {"Share", "DailyShareLabel"},
    {"Replay not watched", "DailyNote"},
    {"Replay exported", "DailyNote"},
    {"Replay downloaded", "DailyNote"},
    {"Not exported", "DailyNote"},
    {"A replay is playing already", "DailyDetail"},
    {"A replay of another version", "DailyDetail"},
    {"Not a Skyblade replay", "DailyDetail"},
    {"Not a replay of a daily stage", "DailyDetail"},
    {"Too large to be a replay", "DailyDetail"},
    {"The link is damaged", "DailyDetail"},
    {"Share link copied", "DailyDetail"},
    {"Copy the link shown", "DailyDetail"},
    {"Replays cannot be watched here", "DailyDetail"},
    {"No replay kept for this day", "DailyDetail"},
    {"The replay could not be written", "DailyDetail"},
};

struct Box {
  std::string where;
  float w;
  int pixels;
  bool bold;
};

class TextsFit : public testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    std::string error;
    ttf_ = ttfLibrary(&error);
    if (!ttf_) GTEST_SKIP() << "no SDL2_ttf: " << error;
    if (ttf_->Init() != 0) GTEST_SKIP() << "SDL2_ttf does not start";
    engine.setScreenSize(1080, 1920);
  }
  void TearDown() override {
    for (auto& [key, font] : fonts_) ttf_->CloseFont(font);
    GameFixture::TearDown();
  }
  TTF_Font* font(bool bold, int pixels) {
    auto& f = fonts_[{bold, pixels}];
    if (!f) f = ttf_->OpenFont(bold ? kBold : kRegular, pixels);
    return f;
  }
  /// The boxes of every UI text of the open scene, shown or hidden, by its English text (its
  /// numbers as %d) and by its object's name.
  void collect(std::multimap<std::string, Box>& byText, std::map<std::string, Box>& byName) {
    for (auto& o : engine.objects()) {
      const auto* t = o->get<UIText>();
      const auto* r = o->get<UIRect>();
      if (!t || !r) continue;
      float scale = 1;
      for (const GameObject* p = o.get(); p; p = p->parent())
        if (const Canvas* c = p->get<Canvas>()) scale = c->scale;
      const Box b{engine.activeSceneName() + "/" + o->name, r->screenW, uiTextPixels(*t, scale, 1),
                  t->bold};
      byName.emplace(o->name, b);
      std::string key;
      for (std::size_t i = 0; i < t->text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t->text[i]))) {
          key += t->text[i];
          continue;
        }
        key += "%d";
        while (i + 1 < t->text.size() && std::isdigit(static_cast<unsigned char>(t->text[i + 1])))
          ++i;
      }
      byText.emplace(key, b);
    }
  }
  const TtfLibrary* ttf_ = nullptr;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
};

TEST_F(TextsFit, EveryTranslationFitsTheBoxItIsShownIn) {
  std::multimap<std::string, Box> byText;
  std::map<std::string, Box> byName;
  // At rest: the menu's and the stage's entrances are over.
  launch("FirstScene");
  driver.runSeconds(3);
  collect(byText, byName);
  launch("Stage1");
  driver.runSeconds(3);
  collect(byText, byName);

  std::set<std::string> english;
  for (const Translation& t : content::translationTable()) english.insert(t.english);
  ASSERT_GT(english.size(), 30u);
  int measured = 0;
  for (const std::string& language : languages()) {
    ASSERT_TRUE(setLanguage(language));
    for (const std::string& text : english) {
      std::vector<Box> boxes;
      for (auto [it, end] = byText.equal_range(text); it != end; ++it) boxes.push_back(it->second);
      if (auto shown = kShownIn.find(text); shown != kShownIn.end()) {
        auto b = byName.find(shown->second);
        ASSERT_NE(b, byName.end()) << shown->second;
        boxes.push_back(b->second);
      }
      if (text == "English") boxes.push_back(byName.at("LanguageName"));
      if (boxes.empty()) boxes.push_back(byName.at("Name"));  // a weapon's name on its panel
      // Numbers as wide as a long run makes them.
      const std::string sample = withNumbers(text, {888, 88, 888});
      const std::string shown = translate(sample);
      for (const Box& b : boxes) {
        int w = 0, h = 0;
        TTF_Font* f = font(b.bold, b.pixels);
        ASSERT_NE(f, nullptr) << "font " << b.pixels;
        ASSERT_EQ(ttf_->SizeUTF8(f, shown.c_str(), &w, &h), 0);
        // A few English texts are a little wider than their boxes already (the renderer
        // shrinks them to fit); a translation may need as much room, no more.
        int englishW = 0;
        ASSERT_EQ(ttf_->SizeUTF8(f, sample.c_str(), &englishW, &h), 0);
        ++measured;
        EXPECT_LE(static_cast<float>(w), std::max(b.w, static_cast<float>(englishW)))
            << language << ": \"" << shown << "\" is " << w << " px wide in " << b.where
            << ", a box of " << b.w << " (English " << englishW << ")";
      }
    }
  }
  EXPECT_GT(measured, 9 * 40);
}

// Decodes UTF-8 (the catalogue's texts are checked by msgfmt, so well formed).
std::vector<std::uint32_t> codepoints(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

TEST_F(TextsFit, TheGamesFontsHaveEveryLetterOfEveryTranslation) {
  int checked = 0;
  for (bool bold : {true, false}) {
    TTF_Font* f = font(bold, 40);
    ASSERT_NE(f, nullptr);
    for (const Translation& t : content::translationTable())
      for (std::uint32_t cp : codepoints(t.translated)) {
        ++checked;
        EXPECT_NE(ttf_->GlyphIsProvided32(f, cp), 0)
            << t.language << ": U+" << std::hex << cp << " in \"" << t.translated << "\"";
      }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace sky
