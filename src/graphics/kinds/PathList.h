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
#include <memory>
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
  PathList(const PathList& other)
      : first_(other.first_), more_(other.more_ ? std::make_unique<Paths>(*other.more_) : nullptr),
        hasFirst_(other.hasFirst_)
  {
  }
  PathList(PathList&& other) noexcept
      : first_(std::move(other.first_)), more_(std::move(other.more_)), hasFirst_(other.hasFirst_)
  {
    other.hasFirst_ = false;
  }
  PathList& operator=(const PathList& other)
  {
    if (this != &other) {
      first_ = other.first_;
      more_ = other.more_ ? std::make_unique<Paths>(*other.more_) : nullptr;
      hasFirst_ = other.hasFirst_;
    }
    return *this;
  }
  PathList& operator=(PathList&& other) noexcept
  {
    if (this != &other) {
      first_ = std::move(other.first_);
      more_ = std::move(other.more_);
      hasFirst_ = other.hasFirst_;
      other.hasFirst_ = false;
    }
    return *this;
  }

  bool empty() const { return !hasFirst_; }
  std::size_t size() const { return hasFirst_ ? 1 + (more_ ? more_->size() : 0) : 0; }
  // The list must not be empty.
  platform::BezierPath& front() { return first_; }
  const platform::BezierPath& front() const { return first_; }
  platform::BezierPath& operator[](std::size_t i) { return i == 0 ? first_ : (*more_)[i - 1]; }
  const platform::BezierPath& operator[](std::size_t i) const { return i == 0 ? first_ : (*more_)[i - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(platform::BezierPath path)
  {
    if (!hasFirst_) {
      first_ = std::move(path);
      hasFirst_ = true;
      return;
    }
    if (!more_)
      more_ = std::make_unique<Paths>();
    more_->push_back(std::move(path));
  }
  // Appends an empty path with the line defaults now in force.
  platform::BezierPath& emplace_back()
  {
    if (!hasFirst_) {
      first_ = platform::BezierPath();
      hasFirst_ = true;
      return first_;
    }
    if (!more_)
      more_ = std::make_unique<Paths>();
    return more_->emplace_back();
  }
  // Holds just `path`.
  void assignOne(const platform::BezierPath& path)
  {
    first_ = path;
    hasFirst_ = true;
    more_.reset();
  }
  void clear()
  {
    first_ = platform::BezierPath();
    hasFirst_ = false;
    more_.reset();
  }
  // Room for `count` paths in all.
  void reserve(std::size_t count)
  {
    if (count <= 1)
      return;
    if (!more_)
      more_ = std::make_unique<Paths>();
    more_->reserve(count - 1);
  }

private:
  using Paths = std::vector<platform::BezierPath>;

  platform::BezierPath first_;   // the first path, when there is one
  std::unique_ptr<Paths> more_;  // the paths after the first; none or empty for one path
  bool hasFirst_ = false;
};
