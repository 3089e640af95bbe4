/*
 * Pairs a shader with a list of property values that starts from its defaults and is read and
 * written by property name.
 */
#include "platform/render/Material.h"

#include "platform/render/RenderValues.h"

namespace gr {

Material::Material(ShaderPtr shader) : shader_(std::move(shader)) {
  if (!shader_) throw RenderError("a material needs a shader, got none");
  name = shader_->name;
  // Values are stored in the order of the shader's properties, so property_index() also indexes
  // values_.
  for (const auto& p : shader_->properties()) values_.push_back(p.default_value);
}

void Material::set_float(std::string_view property, float value) {
  const int i = shader_->property_index(property);
  if (i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

float Material::get_float(std::string_view property) const {
  const int i = shader_->property_index(property);
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}

}  // namespace gr
