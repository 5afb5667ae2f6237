#pragma once
// A stroke of the smooth, multi-hair or shaded brush: closed outlines filled
// in list order, each in the colour its shading rule gives (the fill colour
// is the rule's base colour), plus the centre line the brush followed
// (always there; empty when a file held none), the stroke's pressure curve
// and its own brush copy. The outlines never change shape after the stroke
// is made: transforms move them, and an edited centre line makes a new
// stroke through the brush applicator, in the stroke's colour.

#include "graphics/brushes/PVBrushStrokeGraphic.h"
#include "graphics/brushes/PVMultiPathBrushShader.h"

#include <memory>
#include <optional>
#include <vector>

class PVMultiPathBrushGraphic : public PVBrushStrokeGraphic<PVGraphic> {
public:
  static constexpr char kClassName[] = "PVMultiPathBrushGraphic";

  // The brush copy's colour is cleared; a colorway stroke holds the current
  // colour table's colour for `fillColor`.
  static std::shared_ptr<PVMultiPathBrushGraphic> make(std::vector<platform::BezierPath> paths,
                                                       platform::BezierPath hilitePath,
                                                       std::optional<platform::BezierPath> pressureSpline,
                                                       const std::optional<platform::Color>& fillColor,
                                                       std::int32_t blendMode, double alpha, PVShadingRule rule,
                                                       std::shared_ptr<PVBrush> selfBrush, bool isNonColorway);
  // None, with the reason in the context, for a dictionary whose outline
  // count does not match its outlines.
  static std::shared_ptr<PVGraphic> loadGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                              PVContextInfo& context);

  std::string_view className() const override { return kClassName; }

  const std::vector<platform::BezierPath>& pathArray() const { return pathArray_; }
  PVShadingRule shadingRule() const { return shadingRule_; }
  // The colour outline `index` is filled in now.
  std::optional<platform::Color> colorOfPath(std::int64_t index) const;

  void resetBounds() override;
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  void drawMeWithAlternatePath(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&,
                               const platform::BezierPath&) override
  {
  }
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void reportOtherAttributes(AttributeRecord& record) const override;
  void countElements(ElementCount& count) const override;
  void psDrawMe(PVPSContext& context) const override;

  platform::Point pointOnGraphic() const override;
  std::shared_ptr<PVGraphic> copyMe() override;
  void xformMe(const platform::AffineTransform& transform, int type) override;
  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override;

protected:
  friend class PVGraphic;
  PVMultiPathBrushGraphic() = default;

private:
  void initialize(std::vector<platform::BezierPath> paths, platform::BezierPath hilitePath,
                  std::optional<platform::BezierPath> pressureSpline, std::optional<PVColorValue> fillColor,
                  std::int32_t blendMode, double alpha, PVShadingRule rule, std::shared_ptr<PVBrush> selfBrush,
                  bool isNonColorway);
  bool readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context);
  bool usesTransparencyLayer() const;
  // Re-brushing paints in this stroke's colour.
  std::vector<std::shared_ptr<PVGraphic>> brushAlong(PVBrushApplicator& applicator, const platform::BezierPath& path,
                                                     const std::optional<platform::BezierPath>& pressureSpline,
                                                     PVBrushingContext& brushing) override;

  std::vector<platform::BezierPath> pathArray_;
  PVShadingRule shadingRule_ = PVShadingRule::kConstant;
};
