#pragma once
namespace gr {
// Registers the online side's components and graph actions (upload and link, clipboard, update
// check and catalogue, the web action, ads).
void register_online_types();
}  // namespace gr
