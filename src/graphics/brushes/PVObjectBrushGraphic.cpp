/*
 * Draws, measures, stores and copies a stroke that repeats one motif, the front entry of objects_,
 * at each placement in a packed table. make and copyMe go through initialize, while the property
 * list reader fills the same members itself; both paths end in resetBounds. The table stays as it
 * was filled, and later moves of the stroke collect in xform_, which applies after each placement.
 * Bounds, screen, PDF and object ID drawing get their placements from motifTransform, which leaves
 * out instances not to be shown, whereas PostScript output reads the table directly.
 */
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/services/PVPSContext.h"

#include "geometry/KeyedArchiving.h"
#include "geometry/PathPostScript.h"
#include "geometry/VectorFunctions.h"

#include "platform/drawing/Recording.h"
#include "platform/drawing/RecordingContext.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstring>

using platform::AffineTransform;
using platform::BezierPath;
using platform::GraphicsContext;
using platform::Rect;

namespace {

constexpr char kNumPointsKey[] = "k024";       // integer: how many placements the packed table holds
constexpr char kObjectCountKey[] = "k041";     // integer: how many motif graphics the entries claim
constexpr char kPlacementTableKey[] = "k042";  // data: the packed placement table, four values a point


constexpr std::size_t kStoredValueSize = 4;  // big-endian float32 per table value

// Values are narrowed to single precision, so a stroke read back can differ from the saved one in
// the last digits. The highest byte goes first whatever the machine's own order: 1.0 has the bits
// 0x3F800000 and is stored as 3F 80 00 00.
platform::PlistData packTable(const std::vector<double>& table)
{
  platform::PlistData data(table.size() * kStoredValueSize);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(table[i]));
    for (std::size_t b = 0; b < kStoredValueSize; ++b)
      data[i * kStoredValueSize + b] = static_cast<std::uint8_t>(bits >> (8 * (kStoredValueSize - 1 - b)));
  }
  return data;
}

// Reverses packTable. Bytes left over after the last whole value are ignored here, so the caller
// has to check the size first.
std::vector<double> unpackTable(const platform::PlistData& data)
{
  std::vector<double> table(data.size() / kStoredValueSize);
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < kStoredValueSize; ++b)
      bits = (bits << 8) | data[i * kStoredValueSize + b];
    table[i] = static_cast<double>(std::bit_cast<float>(bits));
  }
  return table;
}

// The six numbers stand in the order PostScript expects in a matrix, rounded to three decimals.
void writeConcat(PVPSStream& fp, const AffineTransform& transform)
{
  const platform::TransformStruct& m = transform.transformStruct();
  fp.write("[%.3f %.3f %.3f %.3f %.3f %.3f] concat\n", m.m11, m.m12, m.m21, m.m22, m.tX, m.tY);
}

}  // namespace

// --- Making and reading ------------------------------------------------------------

std::shared_ptr<PVObjectBrushGraphic> PVObjectBrushGraphic::make(
    std::vector<std::shared_ptr<PVGraphic>> objects, std::vector<double> table, std::int64_t count,
    std::optional<BezierPath> hilitePath, std::optional<BezierPath> pressureSpline,
    std::shared_ptr<PVBrush> selfBrush, std::int32_t blendMode, double alpha, bool isNonColorway)
{
  // The sign of count is tested before the cast, which would turn a negative count into a huge
  // size. Three instances need exactly 12 values; a count of 0 with an empty table is accepted and
  // gives a stroke that shows nothing.
  if (objects.empty() || !objects.front() || count < 0 || table.size() != static_cast<std::size_t>(count) * 4)
    return nullptr;
  auto graphic = create<PVObjectBrushGraphic>();
  graphic->initialize(std::move(objects), std::move(table), count, std::move(hilitePath), std::move(pressureSpline),
                      AffineTransform(), std::move(selfBrush), blendMode, alpha, isNonColorway);
  return graphic;
}

// The order matters: objects_ and the stroke parts must be in place before
// loadSelfBrushGraphicsList, which reads the motif and the brush, and resetBounds comes last
// because it needs the table, the count and xform_.
void PVObjectBrushGraphic::initialize(std::vector<std::shared_ptr<PVGraphic>> objects, std::vector<double> table,
                                      std::int64_t count, std::optional<BezierPath> hilitePath,
                                      std::optional<BezierPath> pressureSpline, AffineTransform xform,
                                      std::shared_ptr<PVBrush> selfBrush, std::int32_t blendMode, double alpha,
                                      bool isNonColorway)
{
  objects_ = std::move(objects);
  setStrokeParts(std::move(hilitePath), std::move(pressureSpline), std::move(selfBrush));
  loadSelfBrushGraphicsList();
  setBlendMode(blendMode);
  setAlpha(alpha);
  table_ = std::move(table);
  numPoints_ = count;
  flags_.put(flagStruct::kIsNonColorway, isNonColorway);
  xform_ = xform;
  if (PVGraphic* shown = motif())
    shown->setOwner(this);
  resetBounds();
}

// Gives the stroke's brush copy a list of the motif's members. The list shares the graphics with
// the group instead of copying them, and it stays empty when the motif is not a group.
void PVObjectBrushGraphic::loadSelfBrushGraphicsList()
{
  if (!selfBrush_)
    return;
  auto list = std::make_shared<PVDisplayList>();
  if (auto* group = dynamic_cast<PVGroupGraphic*>(motif())) {
    for (const std::shared_ptr<PVGraphic>& member : group->graphics()) {
      list->addGraphic(member);
      // Set after the member joins the list, so that the group ends up as its owner although the
      // list now holds it too.
      member->setOwner(group);
    }
  }
  selfBrush_->setGraphicsList(list);
}

std::shared_ptr<PVGraphic> PVObjectBrushGraphic::loadGraphicFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto graphic = createForReading<PVObjectBrushGraphic>(context);
  if (!graphic->readFromPropertyList(dict, context))
    return nullptr;
  return graphic;
}

// Returns false at the first count that disagrees with the data, after reporting the reason; the
// half-filled graphic is then dropped by the caller. On success there is at least one object, and
// table_ holds four values per point, the same rule that make enforces.
bool PVObjectBrushGraphic::readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  loadBaseGraphicFromPropertyListRepresentation(dict, context);

  const platform::PlistArray* entries = dict.array(kGraphicsEntriesKey);
  const std::optional<std::int64_t> objectCount = dict.integer(kObjectCountKey);
  if (!entries || !objectCount || *objectCount < 1 || static_cast<std::size_t>(*objectCount) != entries->size()) {
    context.reportProblem("An object brush stroke whose motif count does not match its motif was left out.");
    return false;
  }
  for (const platform::PlistValue& entry : *entries) {
    std::shared_ptr<PVGraphic> object = PVGraphicClassLoader::loadGraphic(entry, context);
    if (!object) {
      context.reportProblem("An object brush stroke with an unreadable motif was left out.");
      return false;
    }
    objects_.push_back(std::move(object));
  }

  const std::optional<std::int64_t> count = dict.integer(kNumPointsKey);
  const platform::PlistData* packed = dict.data(kPlacementTableKey);
  // The count comes from a file, so the data size is divided instead of the count being
  // multiplied, which could overflow. An instance takes 16 bytes: 48 bytes fit a count of 3, while
  // 50 bytes also give the quotient 3 but are refused for the remainder of 2.
  if (!count || *count < 0 || !packed ||
      packed->size() / (4 * kStoredValueSize) != static_cast<std::uint64_t>(*count) ||
      packed->size() % (4 * kStoredValueSize) != 0) {
    context.reportProblem(
        "An object brush stroke whose instance count does not match its instance table was left out.");
    return false;
  }
  table_ = unpackTable(*packed);
  numPoints_ = *count;

  const platform::PlistData* archivedXform = dict.data(kXformKey);
  // A missing or unreadable transform does not reject the stroke; it falls back to the identity.
  std::optional<AffineTransform> xform = archivedXform ? unarchiveTransform(*archivedXform) : std::nullopt;
  xform_ = xform.value_or(AffineTransform());
  if (motif())
    motif()->setOwner(this);
  // The brush is written without its graphics list, so the list is rebuilt from the motif, which
  // needs both the objects and the stroke parts to be read already.
  readStrokeParts(dict, context);
  loadSelfBrushGraphicsList();
  makeFlagsAgreeWithContent();
  resetBounds();
  return true;
}

// --- Instances and bounds -------------------------------------------------------------

bool PVObjectBrushGraphic::motifBoxIsDrawable() const
{
  const PVGraphic* shown = motif();
  if (!shown)
    return false;
  const Rect box = shown->bbox();
  // The comparisons with 0 also reject NaN sizes, but an infinite size would pass them and needs
  // the separate test.
  return box.size.width > 0 && box.size.height > 0 && std::isfinite(box.size.width) &&
         std::isfinite(box.size.height) && std::isfinite(box.origin.x) && std::isfinite(box.origin.y);
}

// The table holds all points first, then all angles, then all scales. With n = 3, points fill
// entries 0 to 5, angles 6 to 8 and scales 9 to 11, so instance 1 reads x and y from 2 and 3, its
// angle from 7 and its scale from 10.
std::optional<AffineTransform> PVObjectBrushGraphic::motifTransform(std::int64_t index) const
{
  if (index < 0 || index >= numPoints_)
    return std::nullopt;
  const auto n = static_cast<std::size_t>(numPoints_);
  const auto i = static_cast<std::size_t>(index);
  const double x = table_[2 * i];
  const double y = table_[2 * i + 1];
  const double angle = table_[2 * n + i];
  const double scale = table_[3 * n + i];
  // A scale of exactly 0.001 is still shown; zero and negative scales fall under the minimum and
  // are left out.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle) || !std::isfinite(scale) ||
      scale < kMinimumScale)
    return std::nullopt;
  // The calls read in reverse of their effect: a motif point is scaled first, then turned, then
  // moved. With scale 2, angle 0 and the point (10, 5), the motif point (1, 1) lands on (12, 7).
  AffineTransform transform;
  transform.translateBy(x, y);
  transform.rotateByRadians(angle);
  transform.scaleBy(scale);
  return transform;
}

std::optional<AffineTransform> PVObjectBrushGraphic::instanceTransform(std::int64_t index) const
{
  std::optional<AffineTransform> transform = motifTransform(index);
  // Appended, so that xform_ acts on the placed instance and not on the motif before its
  // placement.
  if (transform)
    transform->appendTransform(xform_);
  return transform;
}

// Joins the transformed motif boxes of the shown instances; the box stays empty when there are
// none. A turned instance adds the upright box around its turned box, so the result can be larger
// than what is painted.
void PVObjectBrushGraphic::resetBounds()
{
  Rect box;
  if (motifBoxIsDrawable()) {
    const Rect motifBox = motif()->bbox();
    for (std::int64_t i = 0; i < numPoints_; ++i) {
      if (std::optional<AffineTransform> transform = instanceTransform(i))
        box = platform::unionRect(box, boundsOfTransformedRect(*transform, motifBox));
    }
  }
  // Clips can hide parts of the instances, so the joined box serves only as the upper limit here.
  if (clipPaths_)
    box = approximateBboxByRenderingUsingMaximumBbox(box);
  setBbox(box);
}

// --- Owner of the motif -----------------------------------------------------------------

std::int64_t PVObjectBrushGraphic::positionOfGraphic(const PVGraphic& graphic) const
{
  return positionIn(objects_, graphic);
}

void PVObjectBrushGraphic::removeGraphic(PVGraphic& graphic)
{
  const std::int64_t position = positionOfGraphic(graphic);
  if (position == kNotFound)
    return;
  // This extra reference keeps the graphic alive after erase, which may drop the last other one,
  // so that its owner can still be cleared.
  std::shared_ptr<PVGraphic> held = objects_[static_cast<std::size_t>(position)];
  objects_.erase(objects_.begin() + position);
  held->setOwner(nullptr);
  resetBounds();
}

// Out-of-range positions are clamped to the ends. Inserting at 0 makes the new graphic the motif,
// which is why the bounds are computed again.
void PVObjectBrushGraphic::insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position)
{
  if (!graphic)
    return;
  position = std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(objects_.size()));
  // Must come before the move below, which leaves the pointer empty.
  graphic->setOwner(this);
  objects_.insert(objects_.begin() + position, std::move(graphic));
  resetBounds();
}

void PVObjectBrushGraphic::setBboxDirty()
{
  // The new box has to be in place before the change is announced.
  resetBounds();
  boundsChanged();
}

// --- Drawing ------------------------------------------------------------------------------

bool PVObjectBrushGraphic::usesTransparencyLayer() const
{
  // A layer lets the stroke be composited as a whole. Without one, two overlapping instances at
  // alpha 0.5 would cover 0.75 where they overlap.
  return hasShadow() || blendMode_ != 0 || alpha_ < 1;
}

// Expects xform_ to be on the context already, so only the placement is concatenated for each
// instance. rect is still in the space outside xform_, and therefore the way back to motif space
// has to undo both transforms.
void PVObjectBrushGraphic::drawInstances(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect,
                                         bool objectIDs)
{
  if (!motifBoxIsDrawable())
    return;
  PVGraphic& shown = *motif();
  for (std::int64_t i = 0; i < numPoints_; ++i) {
    std::optional<AffineTransform> transform = motifTransform(i);
    if (!transform)
      continue;
    AffineTransform toMotif = *transform;
    toMotif.appendTransform(xform_);
    // An xform_ that squashes the stroke flat has no inverse; such an instance is skipped.
    if (!toMotif.invert())
      continue;
    context.saveGraphicsState();
    context.concatTransform(*transform);
    // Hands the motif the redraw area in its own coordinates. For a scale of 2 at (10, 0) and an
    // identity xform_, a rect from x = 10 to 30 becomes 0 to 10.
    const Rect motifRect = boundsOfTransformedRect(toMotif, rect);
    if (objectIDs)
      shown.objectIDDrawMe(context, options, motifRect);
    else
      shown.drawMe(context, options, motifRect);
    context.restoreGraphicsState();
  }
}

// Like drawInstances, expects xform_ to be on the context already. The motif is drawn once into a
// recording, however many instances there are.
void PVObjectBrushGraphic::stampRecordedMotif(GraphicsContext& context, const PVDrawOptions& options)
{
  if (!motifBoxIsDrawable())
    return;
  PVGraphic& shown = *motif();
  // The one recording serves every instance, so the motif is drawn with a huge rect to keep it
  // from leaving out members outside some redraw area.
  std::shared_ptr<const platform::Recording> recording = platform::RecordingContext::record(
      shown.bbox(), 1, [&shown, &options](GraphicsContext& c) { shown.drawMe(c, options, hugeRect()); });
  if (!recording)
    return;
  for (std::int64_t i = 0; i < numPoints_; ++i) {
    if (std::optional<AffineTransform> transform = motifTransform(i))
      context.drawRecording(*recording, *transform);
  }
}

void PVObjectBrushGraphic::drawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  drawWithFrame(context, options, rect, usesTransparencyLayer(), [this, &options, &rect](GraphicsContext& c) {
    c.concatTransform(xform_);
    if (options.drawingToPDF)
      stampRecordedMotif(c, options);
    else
      drawInstances(c, options, rect, false);
  });
}

// Picks up visibility, culling and clipping itself because it does not go through drawWithFrame,
// and it uses no transparency layer.
void PVObjectBrushGraphic::objectIDDrawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  if (!isVisible() || !platform::intersectsRect(bbox(), rect))
    return;
  context.saveGraphicsState();
  // Clips come before xform_ is concatenated: xformMe has already transformed the clip paths, so
  // xform_ would move them a second time.
  clipToStrokeClips(context);
  context.concatTransform(xform_);
  drawInstances(context, options, rect, true);
  context.restoreGraphicsState();
}

// --- PostScript ------------------------------------------------------------------------------

void PVObjectBrushGraphic::countElements(ElementCount& count) const
{
  if (!isVisible())
    return;
  // The motif counts once whatever the number of instances, matching psDrawMe, which writes its
  // procedures once and repeats only the form call.
  if (const PVGraphic* shown = motif())
    shown->countElements(count);
  ++count.numObjects;
  ++count.numObjectBrushes;
  count.numClips += clipPaths_ ? static_cast<std::int64_t>(clipPaths_->size()) : 0;
}

// Writes the motif's procedures into an array of their own, then a procedure for the stroke that
// defines a form running this array and executes the form once per instance. The motif has to be
// written first, since its output goes to whatever array the context names as current.
void PVObjectBrushGraphic::psDrawMe(PVPSContext& context) const
{
  if (!isVisible() || !context.fp || !motif())
    return;
  PVPSStream& fp = *context.fp;
  const std::int64_t arrayNumber = context.arrayIndex++;
  const std::int64_t formNumber = context.formIndex;
  const std::string outerArray = context.currentObjectArray;
  const std::int64_t outerCounter = context.currentObjectCounter;
  const Rect box = motif()->bbox();

  fp.write("arrayDict begin\n");
  fp.write("/displayArray%" PRId64 "  1 array def\n", arrayNumber);
  context.currentObjectArray = "displayArray" + std::to_string(arrayNumber);
  context.currentObjectCounter = 0;
  motif()->psDrawMe(context);

  // The stroke's procedure is numbered after the motif's: the motif took
  // the numbers from objectIndex on, and a procedure defined again under
  // one of them would replace a motif member by the stroke, which then
  // runs itself without end.
  const std::int64_t objectNumber = context.objectIndex;
  fp.write("objDict begin\n");
  fp.write("/PROC%" PRId64 " {\n", objectNumber);
  fp.write("formDict begin\n");
  fp.write("/FORM%" PRId64 " <<\n", formNumber);
  fp.write("/FormType 1\n");
  // PostScript wants two opposite corners, not a size: origin (10, 20) with size 30 by 40 gives
  // [10 20 40 60].
  fp.write("/BBox [%.3f %.3f %.3f %.3f]\n", box.origin.x, box.origin.y, box.origin.x + box.size.width,
           box.origin.y + box.size.height);
  fp.write("/Matrix matrix\n");
  // execform pushes the form dictionary before it runs PaintProc; pop removes it, and forall then
  // runs each entry of the motif's array.
  fp.write("/PaintProc { pop displayArray%" PRId64 " { cvx exec } forall }\n", arrayNumber);
  fp.write(">> def\n");
  fp.write("end\n");
  fp.write("gsave\n");
  // Clips are written before xform_ for the same reason as in objectIDDrawMe.
  if (clipPaths_)
    clipPathsToPS(*clipPaths_, context.clipIndex, fp);
  writeConcat(fp, xform_);
  const auto n = static_cast<std::size_t>(numPoints_);
  for (std::size_t i = 0; i < n; ++i) {
    // Every instance is written, whatever its scale, as the form call.
    AffineTransform transform;
    transform.translateBy(table_[2 * i], table_[2 * i + 1]);
    transform.rotateByRadians(table_[2 * n + i]);
    transform.scaleBy(table_[3 * n + i]);
    fp.write("gsave\n");
    writeConcat(fp, transform);
    fp.write("FORM%" PRId64 " execform\n", formNumber);
    fp.write("grestore\n");
  }
  fp.write("grestore\n");
  fp.write("} bind def\n");
  fp.write("end\n");

  // Restored before placeProcedure, so that the stroke's procedure is entered in the enclosing
  // array and not in the motif's own.
  context.currentObjectArray = outerArray;
  context.currentObjectCounter = outerCounter;
  context.placeProcedure(objectNumber);
  ++context.formIndex;
  // Closes arrayDict, opened at the top. The two earlier ends belong to formDict, inside the
  // procedure, and to objDict.
  fp.write("end\n");
  context.incrementProgressPanel();
}

// --- Attributes passed to the motif ----------------------------------------------------------

void PVObjectBrushGraphic::reportOtherAttributes(AttributeRecord& record) const
{
  if (const PVGraphic* shown = motif())
    shown->reportOtherAttributes(record);
}

std::int64_t PVObjectBrushGraphic::primitiveCount() const
{
  return motif() ? motif()->primitiveCount() : 0;
}

void PVObjectBrushGraphic::setIsGuideline(bool on)
{
  if (motif())
    motif()->setIsGuideline(on);
  PVGraphic::setIsGuideline(on);
}

void PVObjectBrushGraphic::setLocked(bool on)
{
  PVGraphic::setLocked(on);
  if (motif())
    motif()->setLocked(on);
}

void PVObjectBrushGraphic::setDate()
{
  PVGraphic::setDate();
  if (motif())
    motif()->setDate();
}

void PVObjectBrushGraphic::clearDate()
{
  PVGraphic::clearDate();
  if (motif())
    motif()->clearDate();
}

void PVObjectBrushGraphic::setDateToDate(const std::optional<Date>& date)
{
  PVGraphic::setDateToDate(date);
  if (motif())
    motif()->setDateToDate(date);
}

void PVObjectBrushGraphic::matchToColorSpace(const platform::ColorSpacePtr& space, bool ask)
{
  if (motif())
    motif()->matchToColorSpace(space, ask);
  PVGraphic::matchToColorSpace(space, ask);
}

void PVObjectBrushGraphic::convertToNonColorway()
{
  setIsNonColorway(true);
  if (motif())
    motif()->convertToNonColorway();
}

void PVObjectBrushGraphic::convertToColorwayWithColorwayManager(PVColorwayManager& table)
{
  setIsNonColorway(false);
  if (motif())
    motif()->convertToColorwayWithColorwayManager(table);
}

void PVObjectBrushGraphic::releaseResources()
{
  // reacquireResources makes the same test, so the two calls stay paired as long as the flag does
  // not change between them. The motif is released before the stroke and reacquired after it.
  if (isNonColorway())
    return;
  if (motif())
    motif()->releaseResources();
  PVGraphic::releaseResources();
}

void PVObjectBrushGraphic::reacquireResources()
{
  if (isNonColorway())
    return;
  PVGraphic::reacquireResources();
  if (motif())
    motif()->reacquireResources();
}

// The flag passed in is ignored and the motif is always asked with true. shared_from_this requires
// that the stroke is already held by a shared_ptr.
void PVObjectBrushGraphic::addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool)
{
  list.push_back(shared_from_this());
  if (motif())
    motif()->addSelfToFlatListArray(list, true);
}

bool PVObjectBrushGraphic::isPath() const
{
  if (!motif())
    return false;
  // One path among the flattened members is enough for the whole stroke to count as a path.
  const std::vector<std::shared_ptr<PVGraphic>> members = motif()->flatChildrenList();
  return std::any_of(members.begin(), members.end(), [](const auto& member) { return member && member->isPath(); });
}

// --- Point on the graphic -----------------------------------------------------------------

platform::Point PVObjectBrushGraphic::pointOnGraphic() const
{
  // Without instances the table is empty, so reading its first two entries would run past its end.
  if (numPoints_ < 1)
    return xform_.transformPoint({});
  return xform_.transformPoint({table_[0], table_[1]});
}

// --- Copying and transforming ------------------------------------------------------------

std::shared_ptr<PVGraphic> PVObjectBrushGraphic::copyMe()
{
  std::vector<std::shared_ptr<PVGraphic>> objects;
  for (const std::shared_ptr<PVGraphic>& object : objects_) {
    std::shared_ptr<PVGraphic> copy = object->copyMe();
    // One object that cannot be copied abandons the whole copy, so no stroke with part of its
    // objects is returned.
    if (!copy)
      return nullptr;
    objects.push_back(std::move(copy));
  }
  auto copy = create<PVObjectBrushGraphic>();
  // The copy needs its own brush: initialize gives the brush a new graphics list, and with a
  // shared brush the original's list would be replaced by the copy's members.
  copy->initialize(std::move(objects), table_, numPoints_, hilitePath_, pressureSpline_, xform_,
                   selfBrush_ ? selfBrush_->lightweightCopyMe() : nullptr, blendMode_, alpha_, isNonColorway());
  // Clips and the shadow are not among initialize's parameters, so they are carried over
  // separately.
  if (clipPaths_) {
    for (const BezierPath& clip : *clipPaths_)
      copy->addClip(clip);
  }
  if (const PVShadow* held = shadow())
    copy->setShadow(platform::Shadow{held->unscaledOffset(), held->unscaledBlurRadius(), held->shadowColor()});
  return copy;
}

void PVObjectBrushGraphic::xformMe(const AffineTransform& transform, int type)
{
  xformStrokeParts(transform, type);
  // Appending makes the newest transform act last. After a scaling by 2 and then a move by (5, 0),
  // an instance at (10, 0) in the table appears at (25, 0), while the table still says 10.
  xform_.appendTransform(transform);
  resetBounds();
}

// --- Property list ---------------------------------------------------------------------------

platform::PlistDictionary PVObjectBrushGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  platform::PlistDictionary dict = PVGraphic::propertyListRepresentation(context);
  platform::PlistArray objects;
  for (const std::shared_ptr<PVGraphic>& object : objects_)
    objects.emplace_back(object->propertyListRepresentation(context));
  dict[kObjectCountKey] = static_cast<std::int64_t>(objects_.size());
  dict[kGraphicsEntriesKey] = std::move(objects);
  dict[kNumPointsKey] = numPoints_;
  dict[kPlacementTableKey] = packTable(table_);
  dict[kXformKey] = archiveTransform(xform_);
  // Must run before the lookup below, which finds the brush entry this call writes.
  writeStrokeParts(dict);
  if (platform::PlistDictionary* brush = selfBrush_ ? dict[kStrokeBrushKey].asDictionary() : nullptr) {
    // The motif is stored once, under kGraphicsEntriesKey.
    brush->erase(kGraphicsListKey);
  }
  return dict;
}
