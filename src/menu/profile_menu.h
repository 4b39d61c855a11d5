#pragma once
// The settings panel's profile entries: Export writes the whole profile to a file the player can
// take to another device (a download in the browser, a file in the documents folder elsewhere),
// Import replaces the profile with such a file (the page's file picker, or that same file), and
// Restore goes back to the profile the last import replaced. The menu reopens after an import so
// that everything it shows comes from the new profile.
#include <filesystem>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/data/schema.h"

namespace sky {

class MainScript;

class ProfileMenu final : public Behaviour {
 public:
  Ref<MainScript> menu;  ///< authored: its settings panel is reopened after an import
  Ref<UIText> status;    ///< authored: what the last entry did, in a few words
  Ref<UIText> detail;    ///< authored: where the file is, or why it was refused

  void start() override;
  void update() override;

  void Export();
  void Import();
  void Restore();

  /// The file Export writes and Import reads on a desktop.
  static std::filesystem::path desktopFile();
  /// Forgets a notice waiting for the reopened menu (tests).
  static void reset();

  static void describe(Schema<ProfileMenu>& s);

 private:
  void importFrom(const std::filesystem::path& file, const std::string& done);
  void say(const std::string& what, const std::string& more);
};

}  // namespace sky
