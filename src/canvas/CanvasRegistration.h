#pragma once
// Registration of the composition canvas's components and graph actions: draggable items, their
// handles, spawning and layering, touch feedback.
namespace gr {

void register_canvas_types();

}  // namespace gr
