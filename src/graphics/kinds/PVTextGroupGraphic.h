#pragma once
// A text object: a group whose members are path graphics, one per glyph of
// the text that is not the null glyph (spaces included, with an empty
// outline), in glyph order. The members carry the text's paint; the text
// group keeps the attributed string with its fonts and paragraph settings,
// the transform placing the laid-out text on the page, where the text was
// started, its alignment and the rectangles of its lines (for picking).
//
// Documents store the members without outlines; every read lays the string
// out again with the fonts then installed and gives the members their
// outlines back. A member count that no longer matches the glyphs (another
// font, another layout engine) loses nothing: members beyond the glyphs stay
// without outline (not drawn, picked or bounded) and are written back, so
// their paint returns with the font; glyphs beyond the members take the
// last member's paint.

#include "graphics/kinds/PVGroupGraphic.h"

#include "platform/values/AffineTransform.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PVFileReadTextSystem;

class PVTextGroupGraphic : public PVGroupGraphic {
public:
  static constexpr char kClassName[] = "PVTextGroupGraphic";

  // What text from a PDF page is painted with: the PDF reader's state at the
  // text-showing operation.
  struct PDFTextState {
    std::optional<platform::Color> fillColor;
    double fillAlpha = 1;
    std::optional<platform::Color> strokeColor;
    double strokeAlpha = 1;
    double lineWidth = 1;
    std::int32_t blendMode = 0;
    // 0 fill, 1 stroke, 2 both, 3 invisible; 4 to 7 the same and clip.
    // Other values read as 0.
    std::int64_t textRenderingMode = 0;
  };

  // The text tool's text object, without members: the caller adds one per
  // glyph with addGraphic(). The string's paint attributes (foreground and
  // stroke colour, stroke width, shadow) are dropped: the members hold it.
  static std::shared_ptr<PVTextGroupGraphic> make(const platform::AttributedString& string,
                                                  const platform::AffineTransform& xform,
                                                  platform::Point mouseDownPoint, platform::Point initialTextPoint,
                                                  std::uint64_t textAlignment, std::vector<platform::Rect> lineRects);
  // Text from a PDF page, its members made here. `textPointAdvance` gets
  // how far the pen moved on the page; modes 4 to 7 append every placed
  // glyph outline to `textClippingPath`; modes 3 and 7 make no members.
  // Laying out and outlining a long text takes long: with a deadline, a
  // text not laid out and outlined by then gives nothing.
  static std::shared_ptr<PVTextGroupGraphic> makeFromPDFText(
      const platform::AttributedString& string, const platform::AffineTransform& xform,
      platform::Point& textPointAdvance, platform::BezierPath& textClippingPath, bool createAsNonColorway,
      const PDFTextState& state, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

  static std::shared_ptr<PVGraphic> loadGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                              PVContextInfo& context);
  // The application's file-read text system; one is made and installed in
  // the settings hub when none is.
  static PVFileReadTextSystem& fileReadTextSystem();

  std::string_view className() const override { return kClassName; }

  // --- Accessors ---------------------------------------------------------------
  const platform::AttributedString& string() const { return string_; }
  const platform::AffineTransform& xform() const { return xform_; }
  platform::Point mouseDownPoint() const { return mouseDownPoint_; }
  platform::Point initialTextPoint() const { return initialTextPoint_; }
  std::uint64_t textAlignment() const { return textAlignment_; }
  const std::vector<platform::Rect>& lineRects() const { return lineRects_; }
  // The first member; none without members.
  std::shared_ptr<PVGraphic> getFirstGraphic() const;

  // --- Members -------------------------------------------------------------------
  // The group's operations, marking the member as a glyph outline (or no
  // longer one).
  void addGraphic(std::shared_ptr<PVGraphic> graphic) override;
  void insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position) override;
  void removeGraphic(PVGraphic& graphic) override;
  // A member taken out of a selected text becomes selected itself.
  std::shared_ptr<PVGraphic> removeLastGraphic() override;

  // --- Flags and effects -----------------------------------------------------------
  // The text's own flag only; the members keep theirs.
  void setSelected(bool on) override;
  // The first member's clips.
  bool hasClips() const override;
  const std::vector<platform::BezierPath>* clips() const override;
  // Each member's; the text itself keeps no shadow.
  void setShadow(const std::optional<platform::Shadow>& shadow) override;
  void setBlendMode(std::int32_t mode) override;
  void setAlpha(double alpha) override;
  void reportGroupableAttributes(AttributeRecord& record) const override;

  // --- Bounds: the members that have outlines ------------------------------------
  platform::Rect bbox() const override;
  platform::Rect totalBbox() const override;
  platform::Rect pathBbox() const override;

  // --- Drawing and picking ---------------------------------------------------------
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  void selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  // Whether the point lies on a line of the text, allowing 10 screen pixels
  // around each line.
  bool isPointInTextRectangle(platform::Point point) const override;

  // --- Copying and transforming -----------------------------------------------------
  std::shared_ptr<PVGraphic> copyMe() override;
  // The transform joins `xform`, then moves the members.
  void xformMe(const platform::AffineTransform& transform, int type) override;
  void addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool flattenText) override;
  bool convertibleToOutlines() const override { return true; }

  // --- Editing -----------------------------------------------------------------------
  // Puts the string into the editor's storage with each glyph's characters
  // painted as its member: shadow, fill as foreground colour, stroke colour
  // and a stroke width in percent of the font size (line width × screen
  // resolution / point size; negative when also filled, 100000 for a point
  // size below 0.001; 0 when not stroked).
  void loadTextStorage(platform::TextStorage& storage) const;

  // --- Property list --------------------------------------------------------------------
  // Marks every run of the string with the font the user chose (when it is
  // not yet marked) and records the font names in the context.
  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override;

protected:
  friend class PVGraphic;
  PVTextGroupGraphic() = default;

private:
  void readTextFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context);
  void restoreChosenFonts();
  // Lays the string out and gives member k the outline of the k-th glyph
  // that is not the null glyph, within the read's budget: the lay-out's
  // memory is charged before it is taken and its time is spent from the
  // read's time. A text the budget cannot afford keeps the outlines it got
  // by then (none, or those of its first glyphs), with a report; its string
  // and members are kept as read and saved again unchanged.
  void rebuildOutlines(PVContextInfo& context);
  void addMemberForExtraGlyph(const platform::BezierPath& outline, const PVContextInfo& context);
  // A member made for one of the text's glyphs, joined as addGraphic()
  // joins it but without growing the boxes: the maker recomputes them once,
  // after the last.
  void adoptGlyphMember(std::shared_ptr<PVGraphic> member);
  bool hasOutline(const PVGraphic& member) const;
  // The union of one box of every member that has an outline.
  platform::Rect unionOfOutlinedMembers(platform::Rect (PVGraphic::*box)() const) const;

  // Written back when the document is saved: the chosen font names join it.
  mutable platform::AttributedString string_;
  platform::AffineTransform xform_;
  platform::Point mouseDownPoint_;
  platform::Point initialTextPoint_;
  std::uint64_t textAlignment_ = 0;
  std::vector<platform::Rect> lineRects_;
};
