#pragma once
// Animation controllers: keyframed clips and the state machine that picks one.
//
// A controller lives in assets/anim/<name>.json:
//
//   {
//     "default": "Idle",                       // state entered first (and on re-activation)
//     "states": {
//       "Idle": {},                            // a state with no tracks holds whatever is there
//       "Pop": {
//         "length": 0.3,                       // seconds (default: the last key time)
//         "loop": false,                       // loops wrap the state time (default false)
//         "next": "Idle",                      // non-looping only: entered when the clip ends
//         "tracks": [
//           {"path": "", "property": "scale", "keys": [[0, 0], [0.2, 1.1], [0.3, 1]]},
//           {"path": "Panel/Label", "property": "color", "keys": [[0, 1, 1, 1, 0], [0.3, 1, 1, 1,
//           1]]}
//         ]
//       }
//     },
//     "transitions": [
//       {"trigger": "Start", "to": "Pop"},                     // from any state
//       {"trigger": "hide", "from": "Shown", "to": "Hidden"},  // only from the named state
//       {"bool": "fall", "value": true, "to": "Fall"},         // while the flag is true
//       {"bool": "fall", "value": false, "from": "Fall", "to": "Fly"}
//     ]
//   }
//
// Any object of the file may carry a "comment" text, which is ignored.
//
// Tracks. "path" names the animator's own object ("" or absent) or a descendant by a
// slash-separated path of names. A key is [time, value...]; keys are in time order, values are
// interpolated linearly between keys and held before the first and after the last key.
//   property   values            writes
//   position   x, y              local position (z kept)
//   scale      s  or  x, y       local scale (z kept)
//   rotation   degrees           local rotation
//   color      r, g, b, a        colour of the SpriteRenderer, UIImage, UIText and TextMesh found
//   alpha      a                 only the alpha of those colours
//   offset     x, y              UIRect offset (canvas units), for slide-ins
//   active     true/false        the object's active flag (a step: the last key at or before t)
//   sprite     "name"            SpriteRenderer or UIImage sprite (a step)
//
// Transitions are tried in file order, at most one per frame; the first whose condition holds
// fires. A trigger transition consumes its trigger; a trigger that no transition of the current
// state uses stays pending until one does or the game resets it. A bool transition holds while
// the flag has the value (an unset flag is false) and never re-enters the state it leads to, so
// it fires once when the flag becomes that value. Every transition starts its state at time 0.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/schema.h"

namespace sky {

enum class AnimProperty { Position, Scale, Rotation, Color, Alpha, Offset, Active, Sprite };

struct AnimKey {
  float time = 0;
  std::array<float, 4> v{};  ///< numbers (bools as 0/1)
  std::string sprite;        ///< for sprite tracks
};

struct AnimTrack {
  std::string path;  ///< "" = the animator's own object
  AnimProperty property = AnimProperty::Position;
  int components = 0;  ///< numbers per key (scale: 1 = uniform, 2 = x, y)
  std::vector<AnimKey> keys;
};

struct AnimState {
  std::string name;
  float length = 0;
  bool loop = false;
  std::string next;
  std::vector<AnimTrack> tracks;
};

struct AnimTransition {
  std::string from;  ///< "" = any state
  std::string to;
  std::string trigger;  ///< set for a trigger transition
  std::string flag;     ///< set for a bool transition
  bool value = true;
};

struct AnimController {
  std::string name;
  std::string defaultState;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;

  const AnimState* find(const std::string& state) const;
};

/// Parses controller text; `file` names it in errors. Throws LoadError naming file and field.
AnimController parseAnimController(const std::string& file, const std::string& jsonText);
/// Reads assets/anim/<name>.json. Throws LoadError naming the file and the field.
AnimController loadAnimController(const std::string& name);
std::filesystem::path animControllerPath(const std::string& name);

/// The value of a numeric track at time t (interpolated, held outside the keys).
std::array<float, 4> sampleTrack(const AnimTrack& track, float t);
/// The key in force at time t for step tracks (active, sprite): the last key at or before t.
const AnimKey& stepKey(const AnimTrack& track, float t);

}  // namespace sky
