#pragma once
// A stroke of the smooth, multi-hair or shaded brush: closed outlines filled
// in list order, each in the colour its shading rule gives, plus the centre
// line the brush followed (shown as the selection and edited by the path
// tools), the stroke's pressure curve and its own brush copy. The outlines
// never change shape after the stroke is made: transforms move them, and an
// edited centre line makes a new stroke through the brush applicator.

#include "graphics/kinds/PVGraphic.h"
#include "graphics/brushes/PVMultiPathBrushShader.h"

#include <memory>
#include <optional>
#include <vector>

class PVMultiPathBrushGraphic : public PVGraphic {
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
  static void registerWithClassLoader();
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
  void selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void reportOtherAttributes(AttributeRecord& record) const override;
  void countElements(ElementCount& count) const override;
  void psDrawMe(PVPSContext& context) const override;

  // A gradient is ignored; a colour becomes the base colour of the rule.
  using PVGraphic::setFill;
  void setFill(const std::shared_ptr<PVSpecialFill>&) override {}
  void setStrokeColor(const std::optional<platform::Color>&) override {}

  const platform::BezierPath* getPath() const override { return &hilitePath_; }
  // The outlines stay as they are.
  void setPath(const platform::BezierPath& path) override;
  const platform::BezierPath* pressureSpline() const override { return pressureSpline_ ? &*pressureSpline_ : nullptr; }
  void setPressureSpline(const std::optional<platform::BezierPath>& spline) override { pressureSpline_ = spline; }
  std::shared_ptr<PVBrush> selfBrush() const override { return selfBrush_; }
  bool isBrush() const override { return selfBrush_ != nullptr; }
  bool requiresNewGraphicForPathChange() const override { return true; }
  // A new stroke along `path` painted with the brush copy in this stroke's
  // colour, with this stroke's blend mode, alpha and shadow; none when the
  // applicator paints nothing or there is no brush copy.
  std::shared_ptr<PVGraphic> newGraphicForNewPath(const platform::BezierPath& path,
                                                  const std::optional<platform::BezierPath>& pressureSpline,
                                                  PVToolContext& toolContext) override;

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

  std::vector<platform::BezierPath> pathArray_;
  platform::BezierPath hilitePath_;
  std::optional<platform::BezierPath> pressureSpline_;
  PVShadingRule shadingRule_ = PVShadingRule::kConstant;
  std::shared_ptr<PVBrush> selfBrush_;
};
