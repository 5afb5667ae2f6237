#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/text/PVFileReadTextSystem.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/display/SelectionHilite.h"

#include "geometry/KeyedArchiving.h"

#include "platform/text/LayoutManager.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <utility>

using platform::AffineTransform;
using platform::AttributedString;
using platform::BezierPath;
using platform::GraphicsContext;
using platform::LayoutManager;
using platform::Point;
using platform::Rect;
using platform::TextAttribute;
using platform::TextAttributes;
using platform::TextRange;

namespace {

constexpr char kMouseDownXKey[] = "k060";        // real: where the text was started, x
constexpr char kMouseDownYKey[] = "k061";        // real: where the text was started, y
constexpr char kInitialTextXKey[] = "k062";      // real: the first line's origin, x
constexpr char kInitialTextYKey[] = "k063";      // real: the first line's origin, y
constexpr char kAttributedStringKey[] = "k064";  // data: the archived attributed string
constexpr char kLineRectsKey[] = "k065";         // array: the laid-out lines' rectangles, as strings
constexpr char kTextAlignmentKey[] = "k068";     // integer: the text alignment


// Picking a line of text forgives this many screen pixels around it.
constexpr double kLinePickTolerancePixels = 10;
// How often outlining a text laid out within a deadline reads the clock.
constexpr std::size_t kGlyphsBetweenClockReadings = 256;
// The editor's stroke width for text whose font has no size to speak of.
constexpr double kStrokeWidthForTinyFonts = 100000;

// Where glyph g starts, the right way up: the text system's space grows
// downwards.
Point glyphPoint(const LayoutManager& layout, std::size_t glyph)
{
  const Point location = layout.locationForGlyphAtIndex(glyph);
  const Rect fragment = layout.lineFragmentRectForGlyphAtIndex(glyph);
  return {location.x + fragment.origin.x, -location.y - fragment.origin.y};
}

// Makes `path` start at the glyph's point with the glyph's outline in the
// font the layout took it from (a fallback font where the text's font lacks
// the character); the current point ends after the glyph's advance. The
// path keeps its room, so a path placed glyph after glyph allocates once.
void placeGlyphInto(BezierPath& path, const LayoutManager& layout, std::size_t glyph)
{
  path.removeAllPoints();
  path.moveTo(glyphPoint(layout, glyph));
  if (const std::optional<platform::Font> font = layout.fontForGlyphAtIndex(glyph))
    platform::appendBezierPathWithGlyph(path, layout.glyphAtIndex(glyph), *font);
}

// placeGlyphInto() followed by transforming the path with `then`, the
// same points in one pass. Answers the path's bounds() where the font's
// kept outline gives them without walking the points.
std::optional<platform::PathExtent> placeGlyphInto(BezierPath& path, const LayoutManager& layout, std::size_t glyph,
                                                   const AffineTransform& then)
{
  path.removeAllPoints();
  const Point at = glyphPoint(layout, glyph);
  if (const std::optional<platform::Font> font = layout.fontForGlyphAtIndex(glyph))
    return platform::appendBezierPathWithGlyph(path, layout.glyphAtIndex(glyph), *font, at, then);
  // An empty path takes just the room of the move.
  path.reserve(1, 1);
  path.moveTo(then.transformPoint(at));
  return std::nullopt;
}

// The glyphs of one laid-out text, visited in turn: each is looked up once,
// and a font and its placer are made only where the face or size differs
// from the glyph before (a text mostly keeps one font throughout).
class GlyphVisitor {
public:
  explicit GlyphVisitor(const LayoutManager& layout) : layout_(layout) {}

  void visit(std::size_t glyph)
  {
    facts_ = layout_.factsOfGlyphAtIndex(glyph);
    if (facts_.face != fontFace_ || facts_.size != fontSize_ || !madeFont_) {
      font_ = layout_.fontForGlyphAtIndex(glyph);
      placer_.reset();
      if (font_)
        placer_.emplace(*font_);
      fontFace_ = facts_.face;
      fontSize_ = facts_.size;
      madeFont_ = true;
    }
  }
  std::uint32_t glyph() const { return facts_.glyph; }
  // glyphPoint() of the glyph visited.
  Point point() const
  {
    return {facts_.location.x + facts_.lineFragment.origin.x, -facts_.location.y - facts_.lineFragment.origin.y};
  }
  // Where the glyph has a font.
  const std::optional<platform::GlyphPlacer>& placer() const { return placer_; }

private:
  const LayoutManager& layout_;
  LayoutManager::GlyphFacts facts_;
  std::optional<platform::Font> font_;
  std::optional<platform::GlyphPlacer> placer_;
  const platform::FontRecord* fontFace_ = nullptr;
  double fontSize_ = 0;
  bool madeFont_ = false;
};

// placeGlyphInto() of the visited glyph through `then`, every point going
// on through `onPage` in the same pass: the path holds what transforming it
// by `onPage` afterwards gives. The answer tells of the path before
// `onPage`.
platform::PlacedGlyph placeGlyphOnPage(BezierPath& path, const GlyphVisitor& glyph, const AffineTransform& then,
                                       const AffineTransform& onPage)
{
  path.removeAllPoints();
  const Point at = glyph.point();
  if (glyph.placer())
    return glyph.placer()->append(path, glyph.glyph(), at, then, onPage);
  path.reserve(1, 1);
  const Point start = then.transformPoint(at);
  path.moveTo(onPage.transformPoint(start));
  return {start, std::nullopt};
}

// The bounds() of glyph g placed through `then`, from its points: for the
// glyphs whose kept outline does not give them.
Rect placedGlyphBounds(const LayoutManager& layout, std::size_t glyph, const AffineTransform& then)
{
  BezierPath path;
  placeGlyphInto(path, layout, glyph, then);
  return path.bounds();
}

BezierPath placedGlyph(const LayoutManager& layout, std::size_t glyph)
{
  BezierPath path;
  placeGlyphInto(path, layout, glyph);
  return path;
}

// Calls `body` for each stretch of the string over which the chosen-font
// attribute keeps one value (or stays absent).
template <typename Body>
void forEachChosenFontRun(const AttributedString& string, Body body)
{
  std::size_t index = 0;
  while (index < string.length()) {
    const TextRange run = string.attributeRange(TextAttribute::UnsubstitutedFontName, index);
    if (run.length == 0)
      break;
    body(run);
    index = run.end();
  }
}

struct PDFPaint {
  std::optional<platform::Color> fill;
  std::optional<platform::Color> stroke;
  bool clips = false;
  bool makesMembers = true;
};

PDFPaint paintForRenderingMode(const PVTextGroupGraphic::PDFTextState& state)
{
  const std::int64_t mode =
      state.textRenderingMode >= 0 && state.textRenderingMode <= 7 ? state.textRenderingMode : 0;
  PDFPaint paint;
  paint.clips = mode >= 4;
  paint.makesMembers = mode != 3 && mode != 7;
  const std::int64_t kind = mode % 4;
  if ((kind == 0 || kind == 2) && state.fillColor)
    paint.fill = state.fillColor->withAlphaComponent(state.fillAlpha);
  if ((kind == 1 || kind == 2) && state.strokeColor)
    paint.stroke = state.strokeColor->withAlphaComponent(state.strokeAlpha);
  return paint;
}

}  // namespace

// --- Making ----------------------------------------------------------------------------------

std::shared_ptr<PVTextGroupGraphic> PVTextGroupGraphic::make(const AttributedString& string,
                                                             const AffineTransform& xform, Point mouseDownPoint,
                                                             Point initialTextPoint, std::uint64_t textAlignment,
                                                             std::vector<Rect> lineRects)
{
  auto text = create<PVTextGroupGraphic>();
  text->string_ = string;
  // The members hold the paint; the string must not paint a second time.
  const TextRange all{0, text->string_.length()};
  for (TextAttribute attribute :
       {TextAttribute::ForegroundColor, TextAttribute::StrokeColor, TextAttribute::StrokeWidth, TextAttribute::Shadow})
    text->string_.removeAttribute(attribute, all);
  text->xform_ = xform;
  text->mouseDownPoint_ = mouseDownPoint;
  text->initialTextPoint_ = initialTextPoint;
  text->textAlignment_ = textAlignment;
  text->lineRects_ = std::move(lineRects);
  return text;
}

std::shared_ptr<PVTextGroupGraphic> PVTextGroupGraphic::makeFromPDFText(const AttributedString& string,
                                                                        const AffineTransform& xform,
                                                                        Point& textPointAdvance,
                                                                        BezierPath& textClippingPath,
                                                                        bool createAsNonColorway,
                                                                        const PDFTextState& state,
                                                                        std::optional<LayoutManager::Deadline> deadline)
{
  auto text = create<PVTextGroupGraphic>();
  text->string_ = string;
  text->xform_ = xform;
  text->setIsNonColorway(createAsNonColorway);

  PVFileReadTextSystem& system = fileReadTextSystem();
  system.textStorage().setAttributedString(string);
  LayoutManager& layout = system.layoutManager();
  layout.setDeadline(deadline);
  layout.ensureLayout();
  layout.setDeadline(std::nullopt);
  if (!layout.layoutIsComplete())
    return nullptr;
  const PDFPaint paint = paintForRenderingMode(state);

  const std::size_t glyphCount = layout.numberOfGlyphs();
  const Point origin = glyphCount > 0 ? glyphPoint(layout, 0) : Point();
  const AffineTransform fromOrigin = AffineTransform::translation(-origin.x, -origin.y);
  // Every member paints alike: only the path differs from glyph to glyph.
  PVPathGraphic::Attributes attributes;
  attributes.fillColor = paint.fill;
  attributes.strokeColor = paint.stroke;
  attributes.isClosed = true;
  attributes.lineWidth = state.lineWidth;
  attributes.blendMode = state.blendMode;
  attributes.isNonColorway = createAsNonColorway;
  PVPathGraphic::SamePaintMaker members(attributes);
  if (paint.makesMembers)
    text->graphicsList_.reserve(glyphCount);
  Rect box;
  // Where the last glyph's advance ends, before the transform.
  Point penEnd;
  // Places glyph g in `path` on the page, its points written once, noting
  // its box before the page's transform and adding it to the text clip.
  // Answers the placed path's bounds() where the glyph's kept outline gives
  // them: a glyph's box is then not worked out from its points, neither
  // here nor on the page.
  GlyphVisitor visitor(layout);
  const auto placeOnPage = [&](BezierPath& path, std::size_t g) -> std::optional<Rect> {
    const platform::PlacedGlyph placed = placeGlyphOnPage(path, visitor, fromOrigin, xform);
    penEnd = placed.end;
    box = platform::unionRect(box, placed.extent ? placed.extent->rect() : placedGlyphBounds(layout, g, fromOrigin));
    if (paint.clips)
      textClippingPath.appendPath(path);
    const std::optional<platform::PathExtent> onPage =
        placed.extent ? placed.extent->transformed(std::span<const AffineTransform>(&xform, 1)) : std::nullopt;
    return onPage ? std::optional<Rect>(onPage->rect()) : std::nullopt;
  };
  // Glyphs that make no member are placed here. It lives on from text to
  // text, so that placing them seldom allocates; copying a new path over it
  // takes the line defaults now in force and keeps its room.
  thread_local BezierPath outline;
  const BezierPath withDefaults;
  outline = withDefaults;
  // Outlining takes its time from the same deadline.
  for (std::size_t g = 0; g < glyphCount; ++g) {
    if (deadline && g % kGlyphsBetweenClockReadings == 0 && std::chrono::steady_clock::now() >= *deadline)
      return nullptr;
    visitor.visit(g);
    if (visitor.glyph() == LayoutManager::kNullGlyph) {
      placeGlyphInto(outline, layout, g, fromOrigin);
      penEnd = outline.currentPoint();
    } else if (!paint.makesMembers) {
      placeOnPage(outline, g);
    } else {
      // Each member's glyph is placed straight into the member's own path.
      text->adoptGlyphMember(members.make([&](BezierPath& path) { return placeOnPage(path, g); }));
    }
  }
  const Point end = xform.transformPoint(penEnd);
  const Point start = xform.transformPoint(Point());
  textPointAdvance = {end.x - start.x, end.y - start.y};

  text->resetBbox();
  text->initialTextPoint_ = {-origin.x, -origin.y};
  text->lineRects_ = {box};
  return text;
}

PVFileReadTextSystem& PVTextGroupGraphic::fileReadTextSystem()
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  if (!hub.fileReadTextSystem())
    hub.setFileReadTextSystem(std::make_shared<PVFileReadTextSystem>());
  return *hub.fileReadTextSystem();
}

std::shared_ptr<PVGraphic> PVTextGroupGraphic::getFirstGraphic() const
{
  return graphicsList_.empty() ? nullptr : graphicsList_.front();
}

// --- Members -------------------------------------------------------------------------------------

void PVTextGroupGraphic::addGraphic(std::shared_ptr<PVGraphic> graphic)
{
  if (!graphic)
    return;
  PVGraphic& member = *graphic;
  PVGroupGraphic::addGraphic(std::move(graphic));
  member.setOwnerIsTextGroup(true);
}

void PVTextGroupGraphic::adoptGlyphMember(std::shared_ptr<PVGraphic> member)
{
  member->setOwner(this);
  member->setOwnerIsTextGroup(true);
  graphicsList_.push_back(std::move(member));
}

void PVTextGroupGraphic::insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position)
{
  if (!graphic)
    return;
  PVGraphic& member = *graphic;
  PVGroupGraphic::insertGraphic(std::move(graphic), position);
  member.setOwnerIsTextGroup(true);
}

void PVTextGroupGraphic::removeGraphic(PVGraphic& graphic)
{
  if (positionOfGraphic(graphic) == kNotFound)
    return;
  PVGroupGraphic::removeGraphic(graphic);
  graphic.setOwnerIsTextGroup(false);
}

std::shared_ptr<PVGraphic> PVTextGroupGraphic::removeLastGraphic()
{
  std::shared_ptr<PVGraphic> last = PVGroupGraphic::removeLastGraphic();
  if (!last)
    return nullptr;
  if (isSelected())
    last->setSelected(true);
  last->setOwnerIsTextGroup(false);
  return last;
}

// --- Flags and effects ------------------------------------------------------------------------------

void PVTextGroupGraphic::setSelected(bool on)
{
  PVGraphic::setSelected(on);
}

bool PVTextGroupGraphic::hasClips() const
{
  return !graphicsList_.empty() && graphicsList_.front()->hasClips();
}

const std::vector<BezierPath>* PVTextGroupGraphic::clips() const
{
  return graphicsList_.empty() ? nullptr : graphicsList_.front()->clips();
}

void PVTextGroupGraphic::setShadow(const std::optional<platform::Shadow>& shadow)
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setShadow(shadow);
  setBboxDirty();
}

void PVTextGroupGraphic::setBlendMode(std::int32_t mode)
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setBlendMode(mode);
  PVGroupGraphic::setBlendMode(mode);
}

void PVTextGroupGraphic::setAlpha(double alpha)
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setAlpha(alpha);
  PVGroupGraphic::setAlpha(alpha);
}

void PVTextGroupGraphic::reportGroupableAttributes(AttributeRecord& record) const
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->reportGroupableAttributes(record);
}

// --- Bounds ----------------------------------------------------------------------------------------------

bool PVTextGroupGraphic::hasOutline(const PVGraphic& member) const
{
  const BezierPath* path = member.getPath();
  return path && !path->isEmpty();
}

Rect PVTextGroupGraphic::unionOfOutlinedMembers(Rect (PVGraphic::*box)() const) const
{
  Rect united;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_) {
    if (hasOutline(*member))
      united = platform::unionRect(united, ((*member).*box)());
  }
  return united;
}

Rect PVTextGroupGraphic::bbox() const
{
  return unionOfOutlinedMembers(&PVGraphic::bbox);
}

Rect PVTextGroupGraphic::totalBbox() const
{
  return unionOfOutlinedMembers(&PVGraphic::totalBbox);
}

Rect PVTextGroupGraphic::pathBbox() const
{
  return unionOfOutlinedMembers(&PVGraphic::pathBbox);
}

// --- Drawing and picking ---------------------------------------------------------------------------------

void PVTextGroupGraphic::drawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  if (!isVisible() || !platform::intersectsRect(bbox(), rect))
    return;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->drawMe(context, options, rect);
}

void PVTextGroupGraphic::selectedDrawMe(GraphicsContext& context, const PVDrawOptions&, const Rect& rect)
{
  const Rect box = bbox();
  if (!isVisible() || !platform::intersectsRect(box, rect))
    return;
  const std::vector<BezierPath>* clipPaths = hasClips() ? clips() : nullptr;
  if (clipPaths) {
    context.saveGraphicsState();
    for (const BezierPath& clip : *clipPaths)
      context.clipToPath(clip);
  }
  BezierPath outline = BezierPath::withRect(box);
  strokePathAsHilite(outline, context);
  if (clipPaths) {
    // Shows where the clips cut the text.
    context.clipToRect(box);
    for (BezierPath clip : *clipPaths)
      strokePathAsHilite(clip, context);
    context.restoreGraphicsState();
  }
}

bool PVTextGroupGraphic::isPointInTextRectangle(Point point) const
{
  AffineTransform toText = xform_;
  if (!toText.invert())
    return false;
  const Point mapped = toText.transformPoint(point);
  const double t = kLinePickTolerancePixels * PVSettingsHub::shared().currentMainViewPixelWidth();
  return std::any_of(lineRects_.begin(), lineRects_.end(), [&](const Rect& line) {
    const Rect grown{{line.origin.x - t, line.origin.y - t}, {line.size.width + 2 * t, line.size.height + 2 * t}};
    return platform::pointInRect(mapped, grown);
  });
}

// --- Copying and transforming -------------------------------------------------------------------------------

std::shared_ptr<PVGraphic> PVTextGroupGraphic::copyMe()
{
  auto copy = make(string_, xform_, mouseDownPoint_, initialTextPoint_, textAlignment_, lineRects_);
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    copy->addGraphic(member->copyMe());
  copy->resetBbox();
  return copy;
}

void PVTextGroupGraphic::xformMe(const AffineTransform& transform, int type)
{
  xform_.appendTransform(transform);
  PVGroupGraphic::xformMe(transform, type);
}

void PVTextGroupGraphic::addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool flattenText)
{
  if (!flattenText) {
    list.push_back(shared_from_this());
    return;
  }
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->addSelfToFlatListArray(list, true);
}

// --- Editing --------------------------------------------------------------------------------------------------

void PVTextGroupGraphic::loadTextStorage(platform::TextStorage& storage) const
{
  const double screenDPI = PVSettingsHub::shared().screenDPI();
  storage.setAttributedString(string_);
  if (storage.layoutManagers().empty())
    return;
  const LayoutManager& layout = *storage.layoutManagers().front();

  // Painting a range lays the text out again; collect first, paint after.
  std::vector<std::pair<TextRange, TextAttributes>> paints;
  std::size_t k = 0;
  const std::size_t glyphCount = layout.numberOfGlyphs();
  for (std::size_t g = 0; g < glyphCount; ++g) {
    if (layout.isNullGlyph(g))
      continue;
    const TextRange characters = layout.characterRangeForGlyphRange({g, 1});
    // Glyphs beyond the members (another font than the one written with)
    // take the last member's paint.
    const PVGraphic* member = k < graphicsList_.size() ? graphicsList_[k].get()
                              : graphicsList_.empty() ? nullptr
                                                      : graphicsList_.back().get();
    ++k;
    TextAttributes paint;
    if (!member) {
      paint.strokeWidth = 0;
      paints.emplace_back(characters, paint);
      continue;
    }
    if (const PVShadow* shadow = member->shadow()) {
      const platform::Shadow plain = PVShadow(*shadow, true).unscaledShadow();
      paint.shadow = platform::TextShadow{plain.offset, plain.blurRadius, plain.color};
    }
    const std::optional<platform::Color> fill = member->fillColor();
    if (fill)
      paint.foregroundColor = fill;
    if (const std::optional<platform::Color> stroke = member->strokeColor()) {
      const std::optional<platform::Font>& font = string_.attributesAt(characters.location).font;
      const double pointSize = font ? font->pointSize() : platform::Font::kDefaultFontSize;
      double width = pointSize < 0.001 ? kStrokeWidthForTinyFonts : member->maxLineWidth() * screenDPI / pointSize;
      // A negative width means filled as well as stroked.
      if (fill)
        width = -width;
      paint.strokeColor = stroke;
      paint.strokeWidth = width;
    } else {
      paint.strokeWidth = 0;
    }
    paints.emplace_back(characters, paint);
  }
  for (const auto& [range, paint] : paints)
    storage.addAttributes(paint, range);
}

// --- Property list ------------------------------------------------------------------------------------------------

platform::PlistDictionary PVTextGroupGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  // The chosen font rides along with each run, so that a machine that has
  // to substitute it can restore it later.
  forEachChosenFontRun(string_, [&](TextRange run) {
    const TextAttributes& attributes = string_.attributesAt(run.location);
    if (attributes.unsubstitutedFontName) {
      context.fontNamesSet.insert(*attributes.unsubstitutedFontName);
      return;
    }
    if (!attributes.font)
      return;
    const std::string name = attributes.font->fontName();
    TextAttributes chosen;
    chosen.unsubstitutedFontName = name;
    string_.addAttributes(chosen, run);
    context.fontNamesSet.insert(name);
  });

  platform::PlistDictionary dict = PVGroupGraphic::propertyListRepresentation(context);
  dict[kXformKey] = archiveTransform(xform_);
  dict[kAttributedStringKey] = string_.archiveData();
  dict[kTextAlignmentKey] = static_cast<std::int64_t>(textAlignment_);
  dict[kMouseDownXKey] = mouseDownPoint_.x;
  dict[kMouseDownYKey] = mouseDownPoint_.y;
  dict[kInitialTextXKey] = initialTextPoint_.x;
  dict[kInitialTextYKey] = initialTextPoint_.y;
  platform::PlistArray lines;
  lines.reserve(lineRects_.size());
  for (const Rect& line : lineRects_)
    lines.emplace_back(platform::stringFromRect(line));
  dict[kLineRectsKey] = std::move(lines);
  return dict;
}

std::shared_ptr<PVGraphic> PVTextGroupGraphic::loadGraphicFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto text = createForReading<PVTextGroupGraphic>(context);
  text->readFromPropertyList(dict, context);
  for (const std::shared_ptr<PVGraphic>& member : text->graphicsList_)
    member->setOwnerIsTextGroup(true);
  text->readTextFromPropertyList(dict, context);
  text->restoreChosenFonts();
  text->rebuildOutlines(context);
  return text;
}

void PVTextGroupGraphic::readTextFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  if (const platform::PlistData* data = dict.data(kXformKey)) {
    if (std::optional<AffineTransform> transform = unarchiveTransform(*data))
      xform_ = *transform;
    else
      context.reportProblem("The placement of a text could not be read; the text was placed unmoved.");
  }
  textAlignment_ = static_cast<std::uint64_t>(std::max<std::int64_t>(dict.integer(kTextAlignmentKey).value_or(0), 0));
  if (const platform::PlistData* data = dict.data(kAttributedStringKey)) {
    if (std::optional<AttributedString> string = AttributedString::fromArchiveData(*data))
      string_ = std::move(*string);
    else
      context.reportProblem("The characters of a text could not be read; the text was left empty.");
  }
  mouseDownPoint_ = {dict.real(kMouseDownXKey).value_or(0), dict.real(kMouseDownYKey).value_or(0)};
  initialTextPoint_ = {dict.real(kInitialTextXKey).value_or(0), dict.real(kInitialTextYKey).value_or(0)};
  lineRects_.clear();
  if (const platform::PlistArray* lines = dict.array(kLineRectsKey)) {
    for (const platform::PlistValue& line : *lines) {
      if (const std::string* text = line.asString())
        lineRects_.push_back(platform::rectFromString(*text));
    }
  }
}

void PVTextGroupGraphic::restoreChosenFonts()
{
  forEachChosenFontRun(string_, [&](TextRange run) {
    const TextAttributes& attributes = string_.attributesAt(run.location);
    if (!attributes.unsubstitutedFontName || !attributes.font ||
        *attributes.unsubstitutedFontName == attributes.font->fontName())
      return;
    // Still missing: the substitute stays and the name waits for a later read.
    std::optional<platform::Font> chosen =
        platform::Font::named(*attributes.unsubstitutedFontName, attributes.font->pointSize());
    if (!chosen)
      return;
    TextAttributes restored;
    restored.font = std::move(chosen);
    string_.addAttributes(restored, run);
  });
}

namespace {

// What laying out a text read from a file may take, per UTF-16 unit of its
// string: its glyphs, caret stops, lines and paragraphs, and its members'
// outlines (a text of a million line ends takes some 900 MB).
constexpr std::uint64_t kLayoutBytesPerCharacter = 1024;

std::string megabytes(std::uint64_t bytes)
{
  return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

void PVTextGroupGraphic::rebuildOutlines(PVContextInfo& context)
{
  platform::ReadBudget& budget = context.budget;
  const std::uint64_t characters = string_.length();
  if (!budget.chargeBytes(characters * kLayoutBytesPerCharacter)) {
    context.reportProblem("A text of " + std::to_string(characters) +
                          " characters was not laid out: it would take more memory than a document may use (" +
                          megabytes(budget.limits().bytes) + " in all). It is kept as it was read.");
    return;
  }
  if (!budget.conversionTimeLeft()) {
    context.reportProblem("A text of " + std::to_string(characters) +
                          " characters was not laid out: the time a document may take to read had run out. It is "
                          "kept as it was read.");
    return;
  }
  PVFileReadTextSystem& system = fileReadTextSystem();
  system.textStorage().setAttributedString(string_);
  LayoutManager& layout = system.layoutManager();
  const auto start = std::chrono::steady_clock::now();
  const double seconds = budget.conversionSecondsFor(std::numeric_limits<double>::max());
  const LayoutManager::Deadline deadline =
      start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  layout.setDeadline(deadline);
  layout.ensureLayout();
  layout.setDeadline(std::nullopt);
  bool complete = layout.layoutIsComplete();

  AffineTransform toPage = AffineTransform::translation(initialTextPoint_.x, initialTextPoint_.y);
  toPage.appendTransform(xform_);

  // Members beyond the glyphs keep no outline (and their paint, for a
  // later read with the font that made them). Placing the outlines and
  // making members for them takes its time from the same deadline.
  const std::size_t storedMembers = graphicsList_.size();
  std::size_t k = 0;
  const std::size_t glyphCount = layout.numberOfGlyphs();
  for (std::size_t g = 0; g < glyphCount && complete; ++g) {
    if (g % kGlyphsBetweenClockReadings == 0 && std::chrono::steady_clock::now() >= deadline) {
      complete = false;
      break;
    }
    if (layout.isNullGlyph(g))
      continue;
    BezierPath outline = placedGlyph(layout, g);
    outline.transformUsing(toPage);
    if (k < storedMembers)
      graphicsList_[k]->setPath(outline);
    else
      addMemberForExtraGlyph(outline, context);
    ++k;
  }
  resetBbox();
  budget.spendConversionSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (!complete)
    context.reportProblem("A text of " + std::to_string(characters) +
                          " characters could not be laid out in the time a document may take to read; it shows "
                          "its first glyphs only. It is kept as it was read.");
}

void PVTextGroupGraphic::addMemberForExtraGlyph(const BezierPath& outline, const PVContextInfo& context)
{
  // The new member paints like the last one; a text whose members are not
  // path graphics (a damaged file) gets a black one.
  std::shared_ptr<PVGraphic> member;
  const auto* last = graphicsList_.empty() ? nullptr : dynamic_cast<const PVPathGraphic*>(graphicsList_.back().get());
  if (last) {
    member = last->copyForReading(context);
  } else {
    PVPathGraphic::Attributes attributes;
    attributes.fillColor = platform::Color::black();
    attributes.isClosed = true;
    attributes.isNonColorway = isNonColorway();
    member = PVPathGraphic::make(attributes, context);
  }
  member->setPath(outline);
  addGraphic(std::move(member));
}
