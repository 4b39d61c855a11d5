#pragma once
// The newcomer's hints of a stage: each shows once per profile (the profile's hints store), at the
// moment the game first asks the player to know it: tap to throw when the first wave can be
// thrown at, the pigeon's rule before the first pigeon flies (its wave waits a moment), the big
// bat's when one first comes, the bounce off a stuck knife and rage when they first happen. A
// hint is stored as shown the moment it is put up. Nothing shows while the session's hints are
// off (a run option).
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class HintCard;
class GameManager;
struct LevelEvent;

class HintGuide final : public Behaviour {
 public:
  /// The stage controller whose waves and throws the hints follow.
  ObjectRef gameManager;

  void start() override;
  void update() override;
  /// The stage controller is about to show `phase`'s wave: puts up its hint, if one is due, and
  /// returns the seconds the wave should wait so that it can be read (0: none).
  double beforeWave(GameObject& phase);
  /// The card being shown for `hint`, null when none is.
  const HintCard* showing(std::string_view hint) const;

  static void describe(Schema<HintGuide>& s);

 private:
  struct Shown {
    Ref<HintCard> card;
    ObjectRef target;   ///< what the card points at (null: it stays where it is authored)
    double since = -1;  ///< game time it appeared; below 0: it appears at the next frame
  };
  HintCard* cardFor(std::string_view hint) const;
  /// Puts `hint` up at the next frame when the hints are on and it has not been shown, `now` in
  /// place of a timed card that is up, else after it; true when it will show.
  bool offer(std::string_view hint, GameObject* target, bool now);
  void heard(const LevelEvent& e);
  void place(Shown& s);
  void hideAll();
  GameManager* controller() const;

  std::vector<Ref<HintCard>> cards_;
  std::vector<Shown> shown_;
  bool tapOffered_ = false;
};

}  // namespace sky
