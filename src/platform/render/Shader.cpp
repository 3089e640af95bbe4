/*
 * Assembles a shader from its parts and looks up properties by name.
 */
#include "platform/render/Shader.h"

namespace gr {

std::shared_ptr<Shader> Shader::create(std::string name, std::vector<ShaderProperty> properties, Program program) {
  auto s = std::make_shared<Shader>();
  s->name = std::move(name);
  s->properties_ = std::move(properties);
  s->program_ = std::move(program);
  return s;
}

int Shader::property_index(std::string_view property) const {
  // The index matches the position in the values passed to the program; with duplicate names the
  // first wins.
  for (std::size_t i = 0; i < properties_.size(); ++i)
    if (properties_[i].name == property) return static_cast<int>(i);
  return -1;
}

}  // namespace gr
