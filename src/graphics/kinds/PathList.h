#pragma once
// The paths a path graphic holds. Nearly every path graphic holds exactly
// one (a drawn shape, a glyph of a text), so the first path lives inside
// the list itself: a graphic with one path takes no block of memory for it
// beyond its points. A read file that stored more than one keeps the others
// in a block of their own.
//
// Reads like a vector of paths (size, [], front, iteration), but only the
// paths after the first lie side by side.

#include "platform/values/BezierPath.h"

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

class PathList {
public:
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = platform::BezierPath;
    using difference_type = std::ptrdiff_t;
    using reference = const platform::BezierPath&;
    using pointer = const platform::BezierPath*;
    const_iterator() = default;
    const_iterator(const PathList* owner, std::size_t index) : owner_(owner), index_(index) {}
    reference operator*() const { return (*owner_)[index_]; }
    pointer operator->() const { return &(*owner_)[index_]; }
    const_iterator& operator++()
    {
      ++index_;
      return *this;
    }
    const_iterator operator++(int)
    {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

  private:
    const PathList* owner_ = nullptr;
    std::size_t index_ = 0;
  };

  PathList() = default;
  PathList(const PathList& other) : first_(other.first_), more_(copyOfMore(other.more_)) {}
  PathList(PathList&& other) noexcept : first_(std::move(other.first_)), more_(std::exchange(other.more_, nullptr)) {}
  PathList& operator=(const PathList& other)
  {
    if (this != &other) {
      first_ = other.first_;
      replaceMore(copyOfMore(other.more_));
    }
    return *this;
  }
  PathList& operator=(PathList&& other) noexcept
  {
    if (this != &other) {
      first_ = std::move(other.first_);
      replaceMore(std::exchange(other.more_, nullptr));
    }
    return *this;
  }
  ~PathList() { replaceMore(nullptr); }

  bool empty() const { return more_ == nullptr; }
  std::size_t size() const { return empty() ? 0 : 1 + (hasMore() ? more_->size() : 0); }
  // The list must not be empty.
  platform::BezierPath& front() { return first_; }
  const platform::BezierPath& front() const { return first_; }
  platform::BezierPath& operator[](std::size_t i) { return i == 0 ? first_ : (*more_)[i - 1]; }
  const platform::BezierPath& operator[](std::size_t i) const { return i == 0 ? first_ : (*more_)[i - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(platform::BezierPath path)
  {
    if (empty()) {
      first_ = std::move(path);
      more_ = onlyFirst();
      return;
    }
    moreToAppendTo().push_back(std::move(path));
  }
  // Appends an empty path with the line defaults now in force.
  platform::BezierPath& emplace_back()
  {
    if (empty()) {
      first_ = platform::BezierPath();
      more_ = onlyFirst();
      return first_;
    }
    return moreToAppendTo().emplace_back();
  }
  // Holds just `path`.
  void assignOne(const platform::BezierPath& path)
  {
    first_ = path;
    replaceMore(onlyFirst());
  }
  void clear()
  {
    first_ = platform::BezierPath();
    replaceMore(nullptr);
  }
  // Room for `count` paths in all.
  void reserve(std::size_t count)
  {
    if (count > 1 && !empty())
      moreToAppendTo().reserve(count - 1);
  }

private:
  using Paths = std::vector<platform::BezierPath>;

  // Marks a list whose first path is its only one.
  static Paths* onlyFirst() { return &onlyFirst_; }
  inline static Paths onlyFirst_;
  bool hasMore() const { return more_ != nullptr && more_ != onlyFirst(); }
  static Paths* copyOfMore(Paths* more)
  {
    return more != nullptr && more != onlyFirst() ? new Paths(*more) : more;
  }
  // Takes `more` in place of the paths after the first, dropping those.
  void replaceMore(Paths* more)
  {
    if (hasMore())
      delete more_;
    more_ = more;
  }
  // The list must not be empty.
  Paths& moreToAppendTo()
  {
    if (!hasMore())
      more_ = new Paths();
    return *more_;
  }

  platform::BezierPath first_;  // the first path, when there is one
  // None for an empty list; onlyFirst() when the first path is the only
  // one; otherwise the paths after the first, in a block of their own. One
  // pointer, so that a path graphic fills whole cache lines.
  Paths* more_ = nullptr;
};
