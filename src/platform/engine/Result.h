#pragma once
// The outcome of a fallible call (I/O, a C library, anything the outside world can refuse): a
// value, or an error message written for a person — what failed, on which input, and what to do
// about it.
//
//   Result<std::unique_ptr<VideoReader>> opened = VideoReader::open(path);
//   if (!opened) { Log::error(opened.error()); return; }
//   auto reader = std::move(opened).value();
//
//   Result<void> written = write_all(fd, bytes);      // no value: success or an error
//   if (!written) return written.take_error();          // handed on as any Result's failure
//
// GR_TRY says the same in one line, inside a function that itself returns a Result:
//
//   Result<Picture> read_picture(const std::filesystem::path& file) {
//     std::vector<std::uint8_t> bytes = GR_TRY(read_file(file));   // a failure returns at once
//     GR_TRY(check_size(bytes));                                    // a Result<void> likewise
//     return decode(bytes);
//   }
//
// The rule: what the outside world may refuse is a `Result`; misuse of an interface (a call in the
// wrong state, a broken precondition) throws std::logic_error. Reading `value()` of a failed result
// is such a misuse: the caller must check `ok()` first. Engine callbacks may still let any
// exception escape into the engine's error guard, which logs it.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace gr {

// What kind of failure an error is, for the few callers that act on the difference. Most
// failures are `Failed`; `Exists` is a refusal to replace something already at the destination.
enum class ErrorKind { Failed, Exists };

// The error side of a Result; converts to a failed Result of any type.
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::Failed;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
  static Result failure(std::string message) { return Error{std::move(message)}; }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return checked(); }
  const T& value() const& { return const_cast<Result*>(this)->checked(); }
  T&& value() && { return std::move(checked()); }
  // The value moved out (GR_TRY's last step).
  T release_value() { return std::move(checked()); }
  // The value, or `fallback` when the call failed.
  T value_or(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

  // The message of a failed result; empty for a successful one.
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(state_).message;
  }
  // The kind of a failed result (Failed for a successful one, which has none).
  ErrorKind error_kind() const { return ok() ? ErrorKind::Failed : std::get<1>(state_).kind; }
  // The error as it is, to hand on as the failure of a Result of another type.
  Error take_error() const { return ok() ? Error{} : std::get<1>(state_); }

 private:
  T& checked() {
    if (!ok()) throw std::logic_error("Result::value() on a failed result: " + error());
    return std::get<0>(state_);
  }
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}
  static Result success() { return {}; }
  static Result failure(std::string message) { return Error{std::move(message)}; }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const {
    static const std::string none;
    return error_ ? error_->message : none;
  }
  ErrorKind error_kind() const { return error_ ? error_->kind : ErrorKind::Failed; }
  Error take_error() const { return error_ ? *error_ : Error{}; }
  void release_value() {}

 private:
  std::optional<Error> error_;
};

}  // namespace gr

// The value of a Result, or, when it failed, a return of its error from the enclosing function
// (which returns a Result of any type). Not for coroutines, which cannot `return`.
#define GR_TRY(expression)                                            \
  __extension__({                                                     \
    auto&& gr_try_result_ = (expression);                             \
    if (!gr_try_result_.ok()) return gr_try_result_.take_error();     \
    gr_try_result_.release_value();                                   \
  })
