#pragma once
// The answer of an operation that succeeds or fails as a whole (reading a
// file, compressing a block, opening a PDF, writing a document): the value,
// or the reason it could not be made. Errors are not thrown across
// subsystem boundaries; they travel back as a Result, and the caller that
// talks to the user words the reason.
//
//   Result<Bytes> read = readFileBytes(path, limit);
//   if (!read)
//     return Failure{"The file could not be read: " + read.error()};
//   use(*read);
//
// Result<void> is the answer of an operation that only succeeds or fails;
// a default-made one is a success.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// Why an operation failed, as an English sentence (or clause) for the user.
struct Failure {
  std::string reason;
};

template <class T>
class [[nodiscard]] Result {
public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() &
  {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const&
  {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() &&
  {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The value, or `fallback` when the operation failed.
  T valueOr(T fallback) const&
  {
    return ok() ? std::get<0>(state_) : std::move(fallback);
  }
  T valueOr(T fallback) &&
  {
    return ok() ? std::get<0>(std::move(state_)) : std::move(fallback);
  }

  // Why the operation failed; empty when it succeeded.
  const std::string& error() const
  {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(state_).reason;
  }
  // The failure, to hand on to the caller's caller unchanged; only when
  // !ok().
  Failure failure() const
  {
    assert(!ok());
    return std::get<1>(state_);
  }

private:
  std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return reason_; }
  Failure failure() const
  {
    assert(!ok());
    return Failure{reason_};
  }

private:
  bool failed_ = false;
  std::string reason_;
};

}  // namespace platform
