#pragma once
// The settings panel's reduce-motion entry: a button that turns the camera shake off or on for
// this run and in the settings file, and shows a check mark while motion is reduced.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class ReduceMotionToggle final : public Behaviour {
 public:
  ObjectRef checkMark;  ///< shown while motion is reduced

  void start() override;
  void Toggle();
  static void describe(Schema<ReduceMotionToggle>& s);

 private:
  void show();
};

}  // namespace sky
