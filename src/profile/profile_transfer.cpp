#include "profile/profile_transfer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/data_dir.h"
#include "platform/data/durable_file.h"
#include "platform/data/prefs.h"
#include "platform/data/user_file.h"
#include "profile/hints.h"
#include "profile/player_data.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "profile/stored_values.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace fs = std::filesystem;
using nlohmann::json;
namespace {

constexpr const char* kFormat = "skyblade-profile";
// Owned weapons an import has stored but not yet written to the profile file ("1" owned).
constexpr const char* kImportItemsKey = "importItems";

struct IntPref {
  std::string_view key;
  int def, lo, hi;
};
// Every int preference of the profile, with what it may hold.
const std::vector<IntPref>& intPrefs() {
  namespace k = pref_keys;
  static const std::vector<IntPref> prefs = {
      {k::kCoinScore, k::kCoinScoreDefault, 0, INT_MAX},
      {k::kBestStage, k::kBestStageDefault, 1, INT_MAX},
      {k::kBestScore, k::kBestScoreDefault, 0, INT_MAX},
      {k::kSoundEnable, k::kSoundEnableDefault, 0, 1},
      {k::kVibrateEnable, k::kVibrateEnableDefault, 0, 1},
      {k::kWeaponSelected, k::kWeaponSelectedDefault, 0, static_cast<int>(weaponCount()) - 1},
      {k::kMaxRewardedAd, k::kMaxRewardedAdDefault, 0, INT_MAX},
      {k::kMaxSaveAd, k::kMaxSaveAdDefault, 0, INT_MAX},
  };
  return prefs;
}

std::string checksumOf(const json& body) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (const unsigned char c : body.dump()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

fs::path profileFile() {
  return fs::path(persistentDataPath().string() + std::string(kPlayerDataFileName));
}

std::string itemsText(const std::vector<bool>& items) {
  std::string s;
  for (const bool owned : items) s += owned ? '1' : '0';
  return s;
}

bool parseInt64(const std::string& s, std::int64_t& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// The store changes that make the stored profile `p` (keys it lacks are removed).
std::vector<Prefs::Change> changesFor(const ProfileSnapshot& p) {
  std::vector<Prefs::Change> changes;
  for (const IntPref& f : intPrefs()) {
    const auto it = p.values.find(std::string(f.key));
    if (it == p.values.end())
      changes.push_back({std::string(f.key), std::monostate{}});
    else
      changes.push_back({std::string(f.key), std::int64_t{it->second}});
  }
  if (p.oldDateTime)
    changes.push_back({std::string(pref_keys::kOldDateTime), *p.oldDateTime});
  else
    changes.push_back({std::string(pref_keys::kOldDateTime), std::monostate{}});
  for (auto& c : savedRunChanges(p.savedRun)) changes.push_back(std::move(c));
  if (p.hintsShown)
    changes.push_back({std::string(pref_keys::kHintsShown), json(*p.hintsShown).dump()});
  else
    changes.push_back({std::string(pref_keys::kHintsShown), std::monostate{}});
  changes.push_back({std::string(pref_keys::kPurchaseWeapon), std::monostate{}});
  changes.push_back({std::string(pref_keys::kPurchasePrice), std::monostate{}});
  return changes;
}

// The game's fields take the stored profile's values, as the menu's load step would.
void adoptInMemory(const ProfileSnapshot& p) {
  SharedVariables& profile = sharedVariables();
  auto value = [&](std::string_view key, int def) {
    const auto it = p.values.find(std::string(key));
    return it == p.values.end() ? def : it->second;
  };
  namespace k = pref_keys;
  profile.coinScore = value(k::kCoinScore, k::kCoinScoreDefault);
  profile.bestStage = value(k::kBestStage, k::kBestStageDefault);
  profile.bestScore = value(k::kBestScore, k::kBestScoreDefault);
  profile.soundEnable = value(k::kSoundEnable, k::kSoundEnableDefault);
  profile.vibrateEnable = value(k::kVibrateEnable, k::kVibrateEnableDefault);
  profile.weaponSelected = value(k::kWeaponSelected, k::kWeaponSelectedDefault);
  profile.maxRewardedAd = value(k::kMaxRewardedAd, k::kMaxRewardedAdDefault);
  profile.maxSaveAd = value(k::kMaxSaveAd, k::kMaxSaveAdDefault);
  profile.playerItems = p.playerItems;
}

bool writeText(const fs::path& file, const std::string& text, std::string& error) {
  fs::path tmp = file;
  tmp += ".tmp";
  std::error_code ec;
  if (!writeSynced(tmp, std::vector<std::uint8_t>(text.begin(), text.end()), error) ||
      !renameOver(tmp, file, error)) {
    fs::remove(tmp, ec);
    return false;
  }
  if (file.has_parent_path()) syncFolder(file.parent_path());
  return true;
}

std::string decodeError(const std::string& where, const std::string& what) {
  return where.empty() ? what : where + ": " + what;
}

// An integer of the file within [lo, hi], or why not.
std::optional<int> intIn(const json& v, std::int64_t lo, std::int64_t hi, const std::string& where,
                         std::string& error) {
  if (!v.is_number_integer()) {
    error = decodeError(where, "is not a whole number");
    return std::nullopt;
  }
  // A whole number without a sign is held unsigned: it may exceed every signed range.
  const bool out =
      v.is_number_unsigned()
          ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi) ||
                v.get<std::uint64_t>() < static_cast<std::uint64_t>(std::max<std::int64_t>(lo, 0))
          : v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi;
  if (out) {
    error = decodeError(
        where, "is " + v.dump() + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return std::nullopt;
  }
  return static_cast<int>(v.get<std::int64_t>());
}

bool decodePreferences(const json& prefs, ProfileSnapshot& out, std::string& error) {
  if (!prefs.is_object()) {
    error = "preferences: is not an object";
    return false;
  }
  for (const auto& [key, v] : prefs.items()) {
    const std::string where = "preferences." + key;
    if (key == pref_keys::kOldDateTime) {
      std::int64_t packed = 0;
      if (!v.is_string() || !parseInt64(v.get<std::string>(), packed)) {
        error = where + ": is not a packed date (a whole number as text)";
        return false;
      }
      out.oldDateTime = v.get<std::string>();
      continue;
    }
    if (key == pref_keys::kHintsShown) {
      auto known = [](const json& id) {
        return id.is_string() &&
               std::find(kHintIds.begin(), kHintIds.end(), id.get<std::string>()) != kHintIds.end();
      };
      if (!v.is_array() || !std::all_of(v.begin(), v.end(), known)) {
        error = where + ": is not a list of hints (" + v.dump() + ")";
        return false;
      }
      std::vector<std::string> shown;
      for (const json& id : v) shown.push_back(id.get<std::string>());
      out.hintsShown = std::move(shown);
      continue;
    }
    const IntPref* f = nullptr;
    for (const IntPref& p : intPrefs())
      if (p.key == key) f = &p;
    if (!f) {
      error = where + ": is not a preference of this game";
      return false;
    }
    const auto n = intIn(v, f->lo, f->hi, where, error);
    if (!n) return false;
    out.values[key] = *n;
  }
  return true;
}

bool decodeItems(const json& items, ProfileSnapshot& out, std::string& error) {
  if (!items.is_array() || items.size() != weaponCount()) {
    error = "playerItems: is not a list of " + std::to_string(weaponCount()) +
            " owned flags (this game has " + std::to_string(weaponCount()) + " weapons)";
    return false;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_boolean()) {
      error = "playerItems[" + std::to_string(i) + "]: is not true or false";
      return false;
    }
    out.playerItems.push_back(items[i].get<bool>());
  }
  if (!out.playerItems[0]) {
    error = "playerItems[0]: the first weapon is always owned";
    return false;
  }
  return true;
}

bool decodeRun(const json& run, ProfileSnapshot& out, std::string& error) {
  if (run.is_null()) return true;
  if (!run.is_object()) {
    error = "savedRun: is neither null nor an object";
    return false;
  }
  SavedRun r;
  for (const auto& [key, v] : run.items()) {
    bool known = false;
    for (const SavedRunField& f : savedRunFields()) known = known || key == f.name;
    if (!known) {
      error = "savedRun." + key + ": is not a field of a run";
      return false;
    }
  }
  for (const SavedRunField& f : savedRunFields()) {
    const std::string where = std::string("savedRun.") + f.name;
    if (!run.contains(f.name)) {
      error = where + ": is missing";
      return false;
    }
    const json& v = run[f.name];
    if (f.flag) {
      if (!v.is_boolean()) {
        error = where + ": is not true or false";
        return false;
      }
      r.*f.flagField = v.get<bool>();
    } else {
      const auto n = intIn(v, f.lo, f.hi, where, error);
      if (!n) return false;
      r.*f.intField = *n;
    }
  }
  out.savedRun = r;
  return true;
}

}  // namespace

ProfileSnapshot captureProfile(const std::vector<bool>& items) {
  const Prefs& p = prefs();
  ProfileSnapshot s;
  for (const IntPref& f : intPrefs()) {
    if (!p.hasKey(f.key)) continue;
    int v = readCheckedInt(p, sharedVariables().reportedKeys, f.key, f.def,
                           f.lo == 0 && f.hi == 1 ? INT_MIN : f.lo, f.hi);
    if (f.lo == 0 && f.hi == 1) v = v == 1 ? 1 : 0;  // a setting is on at 1 only
    s.values[std::string(f.key)] = v;
  }
  const Prefs::Stored date = p.get(pref_keys::kOldDateTime);
  std::int64_t packed = 0;
  if (date.kind == Prefs::Stored::Kind::Text && parseInt64(date.text, packed))
    s.oldDateTime = date.text;
  s.playerItems = items;
  s.playerItems.resize(weaponCount(), false);
  s.playerItems[0] = true;
  s.savedRun = readSavedRun(p);
  if (p.hasKey(pref_keys::kHintsShown)) s.hintsShown = hintsShown();
  return s;
}

std::string encodeProfile(const ProfileSnapshot& p) {
  json prefsJson = json::object();
  for (const auto& [key, v] : p.values) prefsJson[key] = v;
  if (p.oldDateTime) prefsJson[std::string(pref_keys::kOldDateTime)] = *p.oldDateTime;
  if (p.hintsShown) prefsJson[std::string(pref_keys::kHintsShown)] = *p.hintsShown;
  json run = nullptr;
  if (p.savedRun)
    for (const SavedRunField& f : savedRunFields()) {
      if (f.flag)
        run[f.name] = (*p.savedRun).*f.flagField;
      else
        run[f.name] = (*p.savedRun).*f.intField;
    }
  json body = {{"format", kFormat},
               {"version", kProfileFileVersion},
               {"preferences", prefsJson},
               {"playerItems", p.playerItems},
               {"savedRun", run}};
  body["checksum"] = checksumOf(body);
  return body.dump(2) + "\n";
}

std::optional<std::string> sealProfileText(std::string_view text) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  doc.erase("checksum");
  doc["checksum"] = checksumOf(doc);
  return doc.dump(2) + "\n";
}

ProfileDecode decodeProfile(std::string_view text) {
  if (text.size() > kMostProfileFileBytes)
    return {std::nullopt, "the file is " + std::to_string(text.size()) + " bytes, more than a " +
                              "profile can be"};
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return {std::nullopt, "the file is not JSON (damaged or cut short)"};
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat)
    return {std::nullopt, "the file is not a Skyblade profile"};
  const json& version = doc["version"];
  if (!version.is_number_integer() || version.get<std::int64_t>() != kProfileFileVersion)
    return {std::nullopt, "the file is a profile of version " + version.dump() +
                              "; this game reads version " + std::to_string(kProfileFileVersion)};
  for (const auto& [key, v] : doc.items()) {
    if (key != "format" && key != "version" && key != "checksum" && key != "preferences" &&
        key != "playerItems" && key != "savedRun")
      return {std::nullopt, key + ": is not part of a profile"};
  }
  for (const char* key : {"checksum", "preferences", "playerItems", "savedRun"})
    if (!doc.contains(key)) return {std::nullopt, std::string(key) + ": is missing"};
  json body = doc;
  body.erase("checksum");
  if (!doc["checksum"].is_string() || doc["checksum"].get<std::string>() != checksumOf(body))
    return {std::nullopt, "the file is damaged: its checksum does not match its contents"};
  ProfileSnapshot p;
  std::string error;
  if (!decodePreferences(doc["preferences"], p, error) ||
      !decodeItems(doc["playerItems"], p, error) || !decodeRun(doc["savedRun"], p, error))
    return {std::nullopt, error};
  return {std::move(p), {}};
}

fs::path profileBackupFile() {
  return persistentDataPath() / kProfileBackupName;
}

namespace {
// XDG_DOCUMENTS_DIR as the desktop's user-dirs.dirs names it ("$HOME/Dokumente"), if it does.
std::optional<fs::path> userDirsDocuments(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path file =
      (config && *config == '/' ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::string problem;
  UserFileTrouble trouble = UserFileTrouble::None;
  const auto text = readUserFile(file, 64 * 1024, problem, &trouble);
  if (!text) {
    if (trouble != UserFileTrouble::Missing) logWarning(problem);
    return std::nullopt;
  }
  static constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  std::size_t at = 0;
  while (at < text->size()) {
    std::size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + at, end - at);
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey || line.size() < kKey.size() + 1 || line.back() != '"')
      continue;
    std::string value(line.substr(kKey.size(), line.size() - kKey.size() - 1));
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // A folder the file names only as the home folder itself means "no documents folder".
    if (value.empty() || value[0] != '/' || fs::path(value) == fs::path(home)) return std::nullopt;
    return fs::path(value);
  }
  return std::nullopt;
}
}  // namespace

fs::path documentsFolder() {
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d == '/') return d;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  if (auto named = userDirsDocuments(home)) return *named;
  return fs::path(home) / "Documents";
}

fs::path exportFolder() {
  fs::path folder = documentsFolder();
  return folder.empty() ? persistentDataPath() : folder;
}

bool exportProfile(const fs::path& file, std::string& message) {
  std::string error;
  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
  }
  if (!writeText(file, encodeProfile(captureProfile(sharedVariables().playerItems)), error)) {
    message = "the profile was not exported: " + error;
    return false;
  }
  message = "profile exported to " + file.string();
  return true;
}

bool importProfile(const fs::path& file, std::string& message) {
  std::string error;
  const auto text = readUserFile(file, kMostProfileFileBytes, error);
  if (!text) {
    message = "nothing changed: " + error;
    return false;
  }
  const ProfileDecode decoded = decodeProfile(*text);
  if (!decoded.profile) {
    message = "nothing changed: " + file.string() + ": " + decoded.error;
    return false;
  }
  const ProfileSnapshot before = captureProfile(sharedVariables().playerItems);
  if (!writeText(profileBackupFile(), encodeProfile(before), error)) {
    message = "nothing changed: the current profile could not be kept as a backup: " + error;
    return false;
  }
  const ProfileSnapshot& after = *decoded.profile;
  auto changes = changesFor(after);
  changes.push_back({kImportItemsKey, itemsText(after.playerItems)});
  Prefs& p = prefs();
  auto undo = [&] {
    auto back = changesFor(before);
    back.push_back({kImportItemsKey, std::monostate{}});
    p.apply(std::move(back));
  };
  if (!p.apply(std::move(changes))) {
    undo();
    message = "nothing changed: the profile store cannot be written now";
    return false;
  }
  if (!savePlayerItems(profileFile(), after.playerItems)) {
    undo();
    savePlayerItems(profileFile(), before.playerItems);
    message = "nothing changed: the owned weapons could not be written";
    return false;
  }
  p.remove(kImportItemsKey);
  adoptInMemory(after);
  message = "profile imported from " + file.string() + "; the one it replaced is kept in " +
            profileBackupFile().string();
  return true;
}

void completeImport() {
  Prefs& p = prefs();
  const Prefs::Stored stored = p.get(kImportItemsKey);
  if (stored.kind == Prefs::Stored::Kind::Absent) return;
  std::vector<bool> items;
  for (const char c : stored.text) items.push_back(c == '1');
  if (stored.kind != Prefs::Stored::Kind::Text || items.size() != weaponCount() ||
      stored.text.find_first_not_of("01") != std::string::npos) {
    logError("stored import of owned weapons is unreadable; it is dropped");
    p.remove(kImportItemsKey);
    return;
  }
  items[0] = true;
  if (!savePlayerItems(profileFile(), items)) return;  // tried again at the next start
  sharedVariables().playerItems = items;
  p.remove(kImportItemsKey);
  logInfo("an unfinished profile import is completed");
}

}  // namespace sky
