// The player's language: which language a locale or a browser's list asks for, numbers inside
// texts, and the settings panel's entry choosing and storing it through the real menu.
#include <cstdlib>

#include "game_fixture.h"
#include "menu/language_choice.h"
#include "platform/core/components/ui.h"
#include "platform/data/prefs.h"
#include "platform/text/translations.h"
#include "profile/pref_keys.h"

namespace sky {
namespace {

TEST(Language, ALocaleOrABrowsersListFindsTheLanguageTheCatalogueHas) {
  struct Case {
    const char* locales;
    const char* language;
  };
  for (Case c :
       {Case{"de_DE.UTF-8", "de"}, Case{"de_AT", "de"}, Case{"pt_BR.UTF-8", "pt_BR"},
        Case{"pt-BR", "pt_BR"}, Case{"pt_PT", "en"}, Case{"ru_RU.UTF-8@cyrillic", "ru"},
        Case{"C.UTF-8", "en"}, Case{"POSIX", "en"}, Case{"", "en"}, Case{"nl_NL:fr_FR:de", "fr"},
        Case{"en-US:de-DE:de", "en"}, Case{"tr-TR:tr", "tr"}, Case{"xx:yy", "en"}}) {
    EXPECT_EQ(matchLanguage(c.locales), c.language) << c.locales;
  }
}

TEST(Language, TheEnvironmentIsReadAsGettextReadsIt) {
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang;
    const char* chosen;
  };
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[4];
  bool had[4];
  for (int i = 0; i < 4; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  for (Case c :
       {Case{"", "", "", "de_DE.UTF-8", "de"}, Case{"", "", "it_IT.UTF-8", "de_DE", "it"},
        Case{"", "es_ES.UTF-8", "it_IT", "de_DE", "es"}, Case{"pl:ru", "", "", "de_DE.UTF-8", "pl"},
        Case{"pl:ru", "", "", "C", "en"},  // LANGUAGE counts only with a locale set
        Case{"", "", "", "", "en"}}) {
    const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 4; ++i) setenv(names[i], values[i], 1);
    EXPECT_EQ(languageFromEnvironment(), c.chosen) << c.language << "|" << c.lang;
  }
  for (int i = 0; i < 4; ++i) had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}

TEST(Language, NumbersInsideATextAreLookedUpAndPutBackInOrder) {
  ASSERT_TRUE(setLanguage("de"));
  EXPECT_EQ(translate("Score:1234"), "Punkte:1234");
  EXPECT_EQ(translate("3 knives left x 10 = 30 coins"), "3 Messer x 10 = 30 Münzen");
  EXPECT_EQ(translate(withNumbers("Perfect! +%d points", {50})), "Perfekt! +50 Punkte");
  EXPECT_EQ(translate("PLAY"), "SPIELEN");
  EXPECT_EQ(translate("Stage7"), "Stage7") << "a stage's own name stays";
  EXPECT_EQ(translate("no such text 12"), "no such text 12");
  EXPECT_FALSE(setLanguage("xx"));
  EXPECT_EQ(language(), "de") << "an unknown language changes nothing";
  ASSERT_TRUE(setLanguage("en"));
  EXPECT_EQ(translate("PLAY"), "PLAY");
}

class LanguageEntry : public testing::GameFixture {};

TEST_F(LanguageEntry, TheSettingsEntryGoesThroughTheLanguagesStoresTheChoiceAndBootKeepsIt) {
  launch("FirstScene");
  driver.runSeconds(2);
  tapOn("SettingsButton");
  driver.runSeconds(1);
  const std::vector<std::string> all = languages();
  ASSERT_EQ(all.size(), 9u);
  for (std::size_t i = 1; i <= all.size(); ++i) {
    tapOn("LanguageButton");
    EXPECT_EQ(language(), all[i % all.size()]);
    EXPECT_EQ(prefs().getString(pref_keys::kLanguage, ""), all[i % all.size()]);
  }
  tapOn("LanguageButton");
  ASSERT_EQ(language(), all[1]);
  EXPECT_EQ(translate(text("LanguageName")), "Deutsch") << "the entry names the language";

  const char* lang = std::getenv("LANG");
  const std::string savedLang = lang ? lang : "";
  setenv("LANG", "fr_FR.UTF-8", 1);
  setLanguage("en");
  applyStoredLanguage();
  EXPECT_EQ(language(), "de") << "the stored choice wins over the system's";
  prefs().remove(pref_keys::kLanguage);
  applyStoredLanguage();
  EXPECT_EQ(language(), "fr") << "with none stored, the system's";
  prefs().setString(pref_keys::kLanguage, "klingon");
  applyStoredLanguage();
  EXPECT_EQ(language(), "fr") << "a stored language the game lacks falls back to the system's";
  lang ? setenv("LANG", savedLang.c_str(), 1) : unsetenv("LANG");
}

}  // namespace
}  // namespace sky
