#pragma once
// A pixel program registered by name, with named float properties and their defaults. The
// renderer runs the program on every colour it draws through a material of this shader (after
// sampling and tinting, before blending), and on everything a camera draws while it renders with
// this shader as its replacement shader.
//
// Programs see straight (not premultiplied) colours in 0..1 and the material's property values in
// the order of `properties()`. A program must be a pure function of its arguments: the renderer may
// call it any number of times per pixel, and never from more than one thread at a time.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Value.h"

namespace gr {

struct ShaderProperty {
  std::string name;
  float default_value = 0;
};

class Shader : public Asset {
 public:
  using Program = std::function<Color(Color colour, std::span<const float> properties)>;

  // An empty program draws colours unchanged.
  static std::shared_ptr<Shader> create(std::string name, std::vector<ShaderProperty> properties, Program program);

  std::string_view asset_kind() const override { return "shader"; }
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  // Index of a property, or -1.
  int property_index(std::string_view property) const;
  bool has_program() const { return static_cast<bool>(program_); }
  Color run(Color colour, std::span<const float> values) const { return program_ ? program_(colour, values) : colour; }

  // Whether the device can run this shader (true unless set otherwise, e.g. by a test or a
  // device profile).
  bool is_supported() const { return supported_; }
  void set_supported(bool supported) { supported_ = supported; }

 private:
  std::vector<ShaderProperty> properties_;
  Program program_;
  bool supported_ = true;
};

using ShaderPtr = std::shared_ptr<Shader>;

}  // namespace gr
