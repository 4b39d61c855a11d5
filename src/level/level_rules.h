#pragma once
// The level's rules that several behaviours test: the streak of hits that leads to rage, and the
// fire knife rage throws. LevelState::correctHits() is the streak.
namespace sky {

/// Hits in a row that light the flames: the warm-up before rage.
inline constexpr int kWarmUpStreak = 3;
/// Hits in a row that start rage: the knives thrown while it lasts are fire knives.
inline constexpr int kRageStreak = 4;
/// Speed of a fire knife, world units per second.
inline constexpr float kFireKnifeSpeed = 27;
/// Coins (and score points) a won stage pays for each knife left.
inline constexpr int kCoinsPerKnifeLeft = 10;
/// Score points of a phase or stage cleared with one knife and no wrong hit.
inline constexpr int kPerfectBonus = 100;

/// The streak is at the warm-up or in rage: the flames are lit.
constexpr bool warmUpOrRage(int streak) {
  return streak == kWarmUpStreak || streak == kRageStreak;
}

}  // namespace sky
