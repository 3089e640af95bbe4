#pragma once
// What a render layer would draw for one camera render, item by item, before anything is drawn:
// each quad as the rasterizer would get it, the content version of the picture it samples, and
// its material's shader and values. The render pipeline draws a pass from its lists, and keeps
// the lists that made a target's pixels: a later pass whose lists compare equal, into the target
// nothing has written since, would draw the same bytes and is not drawn (RenderPipeline.h).
//
// Equality is exact: it takes in every input of the rasterizer. The quad's values (floats bit for
// bit, so -0 and 0 differ and NaN equals nothing), its picture by address and content version
// (ContentVersion.h: a number that never comes back for another content), its material by shader
// (held by the list, so another shader never takes its address) and property values (shaders are
// pure functions of colour and values, Shader.h). A quad whose picture has no version known equals
// no other. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/ContentVersion.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/Shader.h"

namespace gr {

class Material;

class DrawList {
 public:
  // `source` is the version of the picture the quad samples (its image or coverage): nullptr for
  // a plain colour quad, or when the picture has none (the list then equals no other list).
  // `source` must outlive the list's use in this render (sources_current, draw_into).
  void add(const QuadDraw& quad, const ContentVersion* source);
  void clear();
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }

  // Whether every picture the items sample still has the version it had when its item was added
  // (a later graphic of the same render may draw into an atlas an earlier one samples).
  bool sources_current() const;
  // Draws the items in order into `target`, through `replacement` instead of each one's material
  // when it is given.
  void draw_into(Bitmap& target, const Material* replacement) const;

  friend bool operator==(const DrawList& a, const DrawList& b);

 private:
  struct Item {
    QuadDraw quad;
    const ContentVersion* source = nullptr;  // valid during the render that added it only
    std::uint64_t source_version = 0;        // 0: no picture, or one without a version
    ShaderPtr shader;                        // the material's, held; null without a material
    std::size_t values_begin = 0, values_count = 0;  // the material's values in `values_`
  };
  static bool same_quad(const Item& a, const Item& b, const DrawList& a_list, const DrawList& b_list);

  std::vector<Item> items_;
  std::vector<float> values_;
  bool comparable_ = true;  // false once a quad with a picture of no version is added
};

}  // namespace gr
