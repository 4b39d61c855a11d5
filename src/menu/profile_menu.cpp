#include "menu/profile_menu.h"

#include <optional>

#include "menu/main_script.h"
#include "platform/core/engine.h"
#include "platform/data/file_exchange.h"
#include "profile/profile_transfer.h"

namespace sky {
namespace {

// Shown by the menu that an import reopened: what it did, and the detail.
std::optional<std::pair<std::string, std::string>> g_notice;

// In the browser the file only passes through the game's memory on its way to or from the page.
const std::filesystem::path kPageExport = "/tmp/skyblade-profile.json";
const std::filesystem::path kPageImport = "/tmp/skyblade-import.json";

// The reason of a refusal, without what the panel already says.
std::string reasonOf(std::string message, const std::filesystem::path& file) {
  for (const std::string& prefix : {std::string("nothing changed: "), file.string() + ": "})
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
  return message;
}

}  // namespace

std::filesystem::path ProfileMenu::desktopFile() {
  return exportFolder() / kProfileExportName;
}

void ProfileMenu::reset() {
  g_notice.reset();
}

void ProfileMenu::start() {
  if (!g_notice) return;
  if (MainScript* m = menu.get()) m->Settings();
  say(g_notice->first, g_notice->second);
  g_notice.reset();
}

void ProfileMenu::update() {
  if (auto picked = takePickedFile()) importFrom(*picked, "Profile imported");
}

void ProfileMenu::say(const std::string& what, const std::string& more) {
  if (status) status->text = what;
  if (detail) detail->text = more;
}

void ProfileMenu::Export() {
  std::string message;
  if (userFilesThroughPage()) {
    if (exportProfile(kPageExport, message) &&
        offerDownload(kPageExport, std::string(kProfileExportName)))
      say("Profile exported", "downloaded as " + std::string(kProfileExportName));
    else
      say("Not exported", message);
    return;
  }
  const std::filesystem::path file = desktopFile();
  if (exportProfile(file, message))
    say("Profile exported", file.string());
  else
    say("Not exported", message);
}

void ProfileMenu::Import() {
  if (userFilesThroughPage()) {
    if (askForFile(kPageImport, ".json,application/json", kMostProfileFileBytes))
      say("Choose a profile file",
          std::string("one exported as ") + std::string(kProfileExportName));
    return;
  }
  const std::filesystem::path file = desktopFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    say("No profile to import", "put one at " + file.string());
    return;
  }
  importFrom(file, "Profile imported");
}

void ProfileMenu::Restore() {
  const std::filesystem::path backup = profileBackupFile();
  std::error_code ec;
  if (!std::filesystem::exists(backup, ec)) {
    say("Nothing to restore", "no import has replaced this profile");
    return;
  }
  importFrom(backup, "Profile restored");
}

void ProfileMenu::importFrom(const std::filesystem::path& file, const std::string& done) {
  std::string message;
  if (!importProfile(file, message)) {
    say("Not imported: nothing changed", reasonOf(message, file));
    return;
  }
  g_notice = {done, "the one it replaced can be restored"};
  engine().loadSceneAsync("FirstScene");
}

void ProfileMenu::describe(Schema<ProfileMenu>& s) {
  s.field("menu", &ProfileMenu::menu)
      .field("status", &ProfileMenu::status)
      .field("detail", &ProfileMenu::detail)
      .op("Export", &ProfileMenu::Export)
      .op("Import", &ProfileMenu::Import)
      .op("Restore", &ProfileMenu::Restore);
}

}  // namespace sky
