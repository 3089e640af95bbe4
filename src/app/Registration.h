#pragma once
// Registers every component, action and scene-file section of the system once per process, so
// scene files can name them. Safe to call more than once.
namespace gr::app {

void register_all_types();

}  // namespace gr::app
