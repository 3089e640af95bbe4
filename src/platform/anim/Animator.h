#pragma once
// Plays animation states on its object's subtree. A state is a named clip with a speed; the
// animator plays one state at a time, advancing by the engine's scaled time × its `speed` (so
// it stands still at time scale 0 and at speed 0) during the Animate phase of each frame.
//
//   play("Intro")  starts the state from its beginning (again, when it is already playing)
//   stop()         ends playback; the animated properties keep their last values
//
// A disabled animator, or one on an inactive object, does not advance. Events of the clip fire
// once when playback reaches their time (an event at time 0 fires on the first frame).
//
// When it wakes (at the end of the scene's load) the animator looks for what its tracks animate:
// a path that names no object, or an object without the track's component, is a warning naming
// the state, the clip and the path, once each (such a track animates nothing).
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Component.h"

namespace gr {

class Engine;

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1;
};

class Animator : public Component {
 public:
  float speed = 1;
  std::string default_state;  // played when the animator starts, when set

  std::vector<AnimatorState> states;

  void play(std::string state);
  void stop();
  bool is_playing() const { return playing_ >= 0; }
  std::string current_state() const;
  // Seconds into the current state (clip time).
  double state_time() const { return time_; }

  void awake() override;
  void start() override;
  // Advances by `dt` scaled seconds and applies the clip (the Animate system calls it).
  void advance(double dt);
  // Applies the current state's clip at its current time without advancing.
  void sample();

 private:
  void fire_events(double from, double to, bool include_from);
  int playing_ = -1;
  double time_ = 0;
  bool fresh_ = false;  // just (re)started: events at time 0 still to fire
};

// Registers Animator and the scene-file "clips" section and "states" extension; installs nothing.
void register_anim_types();
// Adds the Animate-phase system that advances every active animator.
void install_animation_system(Engine& engine);

}  // namespace gr
