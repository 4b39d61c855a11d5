#pragma once
// The menu's entries beside DAILY for the replay kept with the day's best score: Watch plays it
// in the game (on a store of its own, then back to the menu), Export writes it to the documents
// folder (the path shown), or in the browser Share offers it as a download and copies a link to
// the page with the replay in its address. A replay the page's address brought is watched here,
// once the menu shows, or refused with a few words.
#include <filesystem>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/data/schema.h"

namespace sky {

class DailyButton;

class DailyReplayEntries final : public Behaviour {
 public:
  Ref<DailyButton> daily;   ///< authored: the day whose kept replay is offered
  Ref<GameObject> buttons;  ///< authored: Watch and Export, shown while a replay is kept
  Ref<UIText> shareLabel;   ///< authored: "Export"; "Share" in the browser
  Ref<UIText> note;         ///< authored: what the last entry did, in a few words
  Ref<UIText> detail;       ///< authored: where the file went, or why a replay was refused

  void start() override;
  void update() override;

  void Watch();
  void Share();

  /// The exported file's name for the day `date` ("YYYY-MM-DD").
  static std::string exportName(const std::string& date);
  /// Where Export writes the day's replay on a desktop.
  static std::filesystem::path desktopFile(const std::string& date);

  static void describe(Schema<DailyReplayEntries>& s);

 private:
  std::string day() const;
  void watchText(const std::string& text, const std::string& source);
  void say(const std::string& what, const std::string& more);
  bool awaitingLink_ = false;
};

}  // namespace sky
