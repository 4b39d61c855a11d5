/*
 * Imitates an SDK whose start-up finishes one frame late, writing each call to the service log.
 * init only sets started_ and stores the callback; the next pumpFrame sets initialized_, records
 * the completion and runs the callback once.
 */
#include "platform/services/social_sdk.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/services/service_log.h"

namespace sky {

void SocialSdk::record(std::string_view call, const nlohmann::json& args) const {
  recordServiceCall({{"service", "social"},
                     {"call", call},
                     {"args", args},
                     {"frame", frame_},
                     {"initialized", initialized_}});
}

void SocialSdk::init(std::function<void()> onComplete) {
  // Recorded before the early return, so ignored calls show up as well, with repeat true.
  record("init", {{"repeat", started_}});
  if (started_) return;
  started_ = true;
  pendingCompletion_ = std::move(onComplete);
}

void SocialSdk::activateApp() {
  record("activateApp", nlohmann::json::object());
}

void SocialSdk::logAppEvent(std::string name, std::optional<double> valueToSum,
                            std::map<std::string, std::string> params) {
  nlohmann::json args = {{"name", std::move(name)}, {"params", std::move(params)}};
  args["valueToSum"] = valueToSum ? nlohmann::json(*valueToSum) : nlohmann::json(nullptr);
  record("logAppEvent", args);
}

void SocialSdk::pumpFrame() {
  ++frame_;
  if (!started_ || initialized_) return;
  // Set before the record and the callback, so both already see an initialised SDK.
  initialized_ = true;
  record("initComplete", nlohmann::json::object());
  // Taken out first: the callback may call back into the SDK, even init again.
  if (auto done = std::exchange(pendingCompletion_, nullptr)) done();
}

namespace {
std::unique_ptr<SocialSdk>& instance() {
  static auto sdk = std::make_unique<SocialSdk>();
  return sdk;
}
}  // namespace

SocialSdk& socialSdk() {
  return *instance();
}

void resetSocialSdk() {
  // Destroys the old object, so references taken from socialSdk() earlier dangle.
  instance() = std::make_unique<SocialSdk>();
}

}  // namespace sky
