#pragma once
// An animation clip: tracks of keyed values over time, and events at given times.
//
// A track drives one property of an object found by a slash path relative to the animator's
// object ("" is that object itself): a transform property (position, rotation, scale,
// anchoredPosition, size, active) or any registered field of one of its components, optionally
// one channel of it (the "a" of a colour, the "x" of a vector). Between two keys the value is
// interpolated with the later key's easing (numbers, vectors and colours); bools, ints, strings
// and other kinds step to each key's value when its time is reached.
//
// An event sets a field or calls an operation (through the reflection table) when playback passes
// its time.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Value.h"

namespace gr {

enum class Easing { Linear, Step, EaseIn, EaseOut, EaseInOut };

// Maps 0..1 progress through a key span to 0..1 interpolation weight.
float apply_easing(Easing easing, float t);

struct AnimationKey {
  double time = 0;
  Value value;
  Easing easing = Easing::Linear;  // shape of the span that ends at this key
};

enum class TransformProperty { None, Position, Rotation, Scale, AnchoredPosition, Size, Active };

struct AnimationTrack {
  std::string path;                   // relative to the animator's object; "" = itself
  TransformProperty transform = TransformProperty::None;
  std::string component;              // registered type, when a component field is driven
  std::string field;
  std::optional<char> channel;        // 'r','g','b','a' or 'x','y','z' of the field's value
  std::vector<AnimationKey> keys;     // sorted by time

  // The track's value at `time` (holding the first/last key outside the keyed span).
  Value sample(double time) const;
};

struct AnimationEvent {
  double time = 0;
  std::string path;
  std::string component;
  std::string set_field;              // either a field to set...
  Value value;
  std::string call;                   // ...or an operation to call
  std::vector<Value> args;
};

class AnimationClip : public Asset {
 public:
  std::string_view asset_kind() const override { return "animation clip"; }

  double length = 0;  // seconds; at least the last key or event
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time
};

}  // namespace gr
