/*
 * Builds one animation clip that plays the presets of a composition's items. The builder walks the
 * items in order, gives each preset a start time, and lets a helper append the item's track and
 * return when it ends. The latest end decides the clip's length, where a closing event is placed.
 * The text presets rely on the counting and cutting functions below, which must agree on what a
 * character or word is.
 */
#include "editor/AnimationPresets.h"

#include <algorithm>

namespace gr {
namespace {

constexpr double kStagger = 0.3;
constexpr double kFade = 0.8;
constexpr double kSlide = 0.8;
constexpr float kSlideFrom = 400;
constexpr double kPopUp = 0.35, kPopSettle = 0.15;
constexpr double kPerCharacter = 0.07;
constexpr double kPerWord = 0.35;
constexpr double kHold = 1.5;
constexpr double kShortest = 2;

// UTF-8 bytes after the first of a code point have the form 10xxxxxx, so skipping them counts code
// points, not bytes.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
bool space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

AnimationKey key(double t, Value v, Easing e = Easing::Linear) { return AnimationKey{t, std::move(v), e}; }

AnimationTrack field_track(const std::string& path, const char* component, const char* field) {
  AnimationTrack t;
  t.path = path;
  t.component = component;
  t.field = field;
  return t;
}

AnimationTrack transform_track(const std::string& path, TransformProperty property) {
  AnimationTrack t;
  t.path = path;
  t.transform = property;
  return t;
}

// The preset's tracks for one item starting at `start`; returns when it ends.
double add_preset(AnimationClip& clip, const ComposedItem& item, const std::string& path, double start) {
  const char* graphic = item.kind == ItemKind::Text ? "Text" : "Image";
  if (item.preset == "fade") {
    AnimationTrack t = field_track(path, graphic, "color");
    // Only alpha is keyed, so the item's red, green and blue stay untouched.
    t.channel = 'a';
    t.keys = {key(start, 0.0f), key(start + kFade, item.color.a, Easing::EaseInOut)};
    clip.tracks.push_back(std::move(t));
    return start + kFade;
  }
  if (item.preset == "slide") {
    AnimationTrack t = transform_track(path, TransformProperty::AnchoredPosition);
    t.keys = {key(start, Vec2{item.position.x - kSlideFrom, item.position.y}),
              key(start + kSlide, item.position, Easing::EaseOut)};
    clip.tracks.push_back(std::move(t));
    return start + kSlide;
  }
  if (item.preset == "pop") {
    AnimationTrack t = transform_track(path, TransformProperty::Scale);
    const Vec3 own{item.scale.x, item.scale.y, 1};
    t.keys = {key(start, Vec3{0, 0, 1}), key(start + kPopUp, Vec3{own.x * 1.15f, own.y * 1.15f, 1}, Easing::EaseOut),
              key(start + kPopUp + kPopSettle, own, Easing::EaseInOut)};
    clip.tracks.push_back(std::move(t));
    return start + kPopUp + kPopSettle;
  }
  const bool by_word = item.preset == "words";
  if ((by_word || item.preset == "typewriter") && item.kind == ItemKind::Text) {
    AnimationTrack t = field_track(path, "Text", "text");
    const std::size_t n = by_word ? count_words(item.text) : count_characters(item.text);
    const double step = by_word ? kPerWord : kPerCharacter;
    // The empty text is keyed at 0, not at start, and the first piece comes one step after start.
    // With "go" typed from 0.3, the keys are empty at 0, "g" at 0.37 and "go" at 0.44.
    t.keys.push_back(key(0, std::string()));
    for (std::size_t k = 1; k <= n; ++k)
      t.keys.push_back(key(start + step * static_cast<double>(k),
                           by_word ? first_words(item.text, k) : first_characters(item.text, k)));
    clip.tracks.push_back(std::move(t));
    return start + step * static_cast<double>(n);
  }
  // A text preset on an item that is not text adds no track and takes no time, though the caller
  // still counts it when staggering the next item.
  return start;
}

}  // namespace

bool is_preset(std::string_view name) {
  return std::find(std::begin(kPresetNames), std::end(kPresetNames), name) != std::end(kPresetNames);
}

std::size_t count_characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

std::string first_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0, i = 0;
  for (; i < text.size(); ++i) {
    if (continuation(static_cast<unsigned char>(text[i]))) continue;
    // Stopping at the next lead byte, not right after the last counted one, keeps a multi-byte
    // character whole: one character of "éa" is two bytes.
    if (seen == count) break;
    ++seen;
  }
  return std::string(text.substr(0, i));
}

std::size_t count_words(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!space(text[i]) && (i == 0 || space(text[i - 1]))) ++n;
  return n;
}

std::string first_words(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!space(text[i]) && (i == 0 || space(text[i - 1]))) {
      // The cut is made where the following word begins, then moved back over the separators, so
      // two words of "a  b c" give "a  b" with the inner spaces kept. With no further word, the
      // whole text is returned, trailing spaces included.
      if (seen == count) {
        std::size_t end = i;
        while (end > 0 && space(text[end - 1])) --end;
        return std::string(text.substr(0, end));
      }
      ++seen;
    }
  }
  return std::string(text);
}

std::shared_ptr<AnimationClip> build_composition_clip(const Composition& composition,
                                                      const std::vector<std::string>& names, const StopEvent& stop,
                                                      double shortest) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "composition";
  double start = 0, end = 0;
  const ComposedItem* previous = nullptr;  // the last item that played a preset
  for (std::size_t i = 0; i < composition.items.size() && i < names.size(); ++i) {
    const ComposedItem& item = composition.items[i];
    if (!is_preset(item.preset)) continue;
    // Items that show one slot (a glow's copies behind their line) come in together.
    if (previous && !(!item.slot.empty() && item.slot == previous->slot)) start += kStagger;
    // The maximum is needed because an earlier item can finish last: a typewriter of 20 characters
    // from 0 ends at 1.4, a pop from 0.3 at 0.8.
    end = std::max(end, add_preset(*clip, item, names[i], start));
    previous = &item;
  }
  // A single fade ends at 0.8 and gives 2.3 seconds; with no presets the hold alone is 1.5, so the
  // minimum of 2 applies.
  clip->length = std::max({end + kHold, kShortest, shortest});
  clip->loop = false;
  AnimationEvent done;
  done.time = clip->length;
  done.path = stop.path;
  done.component = stop.component;
  done.set_field = "stopNow";
  done.value = Value(true);
  clip->events.push_back(std::move(done));
  return clip;
}

}  // namespace gr
