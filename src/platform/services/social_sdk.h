#pragma once
// Stand-in for the social-network SDK. Every call it receives is recorded in the service log
// with its arguments and the SDK's frame count.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

/// The SDK's predefined app event for an achieved level, and its level parameter.
inline constexpr std::string_view kEventNameAchievedLevel = "fb_mobile_level_achieved";
inline constexpr std::string_view kParamLevel = "fb_level";

class SocialSdk {
 public:
  /// Starts initialisation; it completes at the next pumpFrame, which then calls `onComplete`.
  /// Once started, a repeated init is recorded and otherwise ignored (no second completion).
  void init(std::function<void()> onComplete);
  bool isInitialized() const { return initialized_; }
  /// Reports that the application became active.
  void activateApp();
  void logAppEvent(std::string name, std::optional<double> valueToSum,
                   std::map<std::string, std::string> params);
  /// Called by the engine once per frame, on the main thread.
  void pumpFrame();

  std::int64_t frame() const { return frame_; }

 private:
  void record(std::string_view call, const nlohmann::json& args) const;

  std::int64_t frame_ = 0;
  bool started_ = false;
  bool initialized_ = false;
  std::function<void()> pendingCompletion_;
};

/// The process-wide SDK.
SocialSdk& socialSdk();
/// Replaces it with a fresh, uninitialised one (tests).
void resetSocialSdk();

}  // namespace sky
