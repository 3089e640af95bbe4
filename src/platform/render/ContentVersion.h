#pragma once
// The version of a picture's content (a texture's pixels, a glyph atlas): a number taken from one
// sequence for the whole process, anew at every change. No two contents of any pictures share a
// number, so a picture made where a destroyed one lived never takes its number, and a number seen
// again means the same picture with the same pixels. What drew from a picture can tell by its
// number alone that drawing it again would give the same bytes (DrawList.h).
#include <cstdint>

namespace gr {

class ContentVersion {
 public:
  ContentVersion() : value_(next()) {}
  std::uint64_t value() const { return value_; }
  // The content changed: a number no content had before.
  void bump() { value_ = next(); }

 private:
  static std::uint64_t next();
  std::uint64_t value_;
};

}  // namespace gr
