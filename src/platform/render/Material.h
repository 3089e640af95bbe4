#pragma once
// A shader with its own property values. Made from a shader (values start at the shader's
// defaults); drawing through it runs the shader's program with these values.
//
// Setting a property the shader does not declare is ignored (the value has nowhere to go), and
// reading one gives 0; `has_property` tells the two cases apart.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/Shader.h"

namespace gr {

class Material : public Asset {
 public:
  // Throws RenderError when `shader` is null.
  explicit Material(ShaderPtr shader);
  static std::shared_ptr<Material> create(ShaderPtr shader) { return std::make_shared<Material>(std::move(shader)); }

  std::string_view asset_kind() const override { return "material"; }
  const Shader& shader() const { return *shader_; }
  const ShaderPtr& shader_ptr() const { return shader_; }

  bool has_property(std::string_view property) const { return shader_->property_index(property) >= 0; }
  void set_float(std::string_view property, float value);
  float get_float(std::string_view property) const;
  std::span<const float> values() const { return values_; }

  Color run(Color colour) const { return shader_->run(colour, values_); }

 private:
  ShaderPtr shader_;
  std::vector<float> values_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace gr
