#include "platform/text/translations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {
namespace {

struct State {
  std::span<const Translation> catalogue;
  std::string language = "en";
  std::unordered_map<std::string, std::string> table;  ///< of the chosen language
  std::unordered_map<std::string, std::string> shown;  ///< texts looked up so far
};

State& state() {
  static State s;
  return s;
}

bool has(std::string_view code) {
  if (code == "en") return true;
  for (const Translation& t : state().catalogue)
    if (code == t.language) return true;
  return false;
}

// "de_DE.UTF-8@euro" -> "de_DE", then "de".
std::string known(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string code(locale);
  for (char& c : code)
    if (c == '-') c = '_';  // browsers write pt-BR
  if (auto u = code.find('_'); u != std::string::npos)
    for (std::size_t i = u + 1; i < code.size(); ++i)
      code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
  if (has(code)) return code;
  std::string base = code.substr(0, code.find('_'));
  if (has(base)) return base;
  return {};
}

}  // namespace

void setTranslations(std::span<const Translation> catalogue) {
  state().catalogue = catalogue;
  std::string keep = state().language;
  state().language.clear();
  if (!setLanguage(keep)) setLanguage("en");
}

std::vector<std::string> languages() {
  std::vector<std::string> out{"en"};
  for (const Translation& t : state().catalogue)
    if (std::find(out.begin(), out.end(), t.language) == out.end()) out.emplace_back(t.language);
  return out;
}

bool setLanguage(std::string_view code) {
  std::string chosen = known(code);
  if (chosen.empty()) return false;
  State& s = state();
  if (chosen == s.language) return true;
  s.language = chosen;
  s.table.clear();
  s.shown.clear();
  for (const Translation& t : s.catalogue)
    if (chosen == t.language) s.table.emplace(t.english, t.translated);
  return true;
}

const std::string& language() {
  return state().language;
}

std::string matchLanguage(std::string_view locales) {
  while (!locales.empty()) {
    const auto colon = locales.find(':');
    const std::string_view one = locales.substr(0, colon);
    if (one == "C" || one == "POSIX" || one.starts_with("C.")) return "en";
    if (std::string code = known(one); !code.empty()) return code;
    if (colon == std::string_view::npos) break;
    locales.remove_prefix(colon + 1);
  }
  return "en";
}

std::string languageFromEnvironment() {
#ifdef __EMSCRIPTEN__
  // The browser's languages, most wanted first, as a colon-separated list ("de-DE:de:en").
  const char* list = emscripten_run_script_string(
      "(navigator.languages && navigator.languages.length ? navigator.languages"
      " : [navigator.language || '']).join(':')");
  return matchLanguage(list ? list : "");
#endif
  auto get = [](const char* name) -> std::string_view {
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (!get(name).empty()) {
      locale = get(name);
      break;
    }
  if (!get("LANGUAGE").empty() && !locale.empty() && locale != "C" && locale != "POSIX")
    return matchLanguage(get("LANGUAGE"));
  return matchLanguage(locale);
}

const std::string& translate(const std::string& english) {
  State& s = state();
  if (s.table.empty() || english.empty()) return english;
  if (auto it = s.shown.find(english); it != s.shown.end()) return it->second;
  std::string out = english;
  if (auto it = s.table.find(english); it != s.table.end()) {
    out = it->second;
  } else if (english.find_first_of("0123456789") != std::string::npos) {
    std::string key;
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < english.size();) {
      if (!std::isdigit(static_cast<unsigned char>(english[i]))) {
        key += english[i++];
        continue;
      }
      std::size_t end = english.find_first_not_of("0123456789", i);
      if (end == std::string::npos) end = english.size();
      numbers.push_back(english.substr(i, end - i));
      key += "%d";
      i = end;
    }
    if (auto k = s.table.find(key); k != s.table.end()) {
      out.clear();
      std::size_t next = 0;
      for (std::size_t i = 0; i < k->second.size(); ++i)
        if (k->second.compare(i, 2, "%d") == 0 && next < numbers.size()) {
          out += numbers[next++];
          ++i;
        } else {
          out += k->second[i];
        }
    }
  }
  if (s.shown.size() > 512) s.shown.clear();  // scores and counters make new texts all the time
  return s.shown.emplace(english, std::move(out)).first->second;
}

std::string withNumbers(std::string_view text, std::initializer_list<long long> numbers) {
  std::string out(text);
  std::size_t at = 0;
  for (long long n : numbers) {
    at = out.find("%d", at);
    if (at == std::string::npos) break;
    const std::string digits = std::to_string(n);
    out.replace(at, 2, digits);
    at += digits.size();
  }
  return out;
}

}  // namespace sky
