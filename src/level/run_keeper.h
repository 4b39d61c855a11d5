#pragma once
// Keeps the run in progress in the stored preferences (see profile/saved_run.h) at the moments
// the stage controller and the coin counters reach, and puts it back when the menu continues it.
// A kill never keeps coins a loss would take back: the coins of the stage's current attempt are
// stored with the coin total, in the same transaction, and a resumed attempt owns them again.
#include <functional>
#include <optional>
#include <string>

namespace sky::run_keeper {

/// Whether the game has a stage scene of this name (the stage layer knows).
using StageExists = std::function<bool(const std::string&)>;

/// A stage begins (after its level state is set up): a resumed attempt takes over the coins of
/// the interrupted one; the run is stored as it stands now. A daily challenge is no part of the
/// run: its attempts leave the stored run as it was.
void atStageStart(bool daily);
/// The continue video was watched: the stored run has spent its continue.
void afterContinue();
/// The stage was won: the run is stored at the next stage, the score with the payout that is
/// about to be added; the last stage completes the run and clears it.
void afterWin(bool runComplete);
/// The run was lost. With coins to take back the run is cleared by that debit (coinsTakenBack),
/// so that no moment exists where the run is gone but the coins are not.
void afterLoss();
/// A target's coin was credited (the level state already counts it): the coin total and
/// the attempt's coins are stored together. A coin that arrives after the stage was won or lost
/// only adds to the total.
void coinCredited();
/// The lost run's coins were taken back: the coin total is stored and the run cleared together.
void coinsTakenBack();

/// The menu continues the stored run: the level state is put where its stage began and the
/// scene to open is returned; nullopt when there is no run to continue.
std::optional<std::string> resume(const StageExists& stageExists);
/// The stage a stored run would continue, when there is one that can be.
std::optional<int> continuableStage(const StageExists& stageExists);

}  // namespace sky::run_keeper
