// A stand-in for a real shared library, for tests of what the app does with a library of the right
// soname that lacks one of the functions it calls (gr_stub_library in cmake/Glyphreel.cmake). It
// defines every function of the library's list (GR_STUB_LIST from GR_STUB_LIST_HEADER) as an empty
// function, except the one the build renames out of the way; none of them is ever called, since
// the app refuses the library when it loads.
#include GR_STUB_LIST_HEADER

#define GR_STUB_FUNCTION(name, ...) \
  extern "C" void name() {}

GR_STUB_LIST(GR_STUB_FUNCTION, GR_STUB_FUNCTION)
