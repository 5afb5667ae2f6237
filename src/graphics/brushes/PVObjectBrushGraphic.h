#pragma once
// A stroke of the object brush: a motif (a group of ordinary graphics) shown
// once per instance, each instance scaled, turned and moved to its point and
// then mapped through the stroke's transform. The instance table never
// changes after the stroke is made; transforms of the stroke accumulate in
// `xform`. Like the multi-path stroke it keeps its centre line, pressure
// curve and brush copy, and re-brushes itself when the centre line changes.
//
// Instances whose scale is below 0.001, whose values are not finite, and all
// instances of a motif with a zero-width or zero-height box are not shown,
// picked or counted in the bounds.

#include "graphics/brushes/PVBrushStrokeGraphic.h"
#include "graphics/kinds/PVGraphicOwner.h"
#include "graphics/kinds/PVInstancingGraphic.h"

#include <memory>
#include <optional>
#include <vector>

class PVObjectBrushGraphic : public PVBrushStrokeGraphic<PVInstancingGraphic>, public PVGraphicOwner {
public:
  static constexpr char kClassName[] = "PVObjectBrushGraphic";
  static constexpr double kMinimumScale = 0.001;

  // `table` holds 4 × `count` values: the points (x, y per instance), then
  // the angles in radians, then the scales. None when the table's size does
  // not match the count or there is no motif.
  static std::shared_ptr<PVObjectBrushGraphic> make(std::vector<std::shared_ptr<PVGraphic>> objects,
                                                    std::vector<double> table, std::int64_t count,
                                                    std::optional<platform::BezierPath> hilitePath,
                                                    std::optional<platform::BezierPath> pressureSpline,
                                                    std::shared_ptr<PVBrush> selfBrush, std::int32_t blendMode,
                                                    double alpha, bool isNonColorway);
  // None, with the reason in the context, for a dictionary whose counts do
  // not match what it holds.
  static std::shared_ptr<PVGraphic> loadGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                              PVContextInfo& context);

  std::string_view className() const override { return kClassName; }

  const std::vector<std::shared_ptr<PVGraphic>>& objects() const { return objects_; }
  std::int64_t numPoints() const { return numPoints_; }
  const std::vector<double>& instanceTable() const { return table_; }
  const platform::AffineTransform& xform() const { return xform_; }
  // Motif space to the stroke's space for instance `index`, xform included;
  // none for an instance that is not shown.
  std::optional<platform::AffineTransform> instanceTransform(std::int64_t index) const;

  // PVGraphicOwner: the stroke owns its motif.
  std::int64_t positionOfGraphic(const PVGraphic& graphic) const override;
  void removeGraphic(PVGraphic& graphic) override;
  void insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position) override;
  // Recomputes the bounds at once.
  void setBboxDirty() override;
  PVGraphic* ownerAsGraphic() override { return this; }

  void resetBounds() override;
  // A stroke's colours and lines are those of its motif.
  using PVBrushStrokeGraphic::setFill;
  void setFill(const std::optional<platform::Color>&) override {}
  void setMaxLineWidth(double) override {}
  void setClosed(bool) override {}
  bool isClosed() const override { return false; }
  void offsetMe(double) override {}
  void reportOtherAttributes(AttributeRecord& record) const override;
  std::int64_t primitiveCount() const override;

  // Instances are drawn one by one on screen; into PDF the motif is
  // recorded once and the recording stamped per instance.
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void countElements(ElementCount& count) const override;
  // The motif becomes one form, executed once per instance.
  void psDrawMe(PVPSContext& context) const override;

  void setIsGuideline(bool on) override;
  void setLocked(bool on) override;
  void setDate() override;
  void clearDate() override;
  void setDateToDate(const std::optional<Date>& date) override;
  void matchToColorSpace(const platform::ColorSpacePtr& space, bool ask) override;
  void convertToNonColorway() override;
  void convertToColorwayWithColorwayManager(PVColorwayManager& table) override;
  void releaseResources() override;
  void reacquireResources() override;
  // The stroke, then the motif's graphics.
  void addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool flattenText) override;
  bool isPath() const override;
  bool isSlowDrawing() const override { return true; }
  // The first instance's point through `xform`; the origin without instances.
  platform::Point pointOnGraphic() const override;

  std::shared_ptr<PVGraphic> copyMe() override;
  // Clip paths and centre line are transformed; the transform is appended
  // to `xform`, the instance table stays.
  void xformMe(const platform::AffineTransform& transform, int type) override;
  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override;

protected:
  friend class PVGraphic;
  PVObjectBrushGraphic() = default;

private:
  void initialize(std::vector<std::shared_ptr<PVGraphic>> objects, std::vector<double> table, std::int64_t count,
                  std::optional<platform::BezierPath> hilitePath, std::optional<platform::BezierPath> pressureSpline,
                  platform::AffineTransform xform, std::shared_ptr<PVBrush> selfBrush, std::int32_t blendMode,
                  double alpha, bool isNonColorway);
  bool readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context);
  void loadSelfBrushGraphicsList();
  PVGraphic* motif() const { return objects_.empty() ? nullptr : objects_.front().get(); }
  // Motif space to the stroke's space before `xform`; none when not shown.
  std::optional<platform::AffineTransform> motifTransform(std::int64_t index) const;
  bool motifBoxIsDrawable() const;
  bool usesTransparencyLayer() const;
  void drawInstances(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect,
                     bool objectIDs);
  void stampRecordedMotif(platform::GraphicsContext& context, const PVDrawOptions& options);

  std::vector<std::shared_ptr<PVGraphic>> objects_;
  std::int64_t numPoints_ = 0;
  std::vector<double> table_;
  platform::AffineTransform xform_;
};
