#pragma once
// The outcome of a fallible media operation: a value, or an error message written for a person
// (what failed, on which input, and what to do about it).
//
// `MediaResult<void>` (alias `MediaStatus`) carries no value. Reading `value()` of a failed result
// throws std::logic_error: that is a programming error, the caller must check `ok()` first.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace gr {

struct MediaError {
  std::string message;
};

template <class T>
class [[nodiscard]] MediaResult {
 public:
  MediaResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  MediaResult(MediaError error) : state_(std::in_place_index<1>, std::move(error)) {}
  static MediaResult failure(std::string message) { return MediaError{std::move(message)}; }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return checked(); }
  const T& value() const& { return const_cast<MediaResult*>(this)->checked(); }
  T&& value() && { return std::move(checked()); }

  // The message of a failed result; empty for a successful one.
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(state_).message;
  }

 private:
  T& checked() {
    if (!ok()) throw std::logic_error("MediaResult::value() on a failed result: " + error());
    return std::get<0>(state_);
  }
  std::variant<T, MediaError> state_;
};

template <>
class [[nodiscard]] MediaResult<void> {
 public:
  MediaResult() = default;
  MediaResult(MediaError error) : error_(std::move(error.message)) {}
  static MediaResult success() { return {}; }
  static MediaResult failure(std::string message) { return MediaError{std::move(message)}; }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const {
    static const std::string none;
    return error_ ? *error_ : none;
  }

 private:
  std::optional<std::string> error_;
};

using MediaStatus = MediaResult<void>;

}  // namespace gr
