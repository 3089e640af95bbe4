/*
 * Holds the process's shaders in one unsorted list and finds them by a linear scan over the names.
 * The constructor, run by the first call of `instance()`, puts the built-in shaders in through
 * `add`; `require` builds on `find` and turns a miss into an error.
 */
#include "platform/render/ShaderRegistry.h"

#include <algorithm>

#include "platform/render/RenderValues.h"

namespace gr {

ShaderRegistry& ShaderRegistry::instance() {
  static ShaderRegistry registry;
  return registry;
}

ShaderRegistry::ShaderRegistry() {
  add(Shader::create(std::string(kUnlit), {}, nullptr));
  add(Shader::create(std::string(kGrayScale), {{"_LuminosityAmount", 1.0f}},
                     [](Color c, std::span<const float> p) {
                       // Falls back to full grey when no values are passed. At amount 0.5 pure red
                       // (1, 0, 0) has lum 0.299 and becomes (0.6495, 0.1495, 0.1495).
                       const float amount = p.empty() ? 1.0f : p[0];
                       const float lum = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
                       return Color{lerp(c.r, lum, amount), lerp(c.g, lum, amount), lerp(c.b, lum, amount), c.a};
                     }));
}

void ShaderRegistry::add(ShaderPtr shader) {
  if (!shader) return;
  // Erasing first keeps names unique, so `find` can stop at its first match.
  std::erase_if(shaders_, [&](const ShaderPtr& s) { return s->name == shader->name; });
  shaders_.push_back(std::move(shader));
}

ShaderPtr ShaderRegistry::find(std::string_view name) const {
  for (const auto& s : shaders_)
    if (s->name == name) return s;
  return nullptr;
}

ShaderPtr ShaderRegistry::require(std::string_view name) const {
  if (ShaderPtr s = find(name)) return s;
  std::string known;
  for (const auto& n : names()) known += (known.empty() ? "" : ", ") + n;
  throw RenderError("unknown shader '" + std::string(name) + "' (known: " + known + ")");
}

std::vector<std::string> ShaderRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& s : shaders_) out.push_back(s->name);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace gr
