// The system's reduced-motion choice is the default of reduceMotion; settings.json overrides it,
// and a bad file falls back to that default, not to false.
#include <gtest/gtest.h>

#include "app/settings.h"

namespace sky {
namespace {

TEST(SettingsDefaultsTest, TheFileOverridesTheSystemDefaultOnlyWhereItSaysSo) {
  struct Case {
    const char* text;
    bool systemDefault;
    bool expected;
  };
  for (const Case& c :
       {Case{"{}", true, true}, Case{"{}", false, false},
        Case{R"({"reduceMotion": false})", true, false},
        Case{R"({"reduceMotion": true})", false, true}, Case{R"({"font": "/x.ttf"})", true, true},
        Case{R"({"reduceMotion": "no"})", true, true}, Case{"not json", true, true}}) {
    Settings defaults;
    defaults.reduceMotion = c.systemDefault;
    Settings s = parseSettings(c.text, "settings.json", defaults);
    EXPECT_EQ(s.reduceMotion, c.expected) << c.text << " over " << c.systemDefault;
    EXPECT_EQ(s.adsMode, Settings{}.adsMode) << c.text;
  }
}

}  // namespace
}  // namespace sky
