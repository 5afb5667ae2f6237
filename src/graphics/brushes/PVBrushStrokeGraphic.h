#pragma once
// What both kinds of brush stroke share: the centre line the brush followed
// (shown as the selection and edited by the path tools), the stroke's
// pressure curve and its own brush copy; the overrides that hand them out;
// re-brushing along an edited centre line; and their stored form, the
// centre line, the pressure curve (empty data when there is none) and the
// brush copy, under the stroke keys of BrushKeys.h.
//
// A stroke takes no gradient and no stroke colour. The multi-path stroke
// derives from PVBrushStrokeGraphic<PVGraphic>, the object stroke from
// PVBrushStrokeGraphic<PVInstancingGraphic>.

#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVInstancingGraphic.h"

#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"
#include "platform/plist/PlistValue.h"

#include <memory>
#include <optional>
#include <vector>

class PVBrushApplicator;

template <typename Base>
class PVBrushStrokeGraphic : public Base {
public:
  using PVGraphic::setFill;
  void setFill(const std::shared_ptr<PVSpecialFill>&) override {}
  void setStrokeColor(const std::optional<platform::Color>&) override {}

  // The centre line, drawn as the hilite.
  void selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;

  const platform::BezierPath* getPath() const override { return hilitePath_ ? &*hilitePath_ : nullptr; }
  // The stroke itself keeps its shape.
  void setPath(const platform::BezierPath& path) override;
  const platform::BezierPath* pressureSpline() const override { return pressureSpline_ ? &*pressureSpline_ : nullptr; }
  void setPressureSpline(const std::optional<platform::BezierPath>& spline) override { pressureSpline_ = spline; }
  std::shared_ptr<PVBrush> selfBrush() const override { return selfBrush_; }
  bool isBrush() const override { return selfBrush_ != nullptr; }
  bool requiresNewGraphicForPathChange() const override { return true; }
  // A new stroke along `path` painted with the brush copy (and this stroke's
  // pressure curve when none is given), with this stroke's blend mode, alpha
  // and shadow; none when the applicator paints nothing or there is no
  // brush copy.
  std::shared_ptr<PVGraphic> newGraphicForNewPath(const platform::BezierPath& path,
                                                  const std::optional<platform::BezierPath>& pressureSpline,
                                                  PVBrushingContext& brushing) override;

protected:
  PVBrushStrokeGraphic() = default;

  // The centre line (its line width made 0), the pressure curve and the
  // brush copy (its colour cleared); the stroke's spline becomes editable.
  void setStrokeParts(std::optional<platform::BezierPath> hilitePath,
                      std::optional<platform::BezierPath> pressureSpline, std::shared_ptr<PVBrush> selfBrush);
  // Intersects the context's clip with each clip path of the stroke.
  void clipToStrokeClips(platform::GraphicsContext& context) const;
  // Moves the centre line and the clip paths with `transform` and scales the
  // brush copy's widths as the transform `type` asks.
  void xformStrokeParts(const platform::AffineTransform& transform, int type);

  // The stored parts, read after the base keys. An unreadable centre line or
  // pressure curve reads as none; a brush copy that cannot be read is
  // reported and left out, and without one the spline is not editable.
  void readStrokeParts(const platform::PlistDictionary& dict, PVContextInfo& context);
  void writeStrokeParts(platform::PlistDictionary& dict) const;

  std::optional<platform::BezierPath> hilitePath_;
  std::optional<platform::BezierPath> pressureSpline_;
  std::shared_ptr<PVBrush> selfBrush_;

private:
  // The strokes the applicator paints along `path`; a kind that paints in
  // its own colour sets the brush copy's colour around the call.
  virtual std::vector<std::shared_ptr<PVGraphic>> brushAlong(PVBrushApplicator& applicator,
                                                             const platform::BezierPath& path,
                                                             const std::optional<platform::BezierPath>& pressureSpline,
                                                             PVBrushingContext& brushing);
};

extern template class PVBrushStrokeGraphic<PVGraphic>;
extern template class PVBrushStrokeGraphic<PVInstancingGraphic>;
