#pragma once
// An ordered group of graphics drawn, selected, transformed, copied and
// stored as one; groups nest. The members are drawn first to last (the
// last on top) and each keeps its own colours, line width and clips; the
// group's own shadow, blend mode and alpha apply to the group as a whole
// through one transparency layer.
//
// The group is its members' owner. Its boxes are the unions of its
// members' boxes, cached and recomputed on first use after a change
// (`graphicBoundsChanged`, which members call, and `setBboxDirty`; both
// pass up the owners as a change of the group's own boxes).

#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicOwner.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class PVGroupGraphic : public PVGraphic, public PVGraphicOwner {
public:
  static constexpr char kClassName[] = "PVGroupGraphic";

  // An empty group.
  static std::shared_ptr<PVGroupGraphic> make();
  // The reader the class loader calls: a group and its members from its
  // dictionary.
  static std::shared_ptr<PVGraphic> loadGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                              PVContextInfo& context);

  std::string_view className() const override { return kClassName; }
  bool isGroupGraphic() const override { return true; }

  // --- Members -----------------------------------------------------------------
  // A copy of the member list.
  std::vector<std::shared_ptr<PVGraphic>> getGraphics() const { return graphicsList_; }
  const std::vector<std::shared_ptr<PVGraphic>>& graphics() const { return graphicsList_; }
  // Appends the graphic and becomes its owner; the boxes grow to cover it.
  virtual void addGraphic(std::shared_ptr<PVGraphic> graphic);
  void addGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics);
  // Inserts at `position` (clamped to the list) and becomes its owner.
  void insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position) override;
  void removeGraphic(PVGraphic& graphic) override;
  // The last member, taken out; none for an empty group.
  virtual std::shared_ptr<PVGraphic> removeLastGraphic();
  std::int64_t positionOfGraphic(const PVGraphic& graphic) const override;
  // Moves every member, in order, to the end of `group`. Members moved into
  // a selected group are selected, except glyph outlines of text.
  void transferChildernToGroup(PVGroupGraphic& group);
  // Makes the group every member's owner again; none is a text outline.
  void resetOwner();
  // The end of the member list, where freeing the group starts.
  void prefetchForRelease() const override;

  // PVGraphicOwner: the group is a graphic, and its own owner hears of the
  // change too.
  void setBboxDirty() override;
  void graphicBoundsChanged(const PVGraphic& member) override;
  PVGraphic* ownerAsGraphic() override { return this; }

  // --- Bounds ------------------------------------------------------------------
  // Recomputes both boxes from the members (and the group's shadow).
  void resetBbox();
  void resetBounds() override { resetBbox(); }
  platform::Rect bbox() const override;
  platform::Rect totalBbox() const override;
  platform::Rect pathBbox() const override;

  // --- Attributes passed to the members ----------------------------------------------
  void setFill(const std::optional<platform::Color>&) override {}
  void setFill(const std::shared_ptr<PVSpecialFill>&) override {}
  void setStrokeColor(const std::optional<platform::Color>&) override {}
  void setMaxLineWidth(double) override {}
  void setVisible(bool on) override;
  void setLocked(bool on) override;
  void setSelected(bool on) override;
  void setIsGuideline(bool on) override;
  void setDate() override;
  void setDateToDate(const std::optional<Date>& date) override;
  void clearDate() override;
  void addClip(const platform::BezierPath& path) override;
  bool addClips(std::span<const std::shared_ptr<const platform::BezierPath>> paths,
                const std::function<bool()>& keepGoing) override;
  void removeLastClip() override;
  void matchToColorSpace(const platform::ColorSpacePtr& space, bool ask) override;
  void reportOtherAttributes(AttributeRecord& record) const override;
  // The group's own flag and shadow, then every member.
  void convertToNonColorway() override;
  void convertToColorwayWithColorwayManager(PVColorwayManager& table) override;
  void releaseResources() override;
  void reacquireResources() override;
  std::int64_t primitiveCount() const override;

  // --- Drawing and output ----------------------------------------------------------
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  // The members' highlights; a group directly in a layer also outlines its box.
  void selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void countElements(ElementCount& count) const override;
  // The members go into a display array of their own, which one procedure
  // of the enclosing array runs.
  void psDrawMe(PVPSContext& context) const override;

  // --- Copying and transforming ----------------------------------------------------
  std::shared_ptr<PVGraphic> copyMe() override;
  void xformMe(const platform::AffineTransform& transform, int type) override;

  // --- Flattening and geometry -----------------------------------------------------
  // The members (flattened in turn), not the group.
  void addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool flattenText) override;
  std::vector<std::shared_ptr<PVGraphic>> flatChildrenList() override;
  platform::Point pointOnGraphic() const override;
  void setInterestingPoints(std::vector<std::shared_ptr<PVInterestingPoint>>& points, const platform::Rect& rect,
                            platform::Size size) override;
  // Every member's path appended into one; none when that is empty.
  const platform::BezierPath* getPath() const override;

  // --- Property list -----------------------------------------------------------------
  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override;

  ~PVGroupGraphic() override;

protected:
  friend class PVGraphic;
  PVGroupGraphic();

  void readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context);

  std::vector<std::shared_ptr<PVGraphic>> graphicsList_;

private:
  void recomputeBoxes() const;
  void growBoxesFor(const PVGraphic& member);
  // The members or their boxes changed: the cached boxes and union path
  // go, and the group's owner hears that the group's boxes changed.
  void membersChanged();
  bool isTopLevel() const;

  mutable bool bboxDirty_ = false;
  mutable platform::Rect groupBbox_;
  mutable platform::Rect groupTotalBbox_;
  mutable std::optional<platform::BezierPath> unionPath_;
};
