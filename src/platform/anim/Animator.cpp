/*
 * Plays the current state's clip on the objects below the animator. In the Animate phase the
 * installed system calls `advance`, which moves `time_`, fires the events in the time range just
 * covered, then calls `sample` to write the tracks' values to their targets. `playing_` is an
 * index into `states`, or -1 when nothing plays, and the playback methods check it before using
 * the state. `play` resets `time_` and sets `fresh_`, which the next `advance` consumes. Tracks
 * and events find their targets by path at each use, so no object pointers are kept between
 * frames.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace gr {
namespace {

// A path relative to the animator's object; one that starts with "/" is taken from the scene's
// roots instead (an event that tells another part of the scene the clip has played).
GameObject* target_of(GameObject& root, const std::string& path) {
  if (path.empty()) return &root;
  if (path.front() == '/') return root.engine().find_object(path);
  return root.find_child(path);
}

// Writes one channel of `current` from a float sample.
Value with_channel(const Value& current, char c, float sample) {
  switch (current.kind()) {
    case ValueKind::Color: {
      Color col = current.as_color();
      if (c == 'r') col.r = sample;
      else if (c == 'g') col.g = sample;
      else if (c == 'b') col.b = sample;
      else if (c == 'a') col.a = sample;
      return col;
    }
    case ValueKind::Vec2: {
      Vec2 v = current.as_vec2();
      if (c == 'x') v.x = sample;
      else if (c == 'y') v.y = sample;
      return v;
    }
    case ValueKind::Vec3: {
      Vec3 v = current.as_vec3();
      if (c == 'x') v.x = sample;
      else if (c == 'y') v.y = sample;
      else if (c == 'z') v.z = sample;
      return v;
    }
    // Other kinds have no channels: the sample is dropped and the field gets its own value back.
    default: return current;
  }
}

void apply_track(GameObject& root, const AnimationTrack& track, double time) {
  GameObject* target = target_of(root, track.path);
  if (!target) return;  // a missing target is skipped, as a bound-but-absent property is
  Value v = track.sample(time);
  Transform& t = target->transform();
  // The transform cases return at once; only None goes on to the component field below.
  switch (track.transform) {
    case TransformProperty::Position: t.set_local_position(v.as_vec3()); return;
    case TransformProperty::Rotation: t.set_local_euler(v.as_vec3()); return;
    case TransformProperty::Scale: t.set_local_scale(v.as_vec3()); return;
    case TransformProperty::AnchoredPosition: t.rect().anchored_position = v.as_vec2(); return;
    case TransformProperty::Size: t.rect().size_delta = v.as_vec2(); return;
    case TransformProperty::Active: target->set_active(v.as_bool()); return;
    case TransformProperty::None: break;
  }
  Component* c = target->get_component(track.component);
  if (!c) return;
  // A channel track reads the field, replaces one channel and writes the whole value back, so
  // tracks on other channels of the same field add up. With a colour of (1, 0.5, 0, 1), channel
  // 'a' and a sample of 0.25, the field becomes (1, 0.5, 0, 0.25).
  if (track.channel) v = with_channel(get_field(*c, track.field), *track.channel, v.as_float());
  set_field(*c, track.field, v);
}

}  // namespace

void Animator::play(std::string state) {
  // The first state with a matching name wins. An unknown name only logs a warning and leaves the
  // current playback as it was.
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) {
      playing_ = static_cast<int>(i);
      time_ = 0;
      fresh_ = true;
      return;
    }
  Log::warning(describe() + ": no animation state named '" + state + "'");
}

// Only the index is cleared, so `state_time` still gives the time at which playback stopped.
void Animator::stop() { playing_ = -1; }

std::string Animator::current_state() const {
  return playing_ >= 0 ? states[static_cast<std::size_t>(playing_)].name : std::string();
}

void Animator::awake() {
  std::set<std::pair<std::string, std::string>> reported;  // path, component
  for (const AnimatorState& state : states) {
    if (!state.clip) continue;
    for (const AnimationTrack& track : state.clip->tracks) {
      GameObject* target = target_of(game_object(), track.path);
      const bool lacks_component = target && track.transform == TransformProperty::None && !track.component.empty() &&
                                   !target->get_component(track.component);
      // The set is touched only for a faulty track, since `||` stops early for a good one. A
      // missing object is stored with an empty component, so it is reported once per path however
      // many components its tracks name.
      if ((target && !lacks_component) || !reported.emplace(track.path, target ? track.component : "").second)
        continue;
      const std::string what = "state '" + state.name + "' (clip '" + state.clip->name + "') animates '" + track.path + "'";
      if (!target)
        Log::warning(describe() + ": " + what + ", which names no object" +
                     (track.path.front() == '/' ? std::string() : " below '" + game_object().path() + "'") +
                     ": the track animates nothing");
      else
        Log::warning(describe() + ": " + what + ", which has no " + track.component + ": the track animates nothing");
    }
  }
}

void Animator::start() {
  // A state already chosen through `play` before the start is kept.
  if (!default_state.empty() && playing_ < 0) play(default_state);
}

void Animator::fire_events(double from, double to, bool include_from) {
  const AnimatorState& s = states[static_cast<std::size_t>(playing_)];
  if (!s.clip) return;
  const int playing = playing_;
  for (const AnimationEvent& e : s.clip->events) {
    // The start of the range is normally excluded because the previous call already covered it:
    // steps 0.5 to 1.0 and 1.0 to 1.5 fire an event at 1.0 once, in the first.
    const bool hit = include_from ? (e.time >= from && e.time <= to) : (e.time > from && e.time <= to);
    if (!hit) continue;
    GameObject* target = target_of(game_object(), e.path);
    Component* c = target ? target->get_component(e.component) : nullptr;
    if (!c) {
      Log::warning(describe() + ": animation event at " + std::to_string(e.time) + " s finds no " + e.component +
                   " on '" + e.path + "'");
      continue;
    }
    engine().guarded(describe(), [&] {
      if (!e.set_field.empty())
        set_field(*c, e.set_field, e.value);
      else
        call_operation(*c, e.call, e.args);
    });
    // Events left over from the old clip are not fired once another state plays or playback has
    // stopped.
    if (playing_ != playing) return;  // the event changed the state
  }
}

void Animator::advance(double dt) {
  if (playing_ < 0) return;
  const AnimatorState& s = states[static_cast<std::size_t>(playing_)];
  const double before = time_;
  const bool first = fresh_;
  // The first advance after `play` adds no time, so the clip is shown at 0 and events at 0 fire
  // through the inclusive range.
  fresh_ = false;
  // A NaN speed (written by a graph or a scene) stands still rather than poisoning the clip time.
  if (const double step = dt * speed * s.speed; !first && !std::isnan(step)) time_ += step;
  double after = time_;
  const double length = s.clip ? s.clip->length : 0;
  // A looping step past the end is split in two. With length 2, time 1.9 and a step of 0.3, events
  // after 1.9 up to 2 fire, `time_` becomes 0.2, and events from 0 to 0.2 fire, both ends
  // included. Landing exactly on 2 does not wrap until the next step.
  if (s.clip && s.clip->loop && length > 0 && after > length) {
    fire_events(before, length, first);
    time_ = std::isfinite(after) ? std::fmod(after, length) : 0;  // an infinite step starts over
    fire_events(0, time_, true);
  } else {
    // A clip that doesn't loop is held at its end and still counts as playing; later ranges run
    // from `length` to `length` and are empty, so its last events don't repeat.
    if (s.clip && !s.clip->loop && after > length) time_ = after = length;
    fire_events(before, after, first);
  }
  sample();
}

void Animator::sample() {
  if (playing_ < 0) return;
  const AnimatorState& s = states[static_cast<std::size_t>(playing_)];
  if (!s.clip) return;
  // Tracks are applied in clip order, so when two drive the same property the later one wins.
  for (const AnimationTrack& track : s.clip->tracks) apply_track(game_object(), track, time_);
}

void install_animation_system(Engine& engine) {
  engine.add_system(SystemPhase::Animate, "animators", [&engine] {
    const double dt = engine.time().delta_time;
    for (Animator* a : engine.find_all_of_type<Animator>()) engine.guarded(a->describe(), [&] { a->advance(dt); });
  });
}

}  // namespace gr
