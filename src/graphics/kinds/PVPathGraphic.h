#pragma once
// The stroked and filled Bézier path: boxes, ovals, lines, arcs, polygons,
// stars, freehand and pen paths, the glyph outlines of text groups and the
// paths of placed PDF pages. Beside the base's colours it holds the path
// (which carries the line cap and join), an optional gradient fill of its
// own, and by name its start and end arrowheads and its dash pattern.
//
// The first path of the path list is the graphic's path; a glyph outline of
// a text group holds none until its group gives it one. At least one of
// fill (colour or gradient) and stroke is always kept: setters that would
// remove the last paint, fill an open path or put arrowheads on a closed
// one change nothing.

#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PathList.h"

#include "platform/values/BezierPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PVPSStream;
class PVSpecialFill;

class PVPathGraphic : public PVGraphic {
  // The arrowhead and dash names, kept apart from the graphic because most
  // paths have none: a path without them pays one pointer.
  struct LineStyleNames {
    std::optional<std::string> startArrow;
    std::optional<std::string> endArrow;
    std::optional<std::string> lineDash;
  };
  using NameSlot = std::optional<std::string> LineStyleNames::*;
  static constexpr NameSlot kStartArrow = &LineStyleNames::startArrow;
  static constexpr NameSlot kEndArrow = &LineStyleNames::endArrow;
  static constexpr NameSlot kLineDash = &LineStyleNames::lineDash;

public:
  static constexpr char kClassName[] = "PVPathGraphic";

  // What a new path graphic is made from.
  struct Attributes {
    platform::BezierPath path;                 // copied
    std::optional<platform::Color> strokeColor;  // none: not stroked
    std::optional<platform::Color> fillColor;    // none: not filled with a colour
    std::shared_ptr<PVSpecialFill> specialFill;  // copied
    bool isClosed = false;
    double lineWidth = 1;
    std::uint64_t lineCapStyle = 0;   // 0 butt, 1 round, 2 square
    std::uint64_t lineJoinStyle = 0;  // 0 miter, 1 round, 2 bevel
    std::optional<std::string> startArrowName;
    std::optional<std::string> endArrowName;
    std::optional<std::string> lineDashName;
    bool softEdges = false;
    std::optional<platform::Shadow> shadow;
    std::int32_t blendMode = 0;
    double alpha = 1;  // not range-checked
    bool isNonColorway = false;
  };

  // A colorway graphic takes the current colour table's colours for the
  // given ones (and converts the special fill to that table).
  static std::shared_ptr<PVPathGraphic> make(const Attributes& attributes);
  // For readers: numbered in the reading context's registry, coloured in
  // its table.
  static std::shared_ptr<PVPathGraphic> make(const Attributes& attributes, const PVContextInfo& context);
  // Makes path graphics that paint alike and differ only in their paths
  // (the glyphs of a text), as make(attributes) would make each: the
  // colours are converted once and every graphic holds the same ones.
  // Numbered in the registry and coloured in the table current when the
  // maker was made.
  class SamePaintMaker {
  public:
    // `attributes.path` is not used; the attributes must outlive the maker.
    explicit SamePaintMaker(const Attributes& attributes);
    // A graphic whose path `build` writes where the graphic keeps it, into
    // an empty path with the line defaults now in force: a glyph is placed
    // once, not placed and then copied. Called once, before the graphic's
    // line style and bounds are set; it answers the path's bounds() when
    // it knows them already (a placed glyph mostly does), none otherwise.
    template <class Build>
    std::shared_ptr<PVPathGraphic> make(Build&& build)
    {
      std::shared_ptr<PVPathGraphic> graphic = start();
      const std::optional<platform::Rect> pathBounds = build(graphic->pathArray_.front());
      finish(*graphic, pathBounds);
      return graphic;
    }

  private:
    // A numbered graphic holding one empty path.
    std::shared_ptr<PVPathGraphic> start();
    // What make(attributes) does around the path: paint, line style, bounds.
    void finish(PVPathGraphic& graphic, const std::optional<platform::Rect>& pathBounds);

    const Attributes& attributes_;
    std::shared_ptr<PVObjectSerialNumRegistry> registry_;
    PVColorwayManager* table_;
    bool colorsConverted_ = false;
    std::optional<PVColorValue> strokeColor_;
    std::optional<PVColorValue> fillColor_;
  };
  // The reader the class loader calls: a path graphic from its dictionary.
  static std::shared_ptr<PVGraphic> loadGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                              PVContextInfo& context);

  std::string_view className() const override { return kClassName; }

  // --- Bounds ------------------------------------------------------------------
  void resetBounds() override;
  // The path's bounds, each side at least 0.001; within the box with clips.
  platform::Rect pathBbox() const override;

  // --- Fill and stroke -----------------------------------------------------------
  // 1 colour, 2 gradient, 0 none.
  std::uint64_t fillType() const override;
  void setFill(const std::optional<platform::Color>& color) override;
  void setFill(const std::shared_ptr<PVSpecialFill>& specialFill) override;
  void setStrokeColor(const std::optional<platform::Color>& color) override;
  std::shared_ptr<PVSpecialFill> specialFill() const override { return specialFill_; }

  void setOwnerIsTextGroup(bool on) override;
  // Values other than 0, 1 and 2 are ignored.
  void setLineJoinStyle(std::uint64_t join) override;
  void setLineCapStyle(std::uint64_t cap) override;
  std::uint64_t lineJoinStyle() const override;
  std::uint64_t lineCapStyle() const override;
  std::optional<std::string> startArrowName() const override { return styleName(kStartArrow); }
  std::optional<std::string> endArrowName() const override { return styleName(kEndArrow); }
  std::optional<std::string> lineDashName() const override { return styleName(kLineDash); }
  void setStartArrowName(const std::optional<std::string>& name) override;
  void setEndArrowName(const std::optional<std::string>& name) override;
  void setLineDashName(const std::optional<std::string>& name) override;

  void reportOtherAttributes(AttributeRecord& record) const override;

  // --- Drawing -------------------------------------------------------------------
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  std::optional<platform::Rect> opaqueInteriorRect() const override;
  // Draws `path` in place of the graphic's path, uncullled; path-editing
  // tools show the path being edited this way.
  void drawMeWithAlternatePath(platform::GraphicsContext& context, const PVDrawOptions& options,
                               const platform::Rect& rect, const platform::BezierPath& path) override;
  // Draws with `fill` in place of the graphic's own fill (the gradient
  // tool's live preview).
  void drawMeWithSpecialFillOverride(platform::GraphicsContext& context, const PVDrawOptions& options,
                                     const std::shared_ptr<PVSpecialFill>& fill, const platform::Rect& rect);
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  // Fills the arrowheads of an open path in the context's fill colour.
  void drawArrowheads(platform::GraphicsContext& context);
  // The named dash on the path; solid without a name.
  void setLineDash();
  // The graphic's dash, set on `path`.
  void applyLineDash(platform::BezierPath& path) const;

  // --- PostScript ------------------------------------------------------------------
  void countElements(ElementCount& count) const override;
  void psDrawMe(PVPSContext& context) const override;

  // --- Copying and transforming ------------------------------------------------------
  std::shared_ptr<PVGraphic> copyMe() override;
  // For readers: a copy numbered and coloured in the reading context.
  std::shared_ptr<PVPathGraphic> copyForReading(const PVContextInfo& context) const;
  void xformMe(const platform::AffineTransform& transform, int type) override;
  // Without working out the stroke's outline: the box is the path's
  // control points' box widened by the most a stroke can reach.
  void xformMeWithCoveringBox(const platform::AffineTransform& transform, int type) override;
  void prefetchGeometry(int depth) const override;
  void prefetchForRelease() const override;
  // Closed paths only: the outline moves outwards by `distance`.
  void offsetMe(double distance) override;

  // --- Geometry --------------------------------------------------------------------
  // The end of the path's last element.
  platform::Point pointOnGraphic() const override;
  void setInterestingPoints(std::vector<std::shared_ptr<PVInterestingPoint>>& points, const platform::Rect& rect,
                            platform::Size size) override;
  const platform::BezierPath* getPath() const override;
  void setPath(const platform::BezierPath& path) override;
  // Every path held; only the first is drawn and edited.
  const PathList& pathArray() const { return pathArray_; }
  // The arrowhead shapes at the path's ends, placed and scaled by the line
  // width; none for a missing or unknown name.
  void getArrowheadPaths(std::optional<platform::BezierPath>& startArrow,
                         std::optional<platform::BezierPath>& endArrow) const;
  // The ends of an open path; (0, 0) twice for a closed one.
  void getFirstPoint(platform::Point& first, platform::Point& last) const;

  // --- Property list -----------------------------------------------------------------
  // Adds the start and end names to the context's arrowhead-name set.
  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override;

protected:
  friend class PVGraphic;
  PVPathGraphic() = default;

private:
  // The steps of the initializer after the base's.
  static std::shared_ptr<PVPathGraphic> makeIn(const Attributes& attributes,
                                                const std::shared_ptr<PVObjectSerialNumRegistry>& registry,
                                                PVColorwayManager* table);
  std::shared_ptr<PVPathGraphic> copyIn(const std::shared_ptr<PVObjectSerialNumRegistry>& registry,
                                        PVColorwayManager* table) const;
  // `table` colours the shadow and special fill of a colorway graphic.
  // The graphic's path is `path`; the attributes' own is not read.
  void initialize(const Attributes& attributes, const platform::BezierPath& path,
                  std::optional<PVColorValue> strokeColor, std::optional<PVColorValue> fillColor,
                  PVColorwayManager* table);
  // The same around the one path the graphic already holds, whose bounds()
  // are `pathBounds` when given.
  void initializeAroundPath(const Attributes& attributes, std::optional<PVColorValue> strokeColor,
                            std::optional<PVColorValue> fillColor, PVColorwayManager* table,
                            const std::optional<platform::Rect>& pathBounds = std::nullopt);
  // resetBounds() with the path's bounds() already known when given.
  void resetBoundsKnowing(const std::optional<platform::Rect>& pathBounds);
  void readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context);
  // The special fill as this graphic holds it: a copy, converted to plain
  // colours or to the current colour table by the graphic's flag.
  std::shared_ptr<PVSpecialFill> specialFillToHold(const PVSpecialFill& fill, PVColorwayManager* table) const;
  void dropFill();

  // The box of what drawing paints inside `maximumBbox`, found by rendering.
  platform::Rect renderedBox(const platform::Rect& maximumBbox);
  // The box of a plain fill of an upright rectangle under clips that are
  // all upright rectangles: their intersection, which rendering would only
  // approximate. Nothing when the fill may leave parts unpainted.
  std::optional<platform::Rect> clippedRectangleBox() const;
  // The box of a stroked path worked out from its outline; nothing where
  // only drawing can tell (soft edges, clips, hairlines).
  std::optional<platform::Rect> strokedBoxFromGeometry();
  // A box sure to hold everything drawn, for measuring by drawing.
  platform::Rect maximumRenderedBox();
  // The same around `pathBox`, a box that holds the path.
  platform::Rect maximumRenderedBoxAround(const platform::Rect& pathBox);
  // The points, clips, fill and line width transformed; the box left as it was.
  void xformGeometry(const platform::AffineTransform& transform, int type);
  bool usesTransparencyLayer() const;
  void drawContent(platform::GraphicsContext& context, const PVDrawOptions& options);
  void drawFill(platform::GraphicsContext& context, platform::BezierPath& path, const platform::Color& color);
  void drawSpecialFill(platform::GraphicsContext& context, const PVDrawOptions& options,
                       const platform::BezierPath& path);
  void drawStroke(platform::GraphicsContext& context, platform::BezierPath& path, const platform::Color& color);
  platform::Color fillDrawingColor() const;
  platform::Color strokeDrawingColor() const;

  void writePSArrowheadDefinitions(PVPSStream& fp, std::int64_t pathNumber, bool& startDefined,
                                   bool& endDefined) const;
  void writePSSpecialFill(PVPSContext& context, std::int64_t pathNumber) const;
  void writePSStroke(PVPSContext& context, std::int64_t pathNumber, bool startDefined, bool endDefined) const;

  PathList pathArray_;
  std::shared_ptr<PVSpecialFill> specialFill_;
  const std::optional<std::string>& styleName(NameSlot slot) const;
  // Drops the names' record once it holds none.
  void putStyleName(NameSlot slot, std::optional<std::string> value);

  std::unique_ptr<LineStyleNames> names_;
};
