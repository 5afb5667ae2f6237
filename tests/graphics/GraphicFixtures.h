/*
 * Provides a minimal concrete graphic, an owner that keeps graphics in a list, and a progress
 * panel that counts its steps, so that the graphic base can be tested without a document. The
 * rectangle graphic derives its bounding box from its rectangle, line width and stroked flag, and
 * both of its factories finish by computing that box. The owner keeps the list and each graphic's
 * back pointer in step as graphics are added, inserted and removed.
 */
#pragma once
// A small concrete graphic for the tests of the graphic base (a stroked and
// filled rectangle, the simplest thing that paints), and an owner that
// holds graphics in a list as a layer's display list does.

#include "graphics/PVGraphic.h"
#include "graphics/PVGraphicOwner.h"
#include "graphics/PVProgress.h"
#include "graphics/PVPathFill.h"

#include "geometry/VectorFunctions.h"

#include "platform/Geometry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class TestRectGraphic : public PVGraphic {
public:
  static constexpr char kClassName[] = "PVTestRectGraphic";

  static std::shared_ptr<TestRectGraphic> make(const platform::Rect& rect, double lineWidth = 0)
  {
    auto graphic = create<TestRectGraphic>();
    graphic->rect_ = rect;
    graphic->maxLineWidth_ = lineWidth;
    graphic->resetBounds();
    return graphic;
  }

  // The base properties and the rectangle are read before resetBounds, which depends on the flags,
  // the line width and rect_. Without a "t001" entry the rectangle keeps its default.
  static std::shared_ptr<PVGraphic> load(const platform::PlistDictionary& dict, PVContextInfo& context)
  {
    auto graphic = create<TestRectGraphic>();
    graphic->loadBaseGraphicFromPropertyListRepresentation(dict, context);
    if (const std::string* rect = dict.string("t001"))
      graphic->rect_ = platform::rectFromString(*rect);
    graphic->resetBounds();
    return graphic;
  }

  std::string_view className() const override { return kClassName; }

  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override
  {
    platform::PlistDictionary dict = PVGraphic::propertyListRepresentation(context);
    dict["t001"] = platform::stringFromRect(rect_);
    return dict;
  }

  // The analytic box: the rectangle grown by half the line width when stroked.
  void resetBounds() override
  {
    // A 10 by 10 rectangle at the origin stroked 2 wide gets the box (-1, -1, 12, 12), because
    // half the line falls outside the edge.
    bbox_ = flags_.stroked() ? outsetRectCopy(rect_, maxLineWidth_ / 2) : rect_;
  }

  void drawMe(platform::GraphicsContext& context, const platform::Rect& rect) override
  {
    drawWithFrame(context, rect, false, [this](platform::GraphicsContext& c) {
      platform::BezierPath path = platform::BezierPath::withRect(rect_);
      path.setLineWidth(maxLineWidth_);
      // Painting needs both a colour and its flag. The fill goes first so that the inner half of
      // the stroke stays visible on top of it.
      if (fillColor_ && flags_.filled()) {
        c.setFillColor(fillColor_->nsColor());
        c.fillPath(path);
      }
      if (strokeColor_ && flags_.stroked()) {
        c.setStrokeColor(strokeColor_->nsColor());
        c.strokePath(path);
      }
    });
  }

  void xformMe(const platform::AffineTransform& transform, int type) override
  {
    // The result stays upright: a rotated rectangle is replaced by the box around it, so turning a
    // 10 by 5 one by 45 degrees leaves a square of about 10.6. The box is updated last, once the
    // rectangle and width have their new values.
    rect_ = boundsOfTransformedRect(transform, rect_);
    if (xformScalesLineWidths(type))
      maxLineWidth_ *= lineWidthScaleFactor(transform);
    updateBboxAfterXform(transform, type);
  }

  // Holds the fill as given, as a path graphic holds its gradient.
  using PVGraphic::setFill;
  // The flag follows the pointer, so passing null both drops the fill and clears the flag.
  void setFill(const std::shared_ptr<PVSpecialFill>& fill) override
  {
    specialFill_ = fill;
    flags_.put(flagStruct::kHasSpecialFill, fill != nullptr);
  }
  std::shared_ptr<PVSpecialFill> specialFill() const override { return specialFill_; }

  const platform::Rect& rect() const { return rect_; }
  void setBboxForTest(const platform::Rect& box) { setBbox(box); }

protected:
  // Lets the base's create reach the protected constructor, so that graphics are made through the
  // factories and held by shared pointers.
  friend class PVGraphic;
  TestRectGraphic() = default;

private:
  platform::Rect rect_;
  std::shared_ptr<PVSpecialFill> specialFill_;
};

class TestOwner : public PVGraphicOwner {
public:
  void addGraphic(std::shared_ptr<PVGraphic> graphic)
  {
    // The owner is set before the move, which leaves the parameter empty.
    graphic->setOwner(this);
    graphics.push_back(std::move(graphic));
  }

  std::int64_t positionOfGraphic(const PVGraphic& graphic) const override
  {
    // Compares addresses, so an equal copy of a held graphic is not found.
    for (std::size_t i = 0; i < graphics.size(); ++i)
      if (graphics[i].get() == &graphic)
        return static_cast<std::int64_t>(i);
    return kNotFound;
  }
  void removeGraphic(PVGraphic& graphic) override
  {
    const std::int64_t position = positionOfGraphic(graphic);
    if (position == kNotFound)
      return;
    // The back pointer is cleared before the erase, which may release the last reference and
    // destroy the graphic.
    graphic.setOwner(nullptr);
    graphics.erase(graphics.begin() + position);
  }
  void insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position) override
  {
    graphic->setOwner(this);
    // Out-of-range positions go to the nearest end: with three graphics, 9 appends and -1 inserts
    // at the front.
    position = std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(graphics.size()));
    graphics.insert(graphics.begin() + position, std::move(graphic));
  }
  // Only counts the calls, so a test can tell whether a change to a graphic reached its owner.
  void setBboxDirty() override { ++bboxDirtyCalls; }
  bool designLayerIsLocked() const override { return layerLocked; }

  std::vector<std::shared_ptr<PVGraphic>> graphics;
  int bboxDirtyCalls = 0;
  bool layerLocked = false;
};

// Counts the steps it is given.
class CountingProgress : public PVProgress {
public:
  void beginProgressPanelWithIncrement(double, const std::string&, const std::string&) override {}
  void beginIndeterminateProgressPanel(const std::string&, const std::string&) override {}
  void resetProgressPanelWithIncrement(double) override {}
  // Only increments are counted; beginning, resetting or ending the panel leaves steps as it was.
  void incrementProgressPanel() override { ++steps; }
  void endProgressPanel() override {}

  int steps = 0;
};
