#pragma once
// The player's language: the texts the game shows, looked up in the catalogue of the chosen
// language as they are drawn. Game code keeps the English texts (they are the message ids);
// the numbers inside a text are looked up as %d and put back in order, so "Score:12" finds
// "Score:%d". Used on the main thread only.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

/// Marks an English text for the extractor (xgettext --keyword=N_); the text itself is returned.
constexpr const char* N_(const char* english) {
  return english;
}

/// One translated text of one language.
struct Translation {
  const char* language;  ///< "de", "pt_BR" ...
  const char* english;
  const char* translated;
};

/// The catalogue the texts are looked up in (content hands it over at boot).
void setTranslations(std::span<const Translation> catalogue);
/// The languages of the catalogue, English ("en") first.
std::vector<std::string> languages();
/// Chooses the language ("en" or one of languages(); "de_DE.UTF-8" finds "de", "pt_BR" its own
/// and, failing that, "pt"); false, and no change, for one the catalogue lacks.
bool setLanguage(std::string_view code);
const std::string& language();
/// The language a locale list asks for: colon-separated (LANGUAGE) or one locale; the first the
/// catalogue has, "en" if none.
std::string matchLanguage(std::string_view locales);
/// The language the environment asks for: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as gettext reads
/// them (LANGUAGE counts only with a locale other than C set).
std::string languageFromEnvironment();
/// `english` as the chosen language shows it (itself where the catalogue has no translation).
const std::string& translate(const std::string& english);
/// Puts the numbers in place of the %d of a marked text, in order.
std::string withNumbers(std::string_view text, std::initializer_list<long long> numbers);

}  // namespace sky
