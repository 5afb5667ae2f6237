/*
 * Edits the characters of a text object in a text view placed on the canvas, but draws them on a
 * separate overlay, turned and scaled as the object is. displayTransform leads from layout
 * coordinates to the overlay, built from the anchor, the first line's offsets and the object's
 * saved transform; mapEventLocation takes mouse events the opposite way. Edits mark the offsets
 * stale and ask for a redraw, which redrawChanges limits to what differs from shown_, the record
 * of the last drawing. Changes in the tool context arrive as notifications, alter the typing
 * attributes and the selected text, and become steps of undoManager_. Many of these steps wait in
 * a notification queue first, which needs enableNotifications to have run.
 */
#include "tools/PVTextObjectTextView.h"

#include "canvas/interfaces/PVToolUINotifications.h"
#include "canvas/view/OverlayDrawing.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVGraphicView.h"

#include "geometry/VectorFunctions.h"

#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/paint/PVShadow.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/text/AttributedStringAdditions.h"
#include "graphics/text/PVTextObjectTextSystem.h"
#include "model/PVDesign.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/ViewNotifications.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/text/FontManager.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/values/BezierPath.h"

#include <algorithm>
#include <cmath>

using platform::AffineTransform;
using platform::AttributedString;
using platform::Point;
using platform::Rect;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// A carriage return followed by a line feed matches twice here; paragraphs() joins the pair into
// one end.
bool endsParagraph(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2029'; }

// The stored number is cast straight to the platform's enumeration, so the two must keep the same
// numbering for 0 to 4. Anything larger falls back to left.
platform::TextAlignment platformAlignment(std::uint64_t alignment)
{
  return alignment <= 4 ? static_cast<platform::TextAlignment>(alignment) : platform::TextAlignment::Left;
}

}  // namespace

PVTextObjectTextView::PVTextObjectTextView(const Rect& frame, platform::TextContainer& container)
    : TextView(frame, container)
{
  // The view is its own delegate: the textViewDidChange methods below are called on this same
  // object.
  setDelegate(this);
  setAllowsUndo(true);
  undoManager_.setLevelsOfUndo(static_cast<int>(PVSettingsHub::shared().drawingUndoLevels()));
}

// Undo steps hold a copy of lifetime_. Once it reads false, a step that is still run returns
// before it touches the view.
PVTextObjectTextView::~PVTextObjectTextView()
{
  *lifetime_ = false;
  // The observers go while the members their handlers use still exist, and the delegate is unset
  // because it is this very object, already partly destroyed when the base class's destructor
  // runs.
  disableNotifications();
  setDelegate(nullptr);
}

void PVTextObjectTextView::installAsTextViewMaker()
{
  PVTextObjectTextSystem::installTextViewMaker(
      [](platform::TextContainer& container, const Rect& frame, double scale) {
        // A frame of 200 by 100 at a scale of 2 gets bounds of 100 by 50. A scale of zero or less
        // would divide by zero or turn the bounds over, so the bounds then stay as the view made
        // them.
        auto view = std::make_shared<PVTextObjectTextView>(frame, container);
        // Its unit square scaled by `scale`, so its bounds are the container.
        if (scale > 0)
          view->setBoundsSize({frame.width() / scale, frame.height() / scale});
        view->setInsertionPointColor(platform::Color::black());
        return view;
      });
}

PVTextObjectTextView* PVTextObjectTextView::of(const PVTextObjectTextSystem& system)
{
  // Null when the system's text view is of another kind, so callers must check.
  return dynamic_cast<PVTextObjectTextView*>(system.textView());
}

// The canvas is found through the view tree and not stored, so this is null while the view sits in
// no canvas.
PVGraphicView* PVTextObjectTextView::canvas() const { return dynamic_cast<PVGraphicView*>(superview()); }

// --- Paragraphs and their rectangles -------------------------------------------------------

std::vector<PVTextObjectTextView::Paragraph> PVTextObjectTextView::paragraphs() const
{
  // Each entry covers a paragraph's characters without its line end. In "ab\r\ncd\n" the entries
  // are 0 to 2 and 4 to 6: the pair after "ab" is skipped as one end, and the last line end leaves
  // start at the text's length, so nothing follows it. An empty line in the middle gives an entry
  // whose start and end are equal.
  const std::u16string& text = textStorage().attributedString().utf16();
  std::vector<Paragraph> result;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!endsParagraph(text[i]))
      continue;
    result.push_back({start, i});
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  // A final line end opens no paragraph of its own.
  if (start < text.size())
    result.push_back({start, text.size()});
  return result;
}

Rect PVTextObjectTextView::correctRectForLineRange(TextRange characters) const
{
  const platform::LayoutManager& layout = layoutManager();
  // Left edge and width come from the first selection rectangle, top and height from the box
  // around the glyphs. Where the layout gives no selection rectangle, the glyph box serves for
  // both.
  const std::vector<Rect> selected = layout.rectArrayForCharacterRange(characters);
  const Rect bounds = layout.boundingRectForGlyphRange(layout.glyphRangeForCharacterRange(characters));
  if (selected.empty())
    return bounds;
  return Rect(selected.front().origin.x, bounds.origin.y, selected.front().width(), bounds.height());
}

// --- The anchor and the transforms ---------------------------------------------------------------

void PVTextObjectTextView::recalculateOffsets()
{
  // Finds the point of the laid-out text that sits on the anchor: across, the first paragraph's
  // left edge, its right edge or the container's middle, depending on the alignment; down, the
  // baseline of the first line. Other alignments keep the last horizontal offset.
  const platform::LayoutManager& layout = layoutManager();
  const std::vector<Paragraph> all = paragraphs();
  const TextRange first = all.empty() ? TextRange{} : TextRange{all[0].start, all[0].contentsEnd - all[0].start};
  // Without text this is the caret on the empty line.
  const Rect r = layout.boundingRectForGlyphRange(layout.glyphRangeForCharacterRange(first));
  switch (textAlignment_) {
  case 0:
    xOffset_ = r.origin.x;
    break;
  case 1:
    xOffset_ = r.maxX();
    break;
  case 2:
    xOffset_ = textContainer().containerSize().width / 2;
    break;
  default:
    break;
  }
  if (textStorage().attributedString().length() > 0) {
    // The layout is flipped, so the baseline lies above the line's lower edge by the typesetter's
    // offset. A line from 0 to 14 with an offset of 3 gives 11.
    yOffset_ = r.maxY() - layout.typesetterBaselineOffsetForGlyphAtIndex(0);
  } else {
    // With no glyph to ask, the baseline comes from the metrics of the font about to be typed in.
    // A line height of 14 with a descender of −3 gives 11, so the caret doesn't jump when the
    // first character arrives in that font.
    const std::optional<platform::Font> font =
        toolContext_ ? std::optional<platform::Font>(toolContext_->font()) : typingAttributes().font;
    const platform::LineMetrics metrics = layout.defaultLineMetricsForFont(font);
    yOffset_ = metrics.height + metrics.descender();
  }
  // The flag is cleared and the transform rebuilt together, because textObjectTransform_ contains
  // the offsets and would be wrong with any others.
  offsetsStale_ = false;
  buildTextObjectXform();
}

double PVTextObjectTextView::xOffset()
{
  // The offsets are measured when somebody asks, so several edits in a row cost one measurement.
  // Code that reads the members directly gets the values of the last one.
  if (offsetsStale_)
    recalculateOffsets();
  return xOffset_;
}

double PVTextObjectTextView::yOffset()
{
  if (offsetsStale_)
    recalculateOffsets();
  return yOffset_;
}

Point PVTextObjectTextView::initialTextPoint()
{
  // The canvas has y upwards: the layout's top lies above the anchor's baseline by the vertical
  // offset and starts left of the anchor by the horizontal one.
  return {anchorInCanvas_.x - xOffset(), anchorInCanvas_.y + yOffset()};
}

void PVTextObjectTextView::buildTextObjectXform()
{
  // Into the drawing about the anchor (y up), through the object's
  // transform, and back into the text view's flipped coordinates.
  const Point m = anchorInCanvas_;
  const AffineTransform flip = AffineTransform::scaling(1, -1);
  // The first shift and flip put the text point (xOffset_, yOffset_) exactly on the anchor, so the
  // saved transform acts on the text where it lies in the drawing. With an identity saved
  // transform the two flips and the two shifts cancel and the result is the identity too.
  AffineTransform t = AffineTransform::translation(m.x - xOffset_, -m.y - yOffset_);
  t.appendTransform(flip);
  t.appendTransform(savedXform_);
  t.appendTransform(flip);
  t.appendTransform(AffineTransform::translation(xOffset_ - m.x, m.y + yOffset_));
  textObjectTransform_ = t;
}

Point PVTextObjectTextView::canvasToOverlay(Point p) const
{
  // The way leads from canvas to its window, to the screen, to the overlay's window and into the
  // overlay. Until both windows exist the point comes back unchanged.
  PVGraphicView* view = canvas();
  platform::gui::Window* canvasWindow = view ? view->window() : nullptr;
  platform::gui::Window* overlayWindow = drawToView_ ? drawToView_->window() : nullptr;
  if (!canvasWindow || !overlayWindow)
    return p;
  // The overlay lies in a window of its own over the canvas.
  const Point onScreen = canvasWindow->convertBaseToScreen(view->convertPointToView(p, nullptr));
  return drawToView_->convertPointFromView(overlayWindow->convertScreenToBase(onScreen), nullptr);
}

AffineTransform PVTextObjectTextView::displayTransform()
{
  // The offsets are asked for before textObjectTransform_ is copied, since asking may rebuild it.
  // The final shift then carries the text point at the offsets to the anchor's place on the
  // overlay. The anchor is converted anew on each call, so scrolling or moving a window is taken
  // in, and anchorInOverlay_ keeps the result for inputMethodCaretRect.
  const double x = xOffset();
  const double y = yOffset();
  anchorInOverlay_ = canvasToOverlay(anchorInCanvas_);
  AffineTransform d = textObjectTransform_;
  d.appendTransform(AffineTransform::translation(anchorInOverlay_.x - x, anchorInOverlay_.y - y));
  return d;
}

void PVTextObjectTextView::buildEventLocationXform()
{
  platform::gui::Window* overlayWindow = drawToView_ ? drawToView_->window() : nullptr;
  platform::gui::Window* documentWindow = window();
  // Without both windows the transform set last stays in force.
  if (!overlayWindow || !documentWindow)
    return;
  // Built in the forward direction: from a place in the document window where the unturned text
  // view has a character, through the view and the overlay, to the place in the same window where
  // the overlay shows it. Mouse events need the way back, so mapEventLocation applies it
  // backwards.
  AffineTransform r = boundsToWindowTransform();
  r.invert();
  r.appendTransform(displayTransform());
  r.appendTransform(drawToView_->boundsToWindowTransform());
  // The two windows' base coordinates are joined by a shift alone, found by sending the overlay
  // window's origin over the screen into the document window.
  const Point overlayOrigin = documentWindow->convertScreenToBase(overlayWindow->convertBaseToScreen({0, 0}));
  r.appendTransform(AffineTransform::translation(overlayOrigin.x, overlayOrigin.y));
  eventLocationXformer_.setXform(r);
}

// --- Geometry for the text tool ------------------------------------------------------------------

void PVTextObjectTextView::setTextAlignment(std::uint64_t alignment)
{
  // Changes the alignment without an undo step or a redraw; setAlignmentFromNumber is the way in
  // for a change that needs them.
  textAlignment_ = alignment;
  offsetsStale_ = true;
  applyAlignmentToText();
}

std::optional<std::vector<Rect>> PVTextObjectTextView::lineBboxArray()
{
  if (textStorage().attributedString().length() == 0)
    return std::nullopt;
  // Boxes in the drawing's upward coordinates, before the object's own transform. A rectangle's
  // origin is its lower edge there, hence maxY: with the anchor at 50, an offset of 11 and a line
  // from 0 to 14, the box starts at 47 and reaches 61, with the baseline at 50.
  const Point m = anchorInCanvas_;
  const double x = xOffset();
  const double y = yOffset();
  std::vector<Rect> lines;
  for (const Paragraph& p : paragraphs()) {
    const Rect r = correctRectForLineRange({p.start, p.contentsEnd - p.start});
    lines.emplace_back(r.origin.x + m.x - x, m.y + y - r.maxY(), r.width(), r.height());
  }
  return lines;
}

Rect PVTextObjectTextView::betterBoundingBoxForText() const
{
  const platform::LayoutManager& layout = layoutManager();
  const std::vector<Paragraph> all = paragraphs();
  if (textStorage().attributedString().length() > 0) {
    Rect box;
    bool first = true;
    for (const Paragraph& p : all) {
      const Rect r = layout.boundingRectForGlyphRange(
          layout.glyphRangeForCharacterRange({p.start, p.contentsEnd - p.start}));
      // The first box is taken as it is, so the zero rectangle that box starts as plays no part in
      // the result.
      box = first ? r : platform::unionRect(box, r);
      first = false;
    }
    return box;
  }
  // Empty text still needs a place for the caret and for clicks. The extra line's box is moved by
  // hand to fit the alignment: 10 wide in a container of 100, it starts at 0 for left, 90 for
  // right and 45 for centred.
  Rect used = layout.extraLineFragment() ? layout.extraLineFragment()->usedRect : layout.usedRectForTextContainer();
  const double slack = textContainer().containerSize().width - used.width();
  used.origin.x = textAlignment_ == 1 ? slack : textAlignment_ == 2 ? slack / 2 : 0;
  return used;
}

std::optional<Rect> PVTextObjectTextView::editedTextBounds()
{
  PVGraphicView* view = canvas();
  if (!isEditing() || !view || textStorage().attributedString().length() == 0)
    return std::nullopt;
  // The text's box as the overlay shows it, taken back into the drawing
  // corner by corner: a turned text covers the box of its turned corners.
  const Rect box = betterBoundingBoxForText();
  const AffineTransform d = displayTransform();
  // Starting from infinities lets the first corner set all four limits. A square of 100 turned by
  // 45° ends with limits about 141.4 apart in both directions.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Point corner : {Point{box.minX(), box.minY()}, Point{box.maxX(), box.minY()},
                             Point{box.minX(), box.maxY()}, Point{box.maxX(), box.maxY()}}) {
    const Point p = view->convertPointFromView(overlayToWindow(d.transformPoint(corner)), nullptr);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool PVTextObjectTextView::isPointInBoundingRect(Point p) const
{
  PVGraphicView* view = canvas();
  // The margin is given in screen pixels and turned into drawing units, so it feels the same at
  // any zoom. The point must be in the text view's own coordinates, with the event already mapped.
  const double margin = kHitMarginPixels * (view ? view->oneScreenPixel() : 1);
  const Rect box = betterBoundingBoxForText();
  const Rect hit(box.origin.x - margin, box.origin.y - margin, box.width() + 2 * margin, box.height() + 2 * margin);
  return platform::pointInRect(p, hit);
}

// --- Drawing ------------------------------------------------------------------------------------------

namespace {

// Shadows scale with the zoom for the editor's drawing only.
platform::LayoutManager::GlyphDrawingOptions glyphDrawingOptions(PVGraphicView* view)
{
  // At 144 dots per inch and a magnification of 2 the factor is 72 / 144 × 2 = 1. Without a canvas
  // the platform's default scale stays.
  platform::LayoutManager::GlyphDrawingOptions options;
  if (view)
    options.shadowScale = 72.0 / PVSettingsHub::shared().screenDPI() * view->magnification();
  return options;
}

// What typing changes is redrawn in boxes of this many glyphs of a line:
// on turned text, one box around a whole line would take in parts of its
// neighbours, and small boxes hug the line.
constexpr std::size_t kGlyphsPerChangedBox = 4;

// How many characters two texts share from their start, attributes and all.
std::size_t sharedPrefixLength(const AttributedString& a, const AttributedString& b)
{
  // The characters are compared first, which sets the limit; then the attributes are compared run
  // by run instead of character by character.
  const std::u16string& x = a.utf16();
  const std::u16string& y = b.utf16();
  const std::size_t same = static_cast<std::size_t>(std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first - x.begin());
  std::size_t shared = 0;
  while (shared < same) {
    TextRange inA, inB;
    if (!(a.attributesAt(shared, &inA) == b.attributesAt(shared, &inB)))
      break;
    // Jumps to the nearer of the two run ends, as nothing changes before it. If the texts share 3
    // characters and their first runs end at 4 and 6, this gives 4, and the minimum below brings
    // it back to 3.
    shared = std::min(inA.end(), inB.end());
  }
  return std::min(shared, same);
}

// How many characters two texts share at their end, attributes and all.
std::size_t sharedSuffixLength(const AttributedString& a, const AttributedString& b)
{
  // Works as sharedPrefixLength does, but backwards: shared counts from the end, so one count
  // stands for a different index in each text when their lengths differ.
  const std::u16string& x = a.utf16();
  const std::u16string& y = b.utf16();
  const std::size_t same = static_cast<std::size_t>(std::mismatch(x.rbegin(), x.rend(), y.rbegin(), y.rend()).first - x.rbegin());
  std::size_t shared = 0;
  while (shared < same) {
    const std::size_t inX = x.size() - 1 - shared;
    const std::size_t inY = y.size() - 1 - shared;
    TextRange inA, inB;
    if (!(a.attributesAt(inX, &inA) == b.attributesAt(inY, &inB)))
      break;
    // Steps back over the shorter of the two run parts, the current character included. At index 9
    // of a run from 6 and index 7 of a run from 2, these are 4 and 6 characters, and 4 are added.
    shared += std::min(inX - inA.location, inY - inB.location) + 1;
  }
  return std::min(shared, same);
}

// Boxes around the ink of glyphs [from, to), a few glyphs of one line each.
template <class ShownGlyphs>
void addGlyphBoxes(const ShownGlyphs& glyphs, std::size_t from, std::size_t to, std::vector<Rect>& boxes)
{
  Rect box;
  std::size_t inBox = 0;
  double lineTop = 0;
  for (std::size_t g = from; g < to; ++g) {
    // Glyphs without ink, such as spaces, need no redraw; they neither count towards a box nor end
    // one.
    if (platform::isEmptyRect(glyphs[g].ink))
      continue;
    // A full box or a new line closes the current one. Ten inked glyphs on one line give boxes of
    // 4, 4 and 2.
    if (inBox == kGlyphsPerChangedBox || (inBox > 0 && glyphs[g].lineTop != lineTop)) {
      boxes.push_back(box);
      box = Rect();
      inBox = 0;
    }
    box = unionRect(box, glyphs[g].ink);
    lineTop = glyphs[g].lineTop;
    ++inBox;
  }
  if (inBox > 0)
    boxes.push_back(box);
}

// Boxes around what a paragraph drew before (`was`) and draws now (`is`):
// the glyphs they share at their start and at their end, the same glyph
// in the same place for the same characters, draw the same and are left out.
template <class ShownParagraph>
void addChangedGlyphBoxes(const ShownParagraph* was, const ShownParagraph* is, std::vector<Rect>& boxes)
{
  // A paragraph that has just appeared or gone has no counterpart, so its ink is taken whole.
  if (!was || !is) {
    for (const ShownParagraph* p : {was, is}) {
      if (p)
        addGlyphBoxes(p->shownGlyphs, 0, p->shownGlyphs.size(), boxes);
    }
    return;
  }
  const auto& before = was->shownGlyphs;
  const auto& after = is->shownGlyphs;
  const std::size_t wasLength = was->text.length();
  const std::size_t isLength = is->text.length();
  const std::size_t prefix = sharedPrefixLength(was->text, is->text);
  const std::size_t suffix = sharedSuffixLength(was->text, is->text);
  const auto drawnAlike = [](const auto& x, const auto& y) { return x.glyph == y.glyph && x.ink == y.ink; };
  std::size_t first = 0;
  // A glyph counts as unchanged if its shape, ink and characters agree and its characters end
  // within the shared start. The last condition matters for a glyph made of several characters: a
  // ligature that reaches into the changed part is drawn again.
  while (first < before.size() && first < after.size() && drawnAlike(before[first], after[first]) &&
         before[first].characters == after[first].characters && before[first].characters.end() <= prefix)
    ++first;
  std::size_t last = 0;
  // Subtracting first keeps the two ends from claiming the same glyph. When "aa" becomes "aaa" the
  // start takes both old glyphs, nothing is left for the end, and the third new glyph alone is
  // boxed.
  while (last < before.size() - first && last < after.size() - first) {
    const auto& x = before[before.size() - 1 - last];
    const auto& y = after[after.size() - 1 - last];
    // Seen from the end, a glyph must begin inside the shared tail and lie equally far from the
    // end in both texts. That way right-aligned text typed in at the front can keep its tail,
    // whose character indexes have all shifted.
    if (!drawnAlike(x, y) || x.characters.location + suffix < wasLength ||
        y.characters.location + suffix < isLength || wasLength - x.characters.location != isLength - y.characters.location)
      break;
    ++last;
  }
  addGlyphBoxes(before, first, before.size() - last, boxes);
  addGlyphBoxes(after, first, after.size() - last, boxes);
}

// A highlight in pieces no wider than tall, which hug its line when turned.
void addHilitePieces(const Rect& r, std::vector<Rect>& boxes)
{
  const double step = r.height();
  // Written as a negation so that a height of NaN lands here too. With no positive step or an
  // endless width the loop below would not finish, and a very long, thin highlight would make too
  // many pieces. Otherwise 35 wide and 10 tall gives pieces of 10, 10, 10 and 5.
  if (!(step > 0) || !std::isfinite(r.width()) || r.width() / step > 1e4) {
    boxes.push_back(r);
    return;
  }
  for (double x = r.minX(); x < r.maxX(); x += step)
    boxes.push_back(Rect(x, r.minY(), std::min(step, r.maxX() - x), r.height()));
}

// Whether a rectangle of the text view, drawn through `d`, reaches into
// `area`: the turned rectangle and the area overlap on the area's axes and
// on the turned rectangle's own.
bool reaches(const AffineTransform& d, const Rect& inTextView, const Rect& area)
{
  const Point corners[] = {d.transformPoint({inTextView.minX(), inTextView.minY()}),
                           d.transformPoint({inTextView.maxX(), inTextView.minY()}),
                           d.transformPoint({inTextView.maxX(), inTextView.maxY()}),
                           d.transformPoint({inTextView.minX(), inTextView.maxY()})};
  const Point areaCorners[] = {{area.minX(), area.minY()},
                               {area.maxX(), area.minY()},
                               {area.maxX(), area.maxY()},
                               {area.minX(), area.maxY()}};
  // Projects both shapes on an axis and tells whether the ranges leave a gap. Shapes that just
  // touch count as apart.
  const auto apart = [&](Point axis) {
    double lo = INFINITY, hi = -INFINITY, areaLo = INFINITY, areaHi = -INFINITY;
    for (const Point& c : corners) {
      lo = std::min(lo, c.x * axis.x + c.y * axis.y);
      hi = std::max(hi, c.x * axis.x + c.y * axis.y);
    }
    for (const Point& c : areaCorners) {
      areaLo = std::min(areaLo, c.x * axis.x + c.y * axis.y);
      areaHi = std::max(areaHi, c.x * axis.x + c.y * axis.y);
    }
    return hi <= areaLo || areaHi <= lo;
  };
  const Point alongX{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
  const Point alongY{corners[3].x - corners[0].x, corners[3].y - corners[0].y};
  // Two convex shapes overlap exactly when no edge direction of either separates them, so four
  // axes are enough. A rectangle without width or height yields a zero axis, on which everything
  // falls to 0, and is reported as not reaching.
  return !apart({1, 0}) && !apart({0, 1}) && !apart({-alongX.y, alongX.x}) && !apart({-alongY.y, alongY.x});
}

}  // namespace

// Gathers the redraws asked for during one edit into one drawing at its end. Batches may nest: the
// depth counts them, and the outermost does the drawing in its destructor, after the rest of its
// scope has set the text, alignment and offsets. It must not outlive the view it refers to.
class PVTextObjectTextView::RedrawBatch {
public:
  explicit RedrawBatch(PVTextObjectTextView& view) : view_(view) { ++view_.redrawBatchDepth_; }
  ~RedrawBatch()
  {
    if (--view_.redrawBatchDepth_ == 0)
      view_.endRedrawBatch();
  }
  RedrawBatch(const RedrawBatch&) = delete;
  RedrawBatch& operator=(const RedrawBatch&) = delete;

private:
  PVTextObjectTextView& view_;
};

bool PVTextObjectTextView::deferRedraw(PendingRedraw redraw)
{
  // Outside a batch the caller draws at once. Inside one the stronger request wins, which relies
  // on PendingRedraw being ordered from None through Changes to Everything.
  if (redrawBatchDepth_ == 0)
    return false;
  pendingRedraw_ = std::max(pendingRedraw_, redraw);
  // The redraw to come erases the caret.
  pendingCaret_ = false;
  lastCursorDraw_ = false;
  return true;
}

void PVTextObjectTextView::endRedrawBatch()
{
  // The requests are taken out before anything is drawn. The depth is 0 by now, so the calls below
  // draw instead of being put off again.
  const PendingRedraw redraw = std::exchange(pendingRedraw_, PendingRedraw::None);
  const bool caret = std::exchange(pendingCaret_, false);
  if (redraw == PendingRedraw::Everything)
    drawRect({});
  else if (redraw == PendingRedraw::Changes)
    redrawChanges();
  // The caret comes after the text, since redrawing the text would wipe it out, and a selection
  // shows a highlight in its place.
  if (!caret || selectedRange().length > 0)
    return;
  // Where the caret stands now: the text may have moved since it was asked for.
  const std::vector<Rect> rects = layoutManager().rectArrayForCharacterRange(selectedRange());
  if (!rects.empty())
    drawCaret(rects.front());
}

void PVTextObjectTextView::drawRect(const Rect&)
{
  // The rectangle passed in is ignored: this paints the whole text. deferRedraw is asked first, so
  // a batch notes the request even while display is off; whether it may draw is decided when the
  // batch ends.
  if (deferRedraw(PendingRedraw::Everything) || !allowDisplay_ || !drawToView_)
    return;
  const AffineTransform d = displayTransform();
  // This must come before shown_ is reset, because it reuses the ink recorded there.
  ShownText now = textAsShownNow(d);
  clearOverlayView(drawToView_);
  // The redraw erased the caret.
  lastCursorDraw_ = false;
  shownCaret_.reset();
  // The record is dropped before the attempt to draw. If the overlay can't be focused it stays
  // empty, and the next redrawChanges falls back to a full drawing.
  shown_.reset();
  OverlayFocus focus(drawToView_);
  if (!focus.ok())
    return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  context->saveGraphicsState();
  context->setShouldAntialias(true);
  context->concatTransform(d);
  // The highlight goes under the glyphs, so it has to be painted first.
  drawHiliteRects();
  const platform::LayoutManager& layout = layoutManager();
  layout.drawGlyphsForGlyphRange({0, layout.numberOfGlyphs()}, {0, 0}, *context, glyphDrawingOptions(canvas()));
  drawMarkedText();
  context->restoreGraphicsState();
  didDrawOnOverlay(std::move(now));
}

void PVTextObjectTextView::redraw() { drawRect({}); }

void PVTextObjectTextView::redrawChanges()
{
  if (deferRedraw(PendingRedraw::Changes) || !allowDisplay_ || !drawToView_)
    return;
  const AffineTransform d = displayTransform();
  ShownText now = textAsShownNow(d);
  // A partial redraw is possible while the overlay still shows what was last drawn on it and
  // changedArea can name the difference. An empty list is a valid answer and means nothing
  // changed; no list at all leads to the full drawing.
  const std::optional<std::vector<Rect>> changed = overlayKeptDrawing() ? changedArea(now) : std::nullopt;
  if (!changed) {
    drawRect({});
    return;
  }
  redrawArea(*changed, std::move(now));
}

// Records what a drawing under `d` would show: the runs' overall traits, the highlight and, per
// paragraph, the ink of its glyphs. changedArea compares two such records, and redrawArea draws
// from the newer one.
PVTextObjectTextView::ShownText PVTextObjectTextView::textAsShownNow(const AffineTransform& d) const
{
  ShownText now;
  now.d = d;
  now.hasMarkedText = !markedText().empty();
  const AttributedString& text = textStorage().attributedString();
  bool first = true;
  text.enumerateRuns({0, text.length()}, [&](const TextAttributes& attributes, TextRange) {
    now.hasShadows = now.hasShadows || attributes.shadow.has_value();
    // A run without a font counts as −1, so gaining or losing one changes the pair of smallest and
    // largest size.
    const double size = attributes.font ? attributes.font->pointSize() : -1;
    now.fontSizes = first ? std::pair{size, size}
                          : std::pair{std::min(now.fontSizes.first, size), std::max(now.fontSizes.second, size)};
    first = false;
  });
  now.hilite = hiliteRects();
  const std::optional<platform::Color> preferred = PVSettingsHub::shared().defaults().color("Text Hilite Color");
  now.hiliteColor = preferred ? *preferred : selectedTextBackgroundColor();

  // A paragraph that draws as it did keeps the ink found for it then.
  const bool sameScale = shown_ && shown_->fontSizes == now.fontSizes;
  const platform::LayoutManager& layout = layoutManager();
  const std::vector<platform::LineFragment>& lines = layout.lineFragments();
  const std::vector<Paragraph> all = paragraphs();
  // The line index runs on across the paragraphs, so each line fragment is visited once. This
  // needs the fragments to be in the order of the text.
  std::size_t line = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Here the range runs to the next paragraph's start and so takes in the line end, unlike the
    // contents range of paragraphs().
    const TextRange characters{all[i].start, (i + 1 < all.size() ? all[i + 1].start : text.length()) - all[i].start};
    ShownParagraph shown;
    shown.text = text.substring(characters);
    for (; line < lines.size() && lines[line].characterRange.location < characters.end(); ++line)
      shown.lines.push_back(lines[line].usedRect);
    shown.glyphs = layout.glyphRangeForCharacterRange(characters);
    // Measuring ink glyph by glyph is the costly part, so a paragraph that draws the same takes
    // over the old result. sameScale also makes sure shown_ exists before it is read here.
    const ShownParagraph* before = sameScale && i < shown_->paragraphs.size() ? &shown_->paragraphs[i] : nullptr;
    if (before && drawSame(*before, shown)) {
      shown.ink = before->ink;
      shown.shownGlyphs = before->shownGlyphs;
    } else {
      for (std::size_t g = shown.glyphs.location; g < shown.glyphs.end(); ++g) {
        ShownGlyph glyph;
        glyph.ink = layout.inkRectForGlyphRange({g, 1});
        glyph.glyph = layout.glyphAtIndex(g);
        glyph.characters = layout.characterRangeForGlyphRange({g, 1});
        // Counted from the paragraph's start, the indexes still agree after text was added or
        // removed in an earlier paragraph.
        glyph.characters.location -= characters.location;
        glyph.lineTop = layout.lineFragmentRectForGlyphAtIndex(g).origin.y;
        shown.ink = unionRect(shown.ink, glyph.ink);
        shown.shownGlyphs.push_back(glyph);
      }
    }
    now.paragraphs.push_back(std::move(shown));
  }
  return now;
}

std::optional<std::vector<Rect>> PVTextObjectTextView::changedArea(const ShownText& now) const
{
  if (!shown_)
    return std::nullopt;
  const ShownText& before = *shown_;
  // In these cases the difference can't be told from glyph boxes. A new transform moves
  // everything, and marked text is painted by drawRect but not by redrawArea.
  if (before.d != now.d || before.hasMarkedText || now.hasMarkedText || before.hasShadows || now.hasShadows ||
      before.fontSizes != now.fontSizes)
    return std::nullopt;
  std::vector<Rect> inText;
  // Paragraphs are paired by position. One inserted near the top therefore shifts the pairs after
  // it, and these are compared with a different neighbour and boxed as changed.
  const std::size_t count = std::max(before.paragraphs.size(), now.paragraphs.size());
  for (std::size_t i = 0; i < count; ++i) {
    const ShownParagraph* was = i < before.paragraphs.size() ? &before.paragraphs[i] : nullptr;
    const ShownParagraph* is = i < now.paragraphs.size() ? &now.paragraphs[i] : nullptr;
    if (was && is && drawSame(*was, *is))
      continue;
    addChangedGlyphBoxes(was, is, inText);
  }
  // Both the old and the new highlight are redrawn, the old one to vanish and the new one to
  // appear.
  if (before.hilite != now.hilite || before.hiliteColor != now.hiliteColor) {
    for (const Rect& r : before.hilite)
      addHilitePieces(r, inText);
    for (const Rect& r : now.hilite)
      addHilitePieces(r, inText);
  }
  std::vector<Rect> area;
  for (const Rect& r : inText) {
    if (!platform::isEmptyRect(r))
      area.push_back(boundsOfTransformedRect(now.d, r));
  }
  // The caret is not part of the text record, so its area is added for the redraw to erase it.
  if (shownCaret_)
    area.push_back(*shownCaret_);
  return area;
}

bool PVTextObjectTextView::overlayKeptDrawing() const
{
  // True while the same overlay window is being watched, still exists, and has had no drawing by
  // others since the watch was last cleared. If something else has painted there, a partial redraw
  // would leave its traces beside the text.
  const platform::gui::Window* overlayWindow = drawToView_ ? drawToView_->window() : nullptr;
  return overlayWindow && overlayDrawing_ && watchedOverlay_ == overlayWindow && !overlayDrawing_->windowGone &&
         !overlayDrawing_->everything && overlayDrawing_->device.isEmpty();
}

void PVTextObjectTextView::didDrawOnOverlay(ShownText shown)
{
  shown_ = std::move(shown);
  platform::gui::Window* overlayWindow = drawToView_->window();
  // Without a window there is nothing to watch, and overlayKeptDrawing then keeps the next redraw
  // a full one.
  if (!overlayWindow)
    return;
  // A watch belongs to one window, so it is started afresh when the overlay has moved to another
  // or its window has gone.
  if (!overlayDrawing_ || watchedOverlay_ != overlayWindow || overlayDrawing_->windowGone) {
    overlayDrawing_ = overlayWindow->watchDrawnArea();
    watchedOverlay_ = overlayWindow;
  }
  // Only others' drawing counts from here on.
  overlayDrawing_->clear();
}

void PVTextObjectTextView::redrawArea(const std::vector<Rect>& inOverlay, ShownText now)
{
  // The redraw erases the caret.
  lastCursorDraw_ = false;
  shownCaret_.reset();
  // Each box on whole device pixels, and a device pixel wider: what is drawn
  // under a clip of such boxes matches a full redraw pixel for pixel, and a
  // changed glyph lies whole inside its own box.
  std::vector<Rect> inWindow;
  Rect windowBounds;
  if (platform::gui::Window* overlayWindow = drawToView_->window()) {
    // At a backing scale of 2 a device pixel is 0.5 window units, and each box grows by that on
    // all sides before it is aligned.
    const double pixel = 1 / overlayWindow->backingScaleFactor();
    for (const Rect& r : inOverlay) {
      if (platform::isEmptyRect(r))
        continue;
      const Rect wider = platform::insetRect(drawToView_->convertRectToView(r, nullptr), -pixel, -pixel);
      const Rect aligned = overlayWindow->pixelAlignedRect(wider);
      if (platform::isEmptyRect(aligned))
        continue;
      inWindow.push_back(aligned);
      windowBounds = unionRect(windowBounds, aligned);
    }
  }
  if (inWindow.empty()) {
    // Nothing of the change is on the overlay.
    shown_ = std::move(now);
    return;
  }
  // Dropped until the drawing has succeeded, as in drawRect, so a failed focus leads to a full
  // redraw next time.
  shown_.reset();
  OverlayFocus focus(drawToView_);
  if (!focus.ok())
    return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  context->saveGraphicsState();
  // The boxes are aligned in window coordinates, so the clip is set under the identity transform.
  // It stays in force after the view's transform is put back for the drawing.
  const AffineTransform viewToWindow = context->transform();
  context->setTransform(AffineTransform());
  platform::BezierPath clip;
  // Neighbouring boxes overlap. Under the even-odd rule an area covered twice would fall out of
  // the clip and keep its old pixels.
  clip.setWindingRule(platform::WindingRule::NonZero);
  for (const Rect& r : inWindow)
    clip.appendRect(r);
  context->clipToPath(clip);
  context->saveGraphicsState();
  // Painting a clear colour in the usual way would change nothing. With SourceIn the result takes
  // the source's zero alpha, which empties the pixels inside the clip. The inner save and restore
  // keeps this mode from reaching the drawing below.
  context->setCompositeOperation(platform::CompositeOperation::SourceIn);
  context->setFillColor(platform::Color::clear());
  context->fillRect(windowBounds);
  context->restoreGraphicsState();
  context->setTransform(viewToWindow);
  context->setShouldAntialias(true);
  context->concatTransform(now.d);
  // The highlight rectangles are filled whole; the clip keeps the paint out of the parts that are
  // not being redrawn, so a translucent colour isn't laid on twice there.
  context->setFillColor(now.hiliteColor);
  for (const Rect& r : now.hilite)
    context->fillRect(r);
  // The glyphs whose ink reaches a box, the boxes taken on the overlay a
  // hair wider for rounding.
  std::vector<Rect> areas;
  Rect areaBounds;
  for (const Rect& r : inWindow) {
    areas.push_back(platform::insetRect(drawToView_->convertRectFromView(r, nullptr), -1e-6, -1e-6));
    areaBounds = unionRect(areaBounds, areas.back());
  }
  const auto drawsGlyph = [&](const ShownGlyph& glyph) {
    // A quick test against the box around all areas comes first, and the exact test for turned
    // rectangles runs just for the glyphs that pass it.
    if (platform::isEmptyRect(glyph.ink) ||
        !platform::intersectsRect(boundsOfTransformedRect(now.d, glyph.ink), areaBounds))
      return false;
    return std::any_of(areas.begin(), areas.end(), [&](const Rect& area) { return reaches(now.d, glyph.ink, area); });
  };
  const platform::LayoutManager::GlyphDrawingOptions options = glyphDrawingOptions(canvas());
  const platform::LayoutManager& layout = layoutManager();
  for (const ShownParagraph& paragraph : now.paragraphs) {
    if (!platform::intersectsRect(boundsOfTransformedRect(now.d, paragraph.ink), areaBounds))
      continue;
    // Runs of glyphs to draw, each drawn at once.
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    // The loop goes one step past the last glyph so that a run reaching the end is drawn too. For
    // a paragraph whose glyphs start at 20, with 2, 3, 4 and 7 to draw, the calls cover 22 to 24
    // and then 27.
    for (std::size_t g = 0; g <= paragraph.shownGlyphs.size(); ++g) {
      if (g < paragraph.shownGlyphs.size() && drawsGlyph(paragraph.shownGlyphs[g])) {
        if (runLength++ == 0)
          runStart = g;
      } else if (runLength > 0) {
        layout.drawGlyphsForGlyphRange({paragraph.glyphs.location + runStart, runLength}, {0, 0}, *context, options);
        runLength = 0;
      }
    }
  }
  context->restoreGraphicsState();
  didDrawOnOverlay(std::move(now));
}

std::vector<Rect> PVTextObjectTextView::hiliteRects() const
{
  std::vector<Rect> rects;
  // The selection is cut to each paragraph's contents, so line ends get no highlight. In "ab\ncd"
  // with characters 1 to 3 selected, the rectangles cover "b" and "c"; a selection of just the
  // line end gives none.
  const TextRange selection = selectedRange();
  if (selection.length == 0)
    return rects;
  for (const Paragraph& p : paragraphs()) {
    const std::size_t from = std::max(p.start, selection.location);
    const std::size_t to = std::min(p.contentsEnd, selection.end());
    if (from < to)
      rects.push_back(correctRectForLineRange({from, to - from}));
  }
  return rects;
}

void PVTextObjectTextView::drawHiliteRects()
{
  const std::vector<Rect> rects = hiliteRects();
  if (rects.empty())
    return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const std::optional<platform::Color> preferred = PVSettingsHub::shared().defaults().color("Text Hilite Color");
  context->setFillColor(preferred ? *preferred : selectedTextBackgroundColor());
  for (const Rect& r : rects)
    context->fillRect(r);
}

void PVTextObjectTextView::drawInsertionPointInRect(const Rect& rect, const platform::Color&, bool turnedOn)
{
  if (!drawToView_ || !allowDisplay_ || !canvas())
    return;
  // A request for the state already shown toggles it.
  const bool draw = turnedOn == lastCursorDraw_ ? !lastCursorDraw_ : turnedOn;
  // Hiding the caret is a redraw of changes: shownCaret_ is part of the changed area, so what lies
  // under the caret is painted again without it.
  if (!draw) {
    redrawChanges();
    return;
  }
  // In a batch the caret is merely noted, since its place may still shift before the text is
  // drawn. lastCursorDraw_ is set already, so a further request in the batch sees the caret as
  // shown.
  if (redrawBatchDepth_ > 0) {
    pendingCaret_ = true;
    lastCursorDraw_ = true;
    return;
  }
  drawCaret(rect);
}

void PVTextObjectTextView::drawCaret(const Rect& rect)
{
  PVGraphicView* view = canvas();
  if (!drawToView_ || !allowDisplay_ || !view)
    return;
  // As tall as the line's glyphs.
  double height = rect.height();
  // Looks for the paragraph that holds the caret. Both ends count as inside, so a caret after the
  // last character still belongs to that line. An empty line has no glyph height, and the height
  // of the rectangle passed in stays.
  const std::size_t start = selectedRange().location;
  for (const Paragraph& p : paragraphs()) {
    if (start < p.start || start > p.contentsEnd)
      continue;
    const platform::LayoutManager& layout = layoutManager();
    const Rect line =
        layout.boundingRectForGlyphRange(layout.glyphRangeForCharacterRange({p.start, p.contentsEnd - p.start}));
    if (line.height() > 0)
      height = line.height();
    break;
  }
  const AffineTransform d = displayTransform();
  AffineTransform back = d;
  // The snapping happens in window coordinates, but the path is drawn under `d`, so each snapped
  // end has to be taken back through the inverse. A window position of 10.2 becomes 11.5.
  back.invert();
  // Each end on the middle of a window pixel, so the caret stays sharp.
  const auto onPixel = [&](Point p) {
    const Point inWindow = drawToView_->convertPointToView(d.transformPoint(p), nullptr);
    const Point snapped{std::ceil(inWindow.x) + 0.5, std::ceil(inWindow.y) + 0.5};
    return back.transformPoint(drawToView_->convertPointFromView(snapped, nullptr));
  };
  const Point top = onPixel({rect.origin.x, rect.maxY()});
  const Point bottom = onPixel({rect.origin.x, rect.maxY() - height});
  platform::BezierPath caret;
  caret.moveTo(top);
  caret.lineTo(bottom);
  // cursorScaleFactor_ undoes the object's own scale: in a text enlarged three times it is 1/3,
  // and the caret still comes out one screen pixel wide.
  caret.setLineWidth(view->oneScreenPixel() * cursorScaleFactor_);
  // Asked before the caret is drawn, because that drawing is itself recorded by the watch and
  // would make the answer false.
  const bool keptDrawing = overlayKeptDrawing();
  {
    OverlayFocus focus(drawToView_);
    if (!focus.ok())
      return;
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->saveGraphicsState();
    context->concatTransform(d);
    context->setStrokeColor(insertionPointColor());
    context->strokePath(caret);
    context->restoreGraphicsState();
  }
  lastCursorDraw_ = true;
  // Where the caret's pixels lie: along its line, as far out as its width
  // reaches however D turns it, and a screen pixel more.
  const platform::TransformStruct& m = d.transformStruct();
  // The root of the squared matrix entries is at least as large as the transform's greatest
  // stretch, so this reach covers the line's width in any direction. Too small an area would leave
  // bits of the caret behind when it is erased.
  const double reach = caret.lineWidth() * std::sqrt(m.m11 * m.m11 + m.m12 * m.m12 + m.m21 * m.m21 + m.m22 * m.m22) +
                       view->oneScreenPixel();
  const Point a = d.transformPoint(top);
  const Point b = d.transformPoint(bottom);
  shownCaret_ = Rect(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::abs(a.x - b.x) + 2 * reach,
                     std::abs(a.y - b.y) + 2 * reach);
  // The caret is the editor's own drawing; what others drew before still counts.
  if (keptDrawing)
    overlayDrawing_->clear();
}

void PVTextObjectTextView::drawInsertionPoint()
{
  // A selection shows its highlight and no caret. For an empty one the first rectangle at that
  // position tells where the caret belongs.
  if (selectedRange().length > 0)
    return;
  const std::vector<Rect> rects = layoutManager().rectArrayForCharacterRange(selectedRange());
  if (!rects.empty())
    drawInsertionPointInRect(rects.front(), insertionPointColor(), true);
}

// --- Editing ------------------------------------------------------------------------------------------

void PVTextObjectTextView::setSelectedRange(TextRange range, platform::gui::SelectionAffinity affinity,
                                            bool stillSelecting)
{
  RedrawBatch batch(*this);
  selectRange(range, affinity, stillSelecting);
  updateInsertionPointStateAndRestartTimer(false);
  // The order matters even though both calls are put off: deferRedraw cancels a caret asked for
  // earlier, so the caret must be requested after the redraw.
  redrawChanges();
  drawInsertionPoint();
}

void PVTextObjectTextView::setTypingAttributes(const TextAttributes& attributes)
{
  // Without a tool context there is nothing to keep in step. With one, the attributes are copied
  // into it as well, so the option panel shows those of the text being edited.
  if (!toolContext_) {
    TextView::setTypingAttributes(attributes);
    return;
  }
  PVToolContext& context = *toolContext_;
  const double size = attributes.font ? attributes.font->pointSize() : 0;
  // Turns the text's relative stroke width back into a line width, the reverse of
  // calculateStrokeWidth. At size 24 and 72 dots per inch, −6 gives −2: the negative sign stands
  // for fill and stroke together, a positive one for stroke alone, zero for no stroke.
  const double w = attributes.strokeWidth ? size * *attributes.strokeWidth / PVSettingsHub::shared().screenDPI() : 0;
  const bool wasStroked = context.isStroked();
  // Posting is off while the context is filled in. Otherwise toolContextChanged and the font
  // handlers would take these values for the user's choices and write them back into the
  // selection.
  context.setPostsChangeNotifications(false);
  context.setHasShadow(attributes.shadow.has_value());
  if (attributes.shadow) {
    if (attributes.shadow->color)
      context.setShadowColor(*attributes.shadow->color);
    context.setShadowOffset(attributes.shadow->offset);
    context.setShadowBlurRadius(attributes.shadow->blurRadius);
  }
  if (attributes.foregroundColor)
    context.setFillColor(*attributes.foregroundColor);
  if (attributes.strokeColor)
    context.setStrokeColor(*attributes.strokeColor);
  if (w < 0) {
    context.setIsFilled(true);
    context.setMaxLineWidth(-w);
  } else if (w > 0) {
    context.setIsFilled(false);
    context.setMaxLineWidth(w);
  } else {
    context.setIsFilled(true);
  }
  context.setIsStroked(w != 0);
  context.setLeading(attributes.paragraphStyle ? attributes.paragraphStyle->lineSpacing : 0);
  context.setTextAlignment(textAlignment_);
  if (attributes.font) {
    context.setFont(*attributes.font);
    // A differing name means the font in use stands in for another, whose name the context has to
    // remember.
    if (attributes.unsubstitutedFontName && *attributes.unsubstitutedFontName != attributes.font->fontName()) {
      context.setIsSubstitutedFont(true);
      context.setUnsubstitutedFontName(*attributes.unsubstitutedFontName);
    }
  }
  context.setPostsChangeNotifications(true);
  // Posted when the stroke has been switched on or off, and not for a mere change of its width or
  // colour.
  if (context.isStroked() != wasStroked)
    platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout, this);
  TextView::setTypingAttributes(attributes);
}

void PVTextObjectTextView::setInitialTypingAttributes()
{
  // Works in the opposite direction to setTypingAttributes: the tool context's paint, font and
  // alignment become the attributes of the text about to be typed. A fill or stroke that is off
  // leaves its colour unset.
  TextAttributes attributes;
  if (toolContext_) {
    PVToolContext& context = *toolContext_;
    if (context.hasShadow()) {
      const platform::Shadow shadow = context.shadow().scaledShadow(1);
      attributes.shadow = platform::TextShadow{shadow.offset, shadow.blurRadius, shadow.color};
    }
    if (context.isFilled())
      attributes.foregroundColor = context.fillColor();
    if (context.isStroked()) {
      attributes.strokeWidth = calculateStrokeWidth();
      attributes.strokeColor = context.strokeColor();
    }
    attributes.font = context.font();
    attributes.unsubstitutedFontName = context.font().fontName();
    textAlignment_ = context.textAlignment();
  }
  // Straight to the text: the tool context is where they came from.
  TextView::setTypingAttributes(attributes);
  applyAlignmentToText();
}

double PVTextObjectTextView::calculateStrokeWidth() const
{
  if (!toolContext_ || !toolContext_->isStroked())
    return 0;
  // The width is relative to the font size, and its sign says whether the glyphs are filled as
  // well. A line of 2 at size 24 and 72 dots per inch gives 6 when stroked alone and −6 when also
  // filled.
  const double sign = toolContext_->isFilled() ? -1 : 1;
  const double size = toolContext_->font().pointSize();
  // A size near zero would make the division blow up, so a fixed large width with the same sign is
  // returned.
  if (size < 0.001)
    return sign * 100000;
  return PVSettingsHub::shared().screenDPI() * sign * toolContext_->maxLineWidth() / size;
}

void PVTextObjectTextView::applyAlignmentToText()
{
  platform::ParagraphStyle style;
  style.alignment = platformAlignment(textAlignment_);
  const AttributedString& text = textStorage().attributedString();
  // Adding a paragraph style replaces the old one, line spacing included, so the spacing is read
  // from the text first. The last run that has a style decides it for the whole text.
  text.enumerateRuns({0, text.length()}, [&](const TextAttributes& attributes, TextRange) {
    if (attributes.paragraphStyle)
      style.lineSpacing = attributes.paragraphStyle->lineSpacing;
  });
  TextAttributes paragraph;
  paragraph.paragraphStyle = style;
  if (text.length() > 0)
    textStorage().addAttributes(paragraph, {0, text.length()});
  // An empty text lays its caret out by the typing attributes.
  TextAttributes typing = typingAttributes();
  typing.paragraphStyle = platform::ParagraphStyle{style.alignment,
                                                   typing.paragraphStyle ? typing.paragraphStyle->lineSpacing : 0};
  // Calls the base class and not the override, so that the tool context isn't written to from
  // here.
  TextView::setTypingAttributes(typing);
  offsetsStale_ = true;
}

void PVTextObjectTextView::insertText(std::string_view utf8)
{
  RedrawBatch batch(*this);
  // The paint in use is saved before the insertion, and attributesLocked_ tells
  // textViewDidChangeTypingAttributes to put it on the typed character if the base class reports a
  // change.
  savedAttributes_ = typingAttributes();
  attributesLocked_ = true;
  TextView::insertText(utf8);
  offsetsStale_ = true;
  // This just notes the request, as the batch is open. The drawing follows at the end of the
  // method, when the alignment has reached the new characters.
  redrawChanges();
  attributesLocked_ = false;
  applyAlignmentToText();
  drawInsertionPoint();
}

void PVTextObjectTextView::keyDown(platform::gui::Event& e)
{
  // Keys that arrive outside an edit are dropped, so they can't alter the text.
  if (!isEditing())
    return;
  RedrawBatch batch(*this);
  TextView::keyDown(e);
  offsetsStale_ = true;
  redrawChanges();
  drawInsertionPoint();
}

void PVTextObjectTextView::textViewDidChangeTypingAttributes(platform::gui::TextView&)
{
  const TextRange selection = selectedRange();
  // This acts during insertText alone, with a plain caret and at least one character before it. At
  // location 0 the index below would wrap around.
  if (!attributesLocked_ || selection.length > 0 || selection.location == 0)
    return;
  // A typed character keeps the paint it was typed in.
  TextAttributes paint;
  paint.foregroundColor = savedAttributes_.foregroundColor;
  paint.strokeColor = savedAttributes_.strokeColor;
  paint.strokeWidth = savedAttributes_.strokeWidth;
  paint.shadow = savedAttributes_.shadow;
  // Paint alone goes back on the character before the caret; its font and paragraph style are left
  // as they are.
  textStorage().addAttributes(paint, {selection.location - 1, 1});
}

void PVTextObjectTextView::textViewDidChangeSelection(platform::gui::TextView&)
{
  const TextRange selection = selectedRange();
  // The selected text is kept with its attributes as it was before any change.
  // registerAttributesChangeUndoInRange later uses this copy as the state to go back to, so it has
  // to be taken when the selection is made.
  if (selection.length > 0)
    undoString_ = textStorage().attributedString().substring(selection);
  else
    undoString_.reset();
  offsetsStale_ = true;
}

// --- Course of an edit ------------------------------------------------------------------------------

void PVTextObjectTextView::beginEditingNewTextGroup(platform::gui::Event& mouseDown)
{
  undoString_.reset();
  cursorScaleFactor_ = 1;
  savedXform_ = AffineTransform();
  offsetsStale_ = true;
  // The alignment comes from the tool context here, and must be known before the offsets are
  // measured for the first click.
  setInitialTypingAttributes();
  // The press becomes the anchor, the point of the drawing that the first line's baseline sits on.
  if (PVGraphicView* view = canvas())
    anchorInCanvas_ = view->convertPointFromView(mouseDown.locationInWindow(), nullptr);
  anchorInOverlay_ = canvasToOverlay(anchorInCanvas_);
  textObjectTransform_ = AffineTransform();
  // The member function is named through `this` because the parameter hides it. The event's
  // location is mapped there, so it must be passed on unmapped.
  this->mouseDown(mouseDown);
}

void PVTextObjectTextView::beginEditingExistingTextGroup(const PVTextGroupGraphic& group,
                                                         platform::gui::Event& mouseDown)
{
  undoString_.reset();
  offsetsStale_ = true;
  if (toolContext_)
    toolContext_->setTextAlignment(group.textAlignment());
  textAlignment_ = group.textAlignment();
  anchorInCanvas_ = group.mouseDownPoint();
  anchorInOverlay_ = canvasToOverlay(anchorInCanvas_);
  savedXform_ = group.xform();
  const platform::TransformStruct& m = savedXform_.transformStruct();
  // The length of the transform's horizontal part serves as the object's scale. A text enlarged
  // three times gives a caret factor of 1/3; a collapsed one, with a scale of 0, keeps 1 instead
  // of dividing by zero.
  const double scale = std::hypot(m.m11, m.m21);
  cursorScaleFactor_ = scale > 0 ? 1 / scale : 1;

  // Loading the text and setting the selection would each draw. Display stays off until the
  // attributes are settled as well, and one full redraw follows.
  allowDisplay_ = false;
  group.loadTextStorage(textStorage());
  const AttributedString& text = textStorage().attributedString();
  setSelectedRange({text.length(), 0});
  // Typing goes on in the attributes of the last character, and the override also shows them in
  // the tool context.
  if (text.length() > 0)
    setTypingAttributes(text.attributesAt(text.length() - 1));
  allowDisplay_ = true;
  redraw();
  (void)mouseDown;
}

void PVTextObjectTextView::mouseDown(platform::gui::Event& e)
{
  // A Control-click opens the editor's menu under the pointer, wherever
  // the text lies.
  if (isEditing() && showContextMenu(e)) {
    if (owningTool_)
      owningTool_->unlockTool();
    return;
  }
  mapEventLocation(e);
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  // A press outside the text ends the edit. The selection shrinks to a caret first, so no
  // highlight is left when the tool takes the text over.
  if (!isPointInBoundingRect(p)) {
    setSelectedRange({selectedRange().location, 0});
    if (owningTool_) {
      owningTool_->endTextWithInSaveFlag(false);
      owningTool_->unlockTool();
    }
    return;
  }
  TextView::mouseDown(e);
  if (owningTool_)
    owningTool_->unlockTool();
}

void PVTextObjectTextView::mouseDragged(platform::gui::Event& e)
{
  // The base class works in the coordinates of the unturned view, so the event is mapped before it
  // gets there, as it is for the press and the release.
  mapEventLocation(e);
  TextView::mouseDragged(e);
}

void PVTextObjectTextView::mouseUp(platform::gui::Event& e)
{
  mapEventLocation(e);
  TextView::mouseUp(e);
}

void PVTextObjectTextView::mapEventLocation(platform::gui::Event& e)
{
  // Rebuilt for each event, since the text, the zoom or a window may have moved since the last
  // one. An event must pass through here once: a second pass would shift its location again.
  buildEventLocationXform();
  e.setLocation(eventLocationXformer_.backwardXform(e.locationInWindow()));
}

void PVTextObjectTextView::clearSelection()
{
  // The selection isn't left empty at its old place; the caret goes to the end of the text.
  setSelectedRange({textStorage().attributedString().length(), 0});
}

void PVTextObjectTextView::deleteSelectedText(platform::gui::ActionSender*)
{
  if (selectedRange().length > 0)
    replaceRange(selectedRange(), platform::AttributedString(), platform::localized("Delete"));
}

void PVTextObjectTextView::earlyEndObjectCreation(bool save)
{
  // Used when something outside the editor calls for the end, such as a save, an export or a layer
  // about to be locked. `save` is passed on to the owning tool.
  setSelectedRange({selectedRange().location, 0});
  if (owningTool_)
    owningTool_->endTextWithInSaveFlag(save);
}

void PVTextObjectTextView::colorwayChanged(const platform::Notification& notification)
{
  PVGraphicView* view = canvas();
  // Both the canvas and the number of the previous colorway are needed to translate the colours;
  // without either, the text keeps the ones it has.
  const std::int64_t* previous = notification.userInfoValue<std::int64_t>(PVPreviousColorwayKey);
  if (!view || !previous)
    return;
  convertColorAttributesFromColorway(textStorage(), view->colorwayManager().get(), *previous,
                                     view->currentColorway());
  redraw();
}

// --- Attribute changes and their undo ------------------------------------------------------------

void PVTextObjectTextView::enableNotifications()
{
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The queue carries the end of attribute changes back to this view through the first observer
  // below. Without it postCoalescedAttributeChangeNotificationWithName does nothing.
  notificationQueue_ = std::make_unique<platform::NotificationQueue>(center);
  // Handlers of an earlier edit go first, or each change would be applied twice.
  observations_.clear();
  const auto observe = [&](const char* name, const void* object, auto handler) {
    observations_.push_back(center.addObserver(name, object, handler));
  };
  observe(kPVTextAttributesDidFinishChanging, this,
          [this](const platform::Notification& n) { textAttributesDidFinishChanging(n); });
  observe(platform::UndoManagerDidUndoChange, &undoManager_, [this](const auto&) { redraw(); });
  observe(platform::UndoManagerDidRedoChange, &undoManager_, [this](const auto&) { redraw(); });
  if (PVGraphicView* view = canvas()) {
    observe(PVGraphicViewBoundsChanged, view, [this](const auto&) { redraw(); });
    // The cast picks the address of the view part, which can differ from that of the whole canvas
    // object and is what the sender is matched by.
    observe(platform::gui::kViewFrameDidChangeNotification, static_cast<const platform::gui::View*>(view),
            [this](const auto&) { redraw(); });
    observe(PVColorwayNumberChanged, view, [this](const platform::Notification& n) { colorwayChanged(n); });
    if (PVGraphicsDocument* document = view->document())
      observe(PVDocumentWillSaveExportOrPrint, document, [this](const platform::Notification& n) {
        const bool* writesFile = n.userInfoValue<bool>(PVWillWriteDocumentFileKey);
        earlyEndObjectCreation(writesFile && *writesFile);
      });
    if (PVDesign* design = view->currentDesign())
      observe(PVCreationLayerWillBecomeUnwriteable, design, [this](const auto&) { earlyEndObjectCreation(false); });
  }
  // What follows listens to the tool context; the observers above work without one.
  if (!toolContext_)
    return;
  observe(PVToolContextChanged, toolContext_,
          [this](const platform::Notification& n) { toolContextChanged(toolContextChangeType(n)); });
  observe(PVFontChanged, toolContext_, [this](const platform::Notification& notification) {
    // Before a change of one attribute the characters wait for that change,
    // which keeps their other attributes: a size change leaves a bold word
    // bold.
    const bool* beforeOneAttribute = notification.userInfoValue<bool>(PVFontChangedBeforeOneAttribute);
    beforeOneAttribute && *beforeOneAttribute ? takeToolContextFont() : fontChanged();
  });
  observe(PVFontSizeChanged, toolContext_, [this](const auto&) { fontSizeChanged(); });
  observe(PVLeadingChanged, toolContext_, [this](const auto&) { leadingChanged(); });
  observe(PVFontFamilyChanged, toolContext_, [this](const auto&) { fontFamilyChanged(); });
  observe(PVFontFaceChanged, toolContext_, [this](const auto&) { fontFaceChanged(); });
  observe(PVFontTraitChanged, toolContext_, [this](const platform::Notification& n) { fontTraitChanged(n); });
  observe(PVTextAlignmentChanged, toolContext_, [this](const auto&) {
    // An alignment equal to the last one applied is skipped, so it adds no undo step.
    if (toolContext_->textAlignment() != previousTextAlignment_)
      setAlignmentFromNumber(toolContext_->textAlignment());
  });
}

void PVTextObjectTextView::disableNotifications()
{
  observations_.clear();
  // A burst still waiting would otherwise name a step of the next edit.
  notificationQueue_.reset();
}

void PVTextObjectTextView::toolContextChanged(std::int64_t type)
{
  if (!toolContext_)
    return;
  const PVToolContext& context = *toolContext_;
  TextAttributes added;
  bool removeShadow = false;
  const char* name = nullptr;
  // Each case collects the attributes that follow from one kind of change and the name of its undo
  // step; changeAttributes then applies them.
  switch (type) {
  case PVToolContextChangeFilled:
    if (context.isFilled())
      added.foregroundColor = context.fillColor();
    // Switching the fill alters the stroke width too, because its sign carries the fill: a text at
    // −6 goes to 6 when the fill is turned off.
    added.strokeWidth = calculateStrokeWidth();
    name = "Toggle Fill";
    break;
  case PVToolContextChangeStroked:
    if (context.isStroked())
      added.strokeColor = context.strokeColor();
    added.strokeWidth = calculateStrokeWidth();
    name = "Toggle Stroke";
    break;
  case PVToolContextChangeFillColor:
    // A colour chosen while the fill is off leaves the text alone. Turning the fill on later picks
    // it up in the case above.
    if (!context.isFilled())
      return;
    added.foregroundColor = context.fillColor();
    name = "Change Fill Color";
    break;
  case PVToolContextChangeStrokeColor:
    if (!context.isStroked())
      return;
    added.strokeColor = context.strokeColor();
    name = "Change Stroke Color";
    break;
  case PVToolContextChangeLineWidth:
    if (!context.isStroked())
      return;
    added.strokeWidth = calculateStrokeWidth();
    name = "Change Stroke Width";
    break;
  case PVToolContextChangeHasShadow:
    if (context.hasShadow())
      added.shadow = toolContextShadow();
    else
      removeShadow = true;
    name = "Toggle Shadow";
    break;
  case PVToolContextChangeShadow:
    if (!context.hasShadow())
      return;
    added.shadow = toolContextShadow();
    name = "Change Shadow";
    break;
  default:
    // Blend mode and opacity apply to the whole object when the edit ends.
    return;
  }
  changeAttributes(added, removeShadow, platform::localized(name));
}

platform::TextShadow PVTextObjectTextView::toolContextShadow() const
{
  // Needs a tool context; toolContextChanged has checked for one before it calls this.
  const platform::Shadow shadow = toolContext_->shadow().scaledShadow(1);
  return platform::TextShadow{shadow.offset, shadow.blurRadius, shadow.color};
}

void PVTextObjectTextView::changeAttributes(const TextAttributes& added, bool removeShadow,
                                            const std::string& actionName)
{
  // The typing attributes change in either case, so text typed next follows the choice. The
  // characters and the undo step are touched when something is selected.
  TextAttributes typing = typingAttributes();
  typing.add(added);
  // Adding attributes can set a shadow but not take one away, hence the separate flag.
  if (removeShadow)
    typing.shadow.reset();
  TextView::setTypingAttributes(typing);
  const TextRange selection = selectedRange();
  if (selection.length == 0)
    return;
  textStorage().addAttributes(added, selection);
  if (removeShadow)
    textStorage().removeAttribute(platform::TextAttribute::Shadow, selection);
  postCoalescedAttributeChangeNotificationWithName(actionName);
  redraw();
}

void PVTextObjectTextView::postCoalescedAttributeChangeNotificationWithName(const std::string& name)
{
  if (!notificationQueue_)
    return;
  // The end of the change waits until the program is idle instead of making a step now, so that a
  // slider pulled through many values can end as one undo step.
  notificationQueue_->enqueueWhenIdle(
      platform::Notification{kPVTextAttributesDidFinishChanging, this, {{kPVUndoActionNameKey, name}}});
}

void PVTextObjectTextView::textAttributesDidFinishChanging(const platform::Notification& notification)
{
  const std::string* name = notification.userInfoValue<std::string>(kPVUndoActionNameKey);
  // The selection is read when the notification arrives, not when it was queued. A missing name
  // gives a step without one.
  registerAttributesChangeUndoInRange(selectedRange(), name ? *name : std::string());
}

void PVTextObjectTextView::registerAttributesChangeUndoInRange(TextRange range, const std::string& actionName)
{
  AttributedString after = textStorage().attributedString().substring(range);
  registerReplacement(range, undoString_.value_or(AttributedString()), after);
  undoManager_.setActionName(actionName);
  // The new state becomes the one the next change goes back to. With a red word turned blue and
  // then green, the first step restores red and the second blue.
  undoString_ = std::move(after);
}

void PVTextObjectTextView::registerReplacement(TextRange range, AttributedString restored, AttributedString other)
{
  // Running a step registers its opposite first, with the two texts swapped, and that becomes the
  // redo; so the pair can go back and forth any number of times. The same range serves both
  // directions, so both texts have to be as long as it.
  undoManager_.registerUndo(this, [this, alive = lifetime_, range, restored, other]() {
    if (!*alive)
      return;
    registerReplacement(range, other, restored);
    replaceRangeValue(range, restored);
  });
}

void PVTextObjectTextView::replaceRangeValue(TextRange range, const AttributedString& text)
{
  textStorage().replaceCharacters(range, text);
  // Restored characters may have another size or font, which moves the first baseline.
  offsetsStale_ = true;
  redraw();
}

void PVTextObjectTextView::registerAlignmentUndo(std::uint64_t restored, std::uint64_t other)
{
  undoManager_.registerUndo(this, [this, alive = lifetime_, restored, other]() {
    if (!*alive)
      return;
    // The opposite step is registered here because setAlignmentFromNumber registers none while the
    // undo manager is undoing or redoing.
    registerAlignmentUndo(other, restored);
    setAlignmentFromNumber(restored);
  });
}

void PVTextObjectTextView::setAlignmentFromNumber(std::uint64_t alignment)
{
  textAlignment_ = alignment;
  offsetsStale_ = true;
  const char* name = alignment == 2 ? "Center" : alignment == 1 ? "Align Right" : alignment == 0 ? "Align Left" : "";
  applyAlignmentToText();
  // During undo and redo, and for a text still empty, no new step is made. The tool context takes
  // the value silently instead, so its own notification doesn't lead back here, and the option
  // panel is asked to check its state.
  if (undoManager_.isUndoing() || undoManager_.isRedoing() || textStorage().attributedString().length() == 0) {
    if (toolContext_) {
      toolContext_->setPostsChangeNotifications(false);
      toolContext_->setTextAlignment(alignment);
      toolContext_->setPostsChangeNotifications(true);
    }
    platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsValidation, this);
  } else {
    registerAlignmentUndo(previousTextAlignment_, alignment);
    undoManager_.setActionName(*name ? platform::localized(name) : std::string());
  }
  // Updated last, since the undo step above still needs the old value.
  previousTextAlignment_ = alignment;
  redraw();
}

// The typing attributes take the tool context's font, as the user chose it.
void PVTextObjectTextView::takeToolContextFont()
{
  offsetsStale_ = true;
  TextAttributes typing = typingAttributes();
  typing.font = toolContext_->font();
  typing.unsubstitutedFontName = toolContext_->font().fontName();
  TextView::setTypingAttributes(typing);
}

void PVTextObjectTextView::fontChanged()
{
  takeToolContextFont();
  TextAttributes font;
  font.font = toolContext_->font();
  font.unsubstitutedFontName = toolContext_->font().fontName();
  const TextRange selection = selectedRange();
  if (selection.length > 0)
    textStorage().addAttributes(font, selection);
  // Registered at once and not through the queue. With nothing selected the step replaces an empty
  // range by empty text.
  registerAttributesChangeUndoInRange(selection, platform::localized("Change Font"));
  redraw();
}

void PVTextObjectTextView::fontSizeChanged()
{
  takeToolContextFont();
  const double size = toolContext_->font().pointSize();
  const TextRange selection = selectedRange();
  // Goes character by character so that each keeps its own font and changes in size alone: a bold
  // and a plain word at 12 become a bold and a plain word at 18.
  for (std::size_t i = selection.location; i < selection.end(); ++i) {
    const std::optional<platform::Font>& font = textStorage().attributedString().attributesAt(i).font;
    if (!font)
      continue;
    TextAttributes resized;
    resized.font = font->withSize(size);
    textStorage().addAttributes(resized, {i, 1});
  }
  postCoalescedAttributeChangeNotificationWithName(platform::localized("Change Font Size"));
  redraw();
}

void PVTextObjectTextView::leadingChanged()
{
  offsetsStale_ = true;
  TextAttributes typing = typingAttributes();
  // Starts from the typing style in use, so its alignment survives; a new style would fall back to
  // the default.
  platform::ParagraphStyle style = typing.paragraphStyle.value_or(platform::ParagraphStyle{});
  style.lineSpacing = toolContext_->leading();
  typing.paragraphStyle = style;
  TextView::setTypingAttributes(typing);
  TextAttributes spacing;
  spacing.paragraphStyle = style;
  if (selectedRange().length > 0)
    textStorage().addAttributes(spacing, selectedRange());
  postCoalescedAttributeChangeNotificationWithName(platform::localized("Change Line Spacing"));
  redraw();
}

void PVTextObjectTextView::convertSelectedFonts(
    const std::function<std::optional<platform::Font>(const platform::Font&)>& convert)
{
  const TextRange selection = selectedRange();
  // The runs are read from a copy, because the loop changes the text it would otherwise be walking
  // through.
  const AttributedString selected = textStorage().attributedString().substring(selection);
  selected.enumerateRuns({0, selected.length()}, [&](const TextAttributes& attributes, TextRange run) {
    if (!attributes.font)
      return;
    const std::optional<platform::Font> converted = convert(*attributes.font);
    if (!converted)
      return;
    TextAttributes font;
    font.font = *converted;
    font.unsubstitutedFontName = converted->fontName();
    // Runs count from the start of the copy and are shifted by the selection's place: with a
    // selection at 5, a run at 2 of length 3 is set at 7. Runs the conversion fails for keep their
    // font.
    textStorage().addAttributes(font, {selection.location + run.location, run.length});
  });
}

void PVTextObjectTextView::fontFamilyChanged()
{
  takeToolContextFont();
  // A caret needs the typing font alone, which is set by now, and no undo step.
  if (selectedRange().length == 0)
    return;
  const std::string family = toolContext_->fontFamily();
  convertSelectedFonts([&](const platform::Font& f) { return platform::FontManager::convertFontToFamily(f, family); });
  registerAttributesChangeUndoInRange(selectedRange(), platform::localized("Change Font"));
  redraw();
}

void PVTextObjectTextView::fontFaceChanged()
{
  takeToolContextFont();
  if (const std::optional<std::string>& face = toolContext_->fontFace())
    convertSelectedFonts([&](const platform::Font& f) { return platform::FontManager::convertFontToFace(f, *face); });
  // Also with nothing selected: an empty step, as the font change before it.
  registerAttributesChangeUndoInRange(selectedRange(), platform::localized("Change Font"));
  redraw();
}

void PVTextObjectTextView::fontTraitChanged(const platform::Notification& notification)
{
  takeToolContextFont();
  const std::int64_t* trait = notification.userInfoValue<std::int64_t>(PVFontTraitKey);
  const bool* add = notification.userInfoValue<bool>(PVFontTraitAddRemoveFlag);
  // Both values must be present, and italic and bold are the two traits handled. Any other
  // notification skips to the font names below.
  if (trait && add && (*trait == platform::ItalicFontMask || *trait == platform::BoldFontMask)) {
    const unsigned mask = static_cast<unsigned>(*trait);
    *add ? addFontTrait(mask) : removeFontTrait(mask);
    const bool italic = mask == platform::ItalicFontMask;
    const char* name = *add ? (italic ? "Add Italic" : "Add Bold") : (italic ? "Remove Italic" : "Remove Bold");
    registerAttributesChangeUndoInRange(selectedRange(), platform::localized(name));
  }
  const TextRange selection = selectedRange();
  if (selection.length == 0)
    return;
  // The fonts the characters now have are the ones chosen.
  const AttributedString selected = textStorage().attributedString().substring(selection);
  selected.enumerateRuns({0, selected.length()}, [&](const TextAttributes& attributes, TextRange run) {
    if (!attributes.font)
      return;
    TextAttributes name;
    name.unsubstitutedFontName = attributes.font->fontName();
    textStorage().addAttributes(name, {selection.location + run.location, run.length});
  });
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsValidation, this);
}

void PVTextObjectTextView::addFontTrait(unsigned mask) { changeFontTrait(mask, true); }

void PVTextObjectTextView::removeFontTrait(unsigned mask) { changeFontTrait(mask, false); }

void PVTextObjectTextView::changeFontTrait(unsigned mask, bool add)
{
  using platform::FontManager;
  // May fail when the family has no such face; the typing font and the tool context then stay
  // unchanged.
  const auto convert = [&](const platform::Font& f) {
    return add ? FontManager::convertFontToHaveTrait(f, mask) : FontManager::convertFontToNotHaveTrait(f, mask);
  };
  if (const std::optional<platform::Font> font = convert(toolContext_->font())) {
    TextAttributes typing = typingAttributes();
    typing.font = *font;
    typing.unsubstitutedFontName = font->fontName();
    TextView::setTypingAttributes(typing);
    // If the context posted this change, fontChanged would put one font on the whole selection and
    // wipe out the differences between its runs.
    toolContext_->setPostsChangeNotifications(false);
    toolContext_->setFont(*font);
    toolContext_->setPostsChangeNotifications(true);
  }
  // The selected characters are converted run by run, each from its own font and not from the tool
  // context's.
  convertSelectedFonts(convert);
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsValidation, this);
  redraw();
}

// --- Text menu ------------------------------------------------------------------------------------

void PVTextObjectTextView::changeWithCoalescedStep(const std::function<void()>& action,
                                                   const std::string& actionName, bool movesFirstLine)
{
  // The flag is on just while the base class's action runs. The undo step comes from the queued
  // notification afterwards, so repeated commands can join into one.
  undoManagerLocked_ = true;
  action();
  undoManagerLocked_ = false;
  // Raising or lowering the baseline can move the first line against the anchor, so the offsets
  // must be measured again; the kerning commands pass false.
  if (movesFirstLine)
    offsetsStale_ = true;
  postCoalescedAttributeChangeNotificationWithName(actionName);
  redraw();
}

void PVTextObjectTextView::didChangeByTextMenu()
{
  // Marked before the redraw, which measures the first line again on its way through
  // displayTransform.
  offsetsStale_ = true;
  redraw();
}

void PVTextObjectTextView::tightenKerning()
{
  // The base class is named inside the lambda because a plain call would reach this override again
  // and never end.
  changeWithCoalescedStep([this] { TextView::tightenKerning(); }, platform::localized("Tighten Kerning"), false);
}

void PVTextObjectTextView::loosenKerning()
{
  changeWithCoalescedStep([this] { TextView::loosenKerning(); }, platform::localized("Loosen Kerning"), false);
}

void PVTextObjectTextView::lowerBaseline()
{
  changeWithCoalescedStep([this] { TextView::lowerBaseline(); }, platform::localized("Lower Baseline"), true);
}

void PVTextObjectTextView::raiseBaseline()
{
  changeWithCoalescedStep([this] { TextView::raiseBaseline(); }, platform::localized("Raise Baseline"), true);
}

void PVTextObjectTextView::turnOffKerning()
{
  TextView::turnOffKerning();
  redraw();
}

void PVTextObjectTextView::useStandardKerning()
{
  TextView::useStandardKerning();
  redraw();
}

void PVTextObjectTextView::unscript()
{
  TextView::unscript();
  didChangeByTextMenu();
}

void PVTextObjectTextView::superscript()
{
  TextView::superscript();
  didChangeByTextMenu();
}

void PVTextObjectTextView::subscript()
{
  TextView::subscript();
  didChangeByTextMenu();
}

void PVTextObjectTextView::useAllLigatures()
{
  TextView::useAllLigatures();
  didChangeByTextMenu();
}

void PVTextObjectTextView::useStandardLigatures()
{
  TextView::useStandardLigatures();
  didChangeByTextMenu();
}

void PVTextObjectTextView::turnOffLigatures()
{
  TextView::turnOffLigatures();
  didChangeByTextMenu();
}

// --- Clipboard ----------------------------------------------------------------------------------------

void PVTextObjectTextView::cut()
{
  TextView::cut();
  // What was cut may have been the first line or its tallest part, which sets the offsets.
  offsetsStale_ = true;
  redraw();
}

void PVTextObjectTextView::paste()
{
  if (!isEditing())
    return;
  TextView::paste();
  // The shadows are adjusted before the redraw, so the pasted text is never drawn with the ones it
  // came with.
  adoptPastedShadows();
  offsetsStale_ = true;
  redraw();
}

void PVTextObjectTextView::adoptPastedShadows()
{
  // A copy on purpose: the loop writes to the text storage while it walks through the runs. It
  // covers the whole text, not just the pasted part.
  const AttributedString text = textStorage().attributedString();
  text.enumerateRuns({0, text.length()}, [&](const TextAttributes& attributes, TextRange run) {
    if (!attributes.shadow)
      return;
    platform::Shadow plain;
    plain.offset = attributes.shadow->offset;
    plain.blurRadius = attributes.shadow->blurRadius;
    // A shadow without a colour of its own keeps the default one of platform::Shadow.
    if (attributes.shadow->color)
      plain.color = *attributes.shadow->color;
    const platform::Shadow adopted = PVShadow(plain, true).unscaledShadow();
    TextAttributes shadow;
    shadow.shadow = platform::TextShadow{adopted.offset, adopted.blurRadius, adopted.color};
    // Writes back just the shadows that come out different, so the others cause no change to the
    // text.
    if (shadow.shadow != attributes.shadow)
      textStorage().addAttributes(shadow, run);
  });
}

// --- Input methods ------------------------------------------------------------------------------------

bool PVTextObjectTextView::acceptsInputMethod() const { return isEditing() && TextView::acceptsInputMethod(); }

void PVTextObjectTextView::setMarkedText(const std::string& utf8)
{
  // An input method may send the same text again; that needs no redraw.
  if (utf8 == markedText())
    return;
  TextView::setMarkedText(utf8);
  redraw();
  // The redraw erased the caret, so it is asked for again afterwards.
  drawInsertionPoint();
}

Point PVTextObjectTextView::overlayToWindow(Point p) const
{
  // Goes from the overlay over the screen to the document's window, where events and input methods
  // count their positions. As in canvasToOverlay, the point comes back unchanged while a window is
  // missing.
  platform::gui::Window* overlayWindow = drawToView_ ? drawToView_->window() : nullptr;
  platform::gui::Window* documentWindow = window();
  if (!overlayWindow || !documentWindow)
    return p;
  const Point inOverlayWindow = drawToView_->convertPointToView(p, nullptr);
  return documentWindow->convertScreenToBase(overlayWindow->convertBaseToScreen(inOverlayWindow));
}

std::optional<Rect> PVTextObjectTextView::inputMethodCaretRect() const
{
  const std::optional<Rect> caret = insertionPointRect();
  if (!caret || !isEditing())
    return std::nullopt;
  // D as the last redraw used it: the caret as it is shown, turned or not.
  AffineTransform d = textObjectTransform_;
  d.appendTransform(AffineTransform::translation(anchorInOverlay_.x - xOffset_, anchorInOverlay_.y - yOffset_));
  const Point a = overlayToWindow(d.transformPoint({caret->minX(), caret->minY()}));
  const Point b = overlayToWindow(d.transformPoint({caret->minX(), caret->maxY()}));
  // The box spans the two ends of the caret in any order they land in. An upright caret gives a
  // width of 0, and one turned by 90° a height of 0.
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}
