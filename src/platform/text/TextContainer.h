#pragma once
// The area text is laid out in: lines are as wide as the container less the
// line fragment padding at each end, and lines that start below its height
// lie outside it.

#include "platform/values/Geometry.h"

namespace platform {

class LayoutManager;

class TextContainer {
public:
  static constexpr double kDefaultLineFragmentPadding = 5;

  explicit TextContainer(Size size = {1e7, 1e7}) : size_(size) {}

  Size containerSize() const { return size_; }
  void setContainerSize(Size size) { size_ = size; }
  double lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(double padding) { padding_ = padding; }

  // The layout manager that owns the container (set by
  // LayoutManager::addTextContainer), through which a view finds its text.
  LayoutManager* layoutManager() const { return layoutManager_; }
  void setLayoutManager(LayoutManager* layoutManager) { layoutManager_ = layoutManager; }

private:
  Size size_;
  double padding_ = kDefaultLineFragmentPadding;
  LayoutManager* layoutManager_ = nullptr;
};

}  // namespace platform
