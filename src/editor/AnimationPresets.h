#pragma once
// The animation presets an item can play when its composition is recorded, and the clip that
// plays them all. Every preset ends on the item as it was composed:
//
//   fade        the item's alpha from 0 to its own over 0.8 s
//   slide       in from 400 units to the left, easing out, over 0.8 s
//   pop         scale from 0 past 115% back to its own, over 0.5 s
//   typewriter  the text appears character by character (code points), 0.07 s each
//   words       the text appears word by word, 0.35 s each (spaces and line breaks kept)
//
// Items with a preset start one after another, 0.3 s apart, back to front (neighbours that fill
// one template slot, such as a glow's copies behind their line, start together); before its start
// an item shows the preset's first pose (invisible, off to the left, empty). The clip holds the last
// pose 1.5 s (at least 2 s in all, or `shortest` seconds when that is longer) and ends with
// `stop` — the capture target's stopNow — so a recording stops itself when the composition has
// played.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Composition.h"
#include "platform/anim/AnimationClip.h"

namespace gr {

inline constexpr std::string_view kPresetNames[] = {"fade", "slide", "pop", "typewriter", "words"};

bool is_preset(std::string_view name);

struct StopEvent {
  std::string path;       // "/Recording Camera": from the scene roots
  std::string component;  // "myView"
};

// `names[i]` is the object name of `composition.items[i]` under the animator's object.
std::shared_ptr<AnimationClip> build_composition_clip(const Composition& composition,
                                                      const std::vector<std::string>& names, const StopEvent& stop,
                                                      double shortest = 0);

// The first `count` code points of UTF-8 `text`; the text cut after its `count`-th word.
std::string first_characters(std::string_view text, std::size_t count);
std::string first_words(std::string_view text, std::size_t count);
std::size_t count_characters(std::string_view text);
std::size_t count_words(std::string_view text);

}  // namespace gr
