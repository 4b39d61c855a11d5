#pragma once
// What the menu asks of replays, answered by the session (the app, which reads replays): watch
// one in the game, write a day's kept replay out to a file. A watched replay plays on a store of
// its own; the player's profile is kept.
#include <functional>
#include <string>

namespace sky {

struct ReplayServices {
  /// Starts watching the replay `text` (`source` names it in logs); false with a few words for
  /// the player in `why` when it is refused.
  std::function<bool(const std::string& text, const std::string& source, std::string& why)> watch;
  /// Writes the kept replay of `date`'s best attempt to `file`; `message` says what happened.
  std::function<bool(const std::string& date, const std::string& file, std::string& message)>
      exportDaily;
};

/// The session's services, `owner`'s; cleared by the same owner only.
void setReplayServices(const void* owner, ReplayServices services);
void clearReplayServices(const void* owner);
/// The session's services; the functions are empty when there is no session.
const ReplayServices& replayServices();

}  // namespace sky
