#include "menu/daily_replay_entries.h"

#include <system_error>

#include "menu/daily_button.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/data/file_exchange.h"
#include "platform/data/user_file.h"
#include "platform/text/translations.h"
#include "profile/profile_transfer.h"
#include "stage/daily_records.h"
#include "stage/replay_services.h"

namespace sky {
namespace {

// In the browser files only pass through the game's memory on their way to or from the page.
const std::filesystem::path kPageFolder = "/tmp";
const std::filesystem::path kArrived = "/tmp/skyblade-arrived.replay";

}  // namespace

std::string DailyReplayEntries::exportName(const std::string& date) {
  return "skyblade-daily-" + date + ".replay";
}

std::filesystem::path DailyReplayEntries::desktopFile(const std::string& date) {
  return exportFolder() / exportName(date);
}

std::string DailyReplayEntries::day() const {
  const DailyButton* d = daily.get();
  return d ? d->today() : std::string();
}

void DailyReplayEntries::start() {
  std::string error;
  const bool kept = !day().empty() && dailyReplayText(day(), error).has_value();
  if (GameObject* b = buttons.get()) b->setActive(kept);
  if (shareLabel && userFilesThroughPage()) shareLabel->text = N_("Share");
}

void DailyReplayEntries::update() {
  switch (takeArrivedReplay(kArrived)) {
    case ArrivedReplay::None:
      break;
    case ArrivedReplay::File: {
      std::string problem;
      if (auto text = readUserFile(kArrived, kMaxDailyReplayBytes, problem))
        watchText(*text, "the page's link");
      else
        say(N_("Replay not watched"), N_("Too large to be a replay"));
      break;
    }
    case ArrivedReplay::Damaged:
      say(N_("Replay not watched"), N_("The link is damaged"));
      break;
    case ArrivedReplay::TooLarge:
      say(N_("Replay not watched"), N_("Too large to be a replay"));
      break;
  }
  if (!awaitingLink_) return;
  switch (sharedLinkState()) {
    case SharedLink::Copied:
      awaitingLink_ = false;
      if (detail) detail->text = N_("Share link copied");
      break;
    case SharedLink::Shown:
      awaitingLink_ = false;
      if (detail) detail->text = N_("Copy the link shown");
      break;
    default:
      break;
  }
}

void DailyReplayEntries::watchText(const std::string& text, const std::string& source) {
  std::string why;
  const auto& watch = replayServices().watch;
  if (!watch) why = N_("Replays cannot be watched here");
  if (watch && watch(text, source, why)) return;
  logWarning("a replay (" + source + ") was not watched: " + why);
  say(N_("Replay not watched"), why);
}

void DailyReplayEntries::Watch() {
  std::string error;
  const auto text = dailyReplayText(day(), error);
  if (!text) {
    say(N_("Replay not watched"), N_("No replay kept for this day"));
    return;
  }
  watchText(*text, "the kept replay of " + day());
}

void DailyReplayEntries::Share() {
  const auto& write = replayServices().exportDaily;
  const bool page = userFilesThroughPage();
  const std::filesystem::path file = page ? kPageFolder / exportName(day()) : desktopFile(day());
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::string message;
  if (!write || !write(day(), file.string(), message)) {
    logWarning("the daily replay was not exported: " + message);
    say(N_("Not exported"), N_("The replay could not be written"));
    return;
  }
  if (!page) {
    say(N_("Replay exported"), file.string());
    return;
  }
  if (!offerDownload(file, exportName(day()), "text/plain")) {
    say(N_("Not exported"), N_("The replay could not be written"));
    return;
  }
  awaitingLink_ = offerShareLink(file);
  say(N_("Replay downloaded"), "");
}

void DailyReplayEntries::say(const std::string& what, const std::string& more) {
  if (note) note->text = what;
  if (detail) detail->text = more;
}

void DailyReplayEntries::describe(Schema<DailyReplayEntries>& s) {
  s.field("daily", &DailyReplayEntries::daily)
      .field("buttons", &DailyReplayEntries::buttons)
      .field("shareLabel", &DailyReplayEntries::shareLabel)
      .field("note", &DailyReplayEntries::note)
      .field("detail", &DailyReplayEntries::detail)
      .op("Watch", &DailyReplayEntries::Watch)
      .op("Share", &DailyReplayEntries::Share);
}

}  // namespace sky
