#include "platform/text/FontCatalog.h"

#include "platform/text/GuiApplication.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <set>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

QString toQt(std::string_view text)
{
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool containsIgnoringCase(std::string_view text, std::string_view word)
{
  if (word.size() > text.size())
    return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (equalsIgnoringCase(text.substr(i, word.size()), word))
      return true;
  }
  return false;
}

std::string withoutSpaces(std::string_view text)
{
  std::string result;
  for (char c : text) {
    if (c != ' ')
      result += c;
  }
  return result;
}

std::uint16_t bigEndian16(const QByteArray& table, qsizetype at)
{
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(table[at]) << 8) |
                                    static_cast<std::uint8_t>(table[at + 1]));
}

// A PostScript name is printable ASCII without spaces or delimiters.
bool isPostScriptName(const std::string& name)
{
  if (name.empty() || name.size() > 127)
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c > 32 && c < 127 && !std::strchr("[](){}<>/%", c);
  });
}

// Name 6 of the font's "name" table (Windows Unicode or Macintosh Roman
// records); empty when the font has none, as Type 1 fonts do.
std::string postScriptNameFromTable(const QByteArray& table)
{
  if (table.size() < 6)
    return {};
  const std::uint16_t count = bigEndian16(table, 2);
  const std::uint16_t storage = bigEndian16(table, 4);
  for (std::uint16_t i = 0; i < count; ++i) {
    const qsizetype record = 6 + qsizetype(i) * 12;
    if (record + 12 > table.size())
      return {};
    const std::uint16_t platformId = bigEndian16(table, record);
    const std::uint16_t nameId = bigEndian16(table, record + 6);
    const std::uint16_t length = bigEndian16(table, record + 8);
    const qsizetype offset = qsizetype(storage) + bigEndian16(table, record + 10);
    if (nameId != 6 || offset + length > table.size())
      continue;
    std::string name;
    if (platformId == 3 || platformId == 0) {
      for (qsizetype k = 0; k + 1 < length; k += 2) {
        const std::uint16_t unit = bigEndian16(table, offset + k);
        name += unit < 128 ? static_cast<char>(unit) : '?';
      }
    } else if (platformId == 1) {
      name.assign(table.constData() + offset, length);
    }
    if (isPostScriptName(name))
      return name;
  }
  return {};
}

std::string synthesizedPostScriptName(const std::string& family, const std::string& face)
{
  std::string name = withoutSpaces(family);
  if (!isRegularFaceName(face)) {
    name += '-';
    name += withoutSpaces(face);
  }
  return name;
}

// A face as the font database gives it, listed under `family`.
FontRecordPtr recordFromRawFont(const QRawFont& raw, const std::string& family)
{
  FontRecord record;
  record.family = family;
  std::string inDatabase = raw.familyName().toStdString();
  if (inDatabase != family)
    record.databaseFamily = std::move(inDatabase);
  record.face = raw.styleName().toStdString();
  record.weight = raw.weight();
  record.italic = raw.style() != QFont::StyleNormal;
  record.postScriptName = postScriptNameFromTable(raw.fontTable("name"));
  if (record.postScriptName.empty())
    record.postScriptName = synthesizedPostScriptName(record.family, record.face);
  return std::make_shared<const FontRecord>(std::move(record));
}

QRawFont rawFontOf(std::string_view family, std::string_view face)
{
  QFont font = QFontDatabase::font(toQt(family), toQt(face), 12);
  // Outlines as designed: hinting would only distort them (and cost time).
  font.setHintingPreference(QFont::PreferNoHinting);
  return QRawFont::fromFont(font);
}

// Qt marks closed contours by a line back to their start; the program's paths
// close them with a close element instead.
void closeSubpath(BezierPath& path, int subpathStart)
{
  if (subpathStart < 0 || subpathStart >= path.elementCount())
    return;
  const Point start = path.element(subpathStart).points[0];
  const int last = path.elementCount() - 1;
  if (last == subpathStart)
    return;
  const BezierPath::Element& end = path.element(last);
  const Point endPoint = end.kind == PathElement::CurveTo ? end.points[2] : end.points[0];
  if (endPoint != start)
    return;
  if (end.kind == PathElement::LineTo)
    path.removeElementAtIndex(last);
  path.closePath();
}

// Qt's outline (y down, in pixels of the raw font) as a path in points, y up.
BezierPath pathFromQt(const QPainterPath& outline, double scale)
{
  BezierPath path;
  path.setWindingRule(WindingRule::NonZero);
  auto point = [scale](const QPainterPath::Element& e) { return Point{e.x * scale, -e.y * scale}; };
  int subpathStart = -1;
  for (int i = 0; i < outline.elementCount(); ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    if (e.isMoveTo()) {
      closeSubpath(path, subpathStart);
      subpathStart = path.elementCount();
      path.moveTo(point(e));
    } else if (e.isLineTo()) {
      path.lineTo(point(e));
    } else if (e.isCurveTo() && i + 2 < outline.elementCount()) {
      const Point c1 = point(e);
      const Point c2 = point(outline.elementAt(i + 1));
      const Point end = point(outline.elementAt(i + 2));
      path.curveTo(end, c1, c2);
      i += 2;
    }
  }
  closeSubpath(path, subpathStart);
  return path;
}

// Qt names a family that several foundries make "Family [foundry]", once for
// each foundry: the same design, often once as OpenType and once as Type 1,
// and fontconfig may even split one set of files between two foundries
// ("UKWN" for the upright faces, "URW " for the italics). Answers the
// family's own name for each such name Qt gives; a family one foundry
// makes keeps its name and is not among them.
std::map<std::string, std::string, std::less<>> namesOfFoundryFamilies(const QStringList& families)
{
  std::map<QString, std::vector<QString>> byOwnName;
  for (const QString& family : families) {
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    if (bracket > 0 && family.endsWith(QLatin1Char(']')))
      byOwnName[family.left(bracket).trimmed()].push_back(family);
  }
  std::map<std::string, std::string, std::less<>> result;
  for (const auto& [own, named] : byOwnName) {
    // Qt adds the foundry only where several make the family.
    if (named.size() < 2)
      continue;
    for (const QString& family : named)
      result.emplace(family.toStdString(), own.toStdString());
  }
  return result;
}

// The faces of one family as the list offers them: each face name once,
// from the foundry that makes it best.
struct ListedFamily {
  struct Choice {
    QRawFont raw;
    bool hasTables = false;
    qsizetype foundryFaces = 0;
  };
  std::string name;
  std::vector<QString> faceOrder;
  std::map<QString, Choice> faces;

  void offer(const QString& face, Choice choice)
  {
    auto known = faces.find(face);
    if (known == faces.end()) {
      faceOrder.push_back(face);
      faces.emplace(face, std::move(choice));
    } else if (std::tie(choice.hasTables, choice.foundryFaces) >
               std::tie(known->second.hasTables, known->second.foundryFaces)) {
      known->second = std::move(choice);
    }
  }
};

}  // namespace

std::string FontRecord::displayName() const
{
  return isRegularFaceName(face) || face.empty() ? family : family + " " + face;
}

bool isRegularFaceName(std::string_view face)
{
  for (std::string_view regular : {"Regular", "Book", "Roman", "Normal", "Plain", "Standard"}) {
    if (equalsIgnoringCase(face, regular))
      return true;
  }
  return false;
}

// A glyph's outline at one font unit to the point, and its bounds() as an
// extent where its placed copies' bounds follow from it (see
// BezierPath::hullExtent()).
struct CatalogOutline {
  BezierPath path;
  std::optional<PathExtent> hullExtent;
};

// What the catalogue keeps of one face for its glyphs: the raw font at a
// pixel size of one em in font units, so outlines and advances come out
// exact and unhinted and only need scaling, and the outlines and advances
// already asked for (Qt hints every outline it loads, which costs far more
// than scaling a kept one, and text repeats its letters).
struct CatalogFaceGlyphs {
  QRawFont raw;
  // raw.unitsPerEm(), asked once: glyph after glyph scales by it. 0 where
  // `raw` is not valid.
  double unitsPerEm = 0;
  std::unordered_map<std::uint32_t, CatalogOutline> outlines;
  // None where Qt answers no advance.
  std::unordered_map<std::uint32_t, std::optional<QPointF>> advances;
};

namespace {

// The steps that take a unit outline to `size` points at `offset`, and then
// through `then` when given; room for one step more, a page's.
struct OutlineSteps {
  std::array<AffineTransform, 4> steps;
  std::size_t count = 0;
  std::span<const AffineTransform> span() const { return {steps.data(), count}; }
};

// `glyphs` gives the scale from font units; an empty outline has no points
// to scale and passes none. Made for every glyph placed, so the steps are
// written in place rather than returned from calls.
OutlineSteps outlineSteps(const CatalogFaceGlyphs* glyphs, double size, Point offset, const AffineTransform* then)
{
  OutlineSteps s;
  if (glyphs && glyphs->unitsPerEm > 0) {
    const double scale = size / glyphs->unitsPerEm;
    s.steps[s.count++] = AffineTransform(TransformStruct{scale, 0, 0, scale, 0, 0});
  }
  s.steps[s.count++] = AffineTransform(TransformStruct{1, 0, 0, 1, offset.x, offset.y});
  if (then)
    s.steps[s.count++] = *then;
  return s;
}

// Appends the unit outline scaled to `size` points and moved by `offset`,
// each point then taken through `then` when given: the same two steps,
// point by point, as scaling the outline and then moving it, so the points
// come out the same to the last bit.
void appendScaledOutline(BezierPath& path, const BezierPath& outline, const CatalogFaceGlyphs& glyphs, double size,
                         Point offset, const AffineTransform* then)
{
  const OutlineSteps steps = outlineSteps(outline.isEmpty() ? nullptr : &glyphs, size, offset, then);
  path.appendPath(outline, steps.span());
}

// Adds a point as BezierPath::bounds() does: one that is not finite counts
// for nothing, and of equal values the first met stays.
void addToExtent(std::optional<PathExtent>& extent, Point p)
{
  if (!std::isfinite(p.x) || !std::isfinite(p.y))
    return;
  if (!extent) {
    extent = PathExtent{p.x, p.y, p.x, p.y};
    return;
  }
  extent->minX = std::min(extent->minX, p.x);
  extent->minY = std::min(extent->minY, p.y);
  extent->maxX = std::max(extent->maxX, p.x);
  extent->maxY = std::max(extent->maxY, p.y);
}

// The bounds() of a placed glyph, a move to `start`, the outline through
// `steps` and a move to `end`, without walking its points: the outline's
// ends come from its kept extent. None where that does not give every bit.
std::optional<PathExtent> placedExtent(Point start, const std::optional<PathExtent>& unitExtent, bool noOutline,
                                       const OutlineSteps& steps, Point end)
{
  std::optional<PathExtent> extent;
  addToExtent(extent, start);
  if (!noOutline) {
    const std::optional<PathExtent> outline = unitExtent ? unitExtent->transformed(steps.span()) : std::nullopt;
    if (!outline)
      return std::nullopt;
    // In walking order: the outline's ends come after the start and before
    // the end, so a tie keeps the same point.
    addToExtent(extent, {outline->minX, outline->minY});
    addToExtent(extent, {outline->maxX, outline->maxY});
  }
  addToExtent(extent, end);
  return extent;
}

}  // namespace

// Faces are found by family and face name; looking one up builds no string.
struct CatalogFaceKeyLess {
  using is_transparent = void;
  using Key = std::pair<std::string_view, std::string_view>;
  static Key view(const std::pair<std::string, std::string>& key) { return {key.first, key.second}; }
  static Key view(const Key& key) { return key; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const
  {
    return view(a) < view(b);
  }
};

struct FontCatalog::Impl {
  bool built = false;
  bool usable = false;
  QGuiApplication* application = nullptr;
  std::vector<FontRecordPtr> records;
  // The family's own name of each name Qt gives a foundry's share of a
  // family several foundries make (see namesOfFoundryFamilies()).
  std::map<std::string, std::string, std::less<>> ownFamilyNames;
  // Faces another foundry's face of the same family and name stands for
  // in the list; they still answer look-ups when laid-out text uses them.
  std::vector<FontRecordPtr> unlisted;
  // Every face by its family and face name in the list, and by the font
  // database's family name and its face name.
  std::map<std::pair<std::string, std::string>, FontRecordPtr, CatalogFaceKeyLess> listedFaces;
  std::map<std::pair<std::string, std::string>, FontRecordPtr, CatalogFaceKeyLess> byDatabaseFace;
  std::map<std::string, FontRecordPtr, std::less<>> byPostScriptName;
  std::map<std::string, FontRecordPtr, std::less<>> byDisplayName;
  // Qt's matching of missing names, by name.
  std::map<std::string, FontRecordPtr, std::less<>> substitutes;
  std::set<std::string, std::less<>> unknownNames;
  std::map<std::pair<std::string, std::string>, CatalogFaceGlyphs, CatalogFaceKeyLess> faceGlyphs;
  // Text asks for one face glyph after glyph: the last one found is tried
  // first.
  CatalogFaceGlyphs* lastFaceGlyphs = nullptr;
  const std::pair<std::string, std::string>* lastFaceKey = nullptr;
  // The kept outlines of all faces together; all are let go when they pass
  // kMaxOutlines.
  static constexpr std::size_t kMaxOutlines = 20000;
  std::size_t outlineCount = 0;

  void ensureBuilt();
  void add(const FontRecordPtr& record);
  // The name a family Qt names is listed under.
  std::string ownFamilyName(const std::string& inDatabase) const
  {
    auto found = ownFamilyNames.find(inDatabase);
    return found == ownFamilyNames.end() ? inDatabase : found->second;
  }
  void forget();
  CatalogFaceGlyphs& glyphsOf(const FontRecord& face);
  QRawFont& rawFont(const FontRecord& face) { return glyphsOf(face).raw; }
  const BezierPath& unitOutline(const FontRecord& face, std::uint32_t glyph)
  {
    return unitOutline(glyphsOf(face), glyph).path;
  }
  const CatalogOutline& unitOutline(CatalogFaceGlyphs& glyphs, std::uint32_t glyph);
  // The advance in font units, y down as Qt answers it.
  std::optional<QPointF> unitAdvance(CatalogFaceGlyphs& glyphs, std::uint32_t glyph);
  // The advance at `size` points, y up; zero where Qt answers none.
  Point scaledAdvance(CatalogFaceGlyphs& glyphs, std::uint32_t glyph, double size);
};

const CatalogOutline& FontCatalog::Impl::unitOutline(CatalogFaceGlyphs& glyphs, std::uint32_t glyph)
{
  auto found = glyphs.outlines.find(glyph);
  if (found != glyphs.outlines.end())
    return found->second;
  if (outlineCount >= kMaxOutlines) {
    for (auto& [key, kept] : faceGlyphs)
      kept.outlines.clear();
    outlineCount = 0;
  }
  BezierPath outline;
  outline.setWindingRule(WindingRule::NonZero);
  // Glyph numbers of the font formats Qt reads are 16 bits.
  if (glyphs.raw.isValid() && glyph != 0 && glyph <= 0xFFFF)
    outline = pathFromQt(glyphs.raw.pathForGlyph(glyph), 1);
  ++outlineCount;
  // A placed copy starts with a move of its own, so the outline's extent
  // serves only when the outline starts with one too: a segment before any
  // move would count the origin alone.
  const bool startsWithMove = outline.isEmpty() || outline.elements().kind(0) == PathElement::MoveTo;
  const std::optional<PathExtent> hullExtent = startsWithMove ? outline.hullExtent() : std::nullopt;
  return glyphs.outlines.emplace(glyph, CatalogOutline{std::move(outline), hullExtent}).first->second;
}

std::optional<QPointF> FontCatalog::Impl::unitAdvance(CatalogFaceGlyphs& glyphs, std::uint32_t glyph)
{
  auto found = glyphs.advances.find(glyph);
  if (found != glyphs.advances.end())
    return found->second;
  const QList<QPointF> advances = glyphs.raw.advancesForGlyphIndexes(
      QList<quint32>{glyph}, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
  const std::optional<QPointF> advance =
      advances.isEmpty() ? std::nullopt : std::optional<QPointF>(advances.front());
  // Advances are few (one per glyph of a face) and small: they stay.
  glyphs.advances.emplace(glyph, advance);
  return advance;
}

Point FontCatalog::Impl::scaledAdvance(CatalogFaceGlyphs& glyphs, std::uint32_t glyph, double size)
{
  if (glyphs.unitsPerEm <= 0 || glyph > 0xFFFF)
    return {};
  const std::optional<QPointF> advance = unitAdvance(glyphs, glyph);
  if (!advance)
    return {};
  const double scale = size / glyphs.unitsPerEm;
  return {advance->x() * scale, -advance->y() * scale};
}

void FontCatalog::Impl::forget()
{
  built = false;
  records.clear();
  ownFamilyNames.clear();
  unlisted.clear();
  listedFaces.clear();
  byDatabaseFace.clear();
  byPostScriptName.clear();
  byDisplayName.clear();
  substitutes.clear();
  unknownNames.clear();
  faceGlyphs.clear();
  lastFaceGlyphs = nullptr;
  outlineCount = 0;
}

void FontCatalog::Impl::add(const FontRecordPtr& record)
{
  // Each face of a family is offered once.
  const bool listed = listedFaces.emplace(std::pair{record->family, record->face}, record).second;
  (listed ? records : unlisted).push_back(record);
  byDatabaseFace.emplace(std::pair{record->familyInDatabase(), record->face}, record);
  byPostScriptName.emplace(record->postScriptName, record);
  byDisplayName.emplace(record->displayName(), record);
  unknownNames.erase(record->postScriptName);
  unknownNames.erase(record->displayName());
}

void FontCatalog::Impl::ensureBuilt()
{
  if (built) {
    // Without fonts only while a non-GUI application object is in the way.
    if (usable || QCoreApplication::instance())
      return;
    forget();
  }
  built = true;
  usable = ensureGuiApplication();
  if (!usable)
    return;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app != application) {
    // Fonts of an application object that goes away must not be used later.
    application = app;
    QObject::connect(app, &QObject::destroyed, [this] {
      forget();
      application = nullptr;
    });
  }
  const QStringList families = QFontDatabase::families();
  ownFamilyNames = namesOfFoundryFamilies(families);
  std::vector<ListedFamily> listed;
  std::map<std::string, std::size_t, std::less<>> listedAt;
  for (const QString& family : families) {
    if (QFontDatabase::isPrivateFamily(family))
      continue;
    std::vector<std::pair<QString, QRawFont>> faces;
    for (const QString& style : QFontDatabase::styles(family)) {
      QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
      // A listed style that Qt resolves to another face cannot be asked for
      // by its name, so it is left out.
      if (raw.isValid() && raw.familyName() == family && raw.styleName() == style)
        faces.emplace_back(style, std::move(raw));
    }
    const std::string name = ownFamilyName(family.toStdString());
    const auto [at, isNew] = listedAt.emplace(name, listed.size());
    if (isNew)
      listed.push_back({name, {}, {}});
    for (auto& [style, raw] : faces) {
      const bool hasTables = !raw.fontTable("head").isEmpty();
      listed[at->second].offer(style, {std::move(raw), hasTables, static_cast<qsizetype>(faces.size())});
    }
  }
  for (const ListedFamily& family : listed)
    for (const QString& face : family.faceOrder)
      add(recordFromRawFont(family.faces.at(face).raw, family.name));
}

CatalogFaceGlyphs& FontCatalog::Impl::glyphsOf(const FontRecord& face)
{
  // By the database's name: two foundries' faces of one name are two faces.
  const std::string& family = face.familyInDatabase();
  if (lastFaceGlyphs && lastFaceKey->first == family && lastFaceKey->second == face.face)
    return *lastFaceGlyphs;
  auto found = faceGlyphs.find(std::pair<std::string_view, std::string_view>(family, face.face));
  if (found == faceGlyphs.end()) {
    QRawFont raw;
    if (usable) {
      raw = rawFontOf(family, face.face);
      if (raw.isValid() && raw.familyName().toStdString() == family && raw.unitsPerEm() > 0)
        raw.setPixelSize(raw.unitsPerEm());
      else
        raw = QRawFont();
    }
    const double unitsPerEm = raw.isValid() ? raw.unitsPerEm() : 0;
    found = faceGlyphs.emplace(std::pair{family, face.face}, CatalogFaceGlyphs{raw, unitsPerEm, {}, {}}).first;
  }
  lastFaceKey = &found->first;
  lastFaceGlyphs = &found->second;
  return found->second;
}

FontCatalog& FontCatalog::shared()
{
  static FontCatalog* catalog = new FontCatalog();
  return *catalog;
}

FontCatalog::FontCatalog() : impl_(std::make_unique<Impl>()) {}
FontCatalog::~FontCatalog() = default;

const std::vector<FontRecordPtr>& FontCatalog::records()
{
  impl_->ensureBuilt();
  return impl_->records;
}

std::vector<std::string> FontCatalog::families()
{
  std::vector<std::string> result;
  for (const FontRecordPtr& record : records()) {
    if (std::find(result.begin(), result.end(), record->family) == result.end())
      result.push_back(record->family);
  }
  return result;
}

std::vector<FontRecordPtr> FontCatalog::membersOfFamily(std::string_view family)
{
  std::vector<FontRecordPtr> members;
  for (const FontRecordPtr& record : records()) {
    if (record->family == family)
      members.push_back(record);
  }
  // A family left out of the list still has its faces: a text set in one of
  // them offers the others to change to.
  if (members.empty())
    for (const FontRecordPtr& record : impl_->unlisted)
      if (record->family == family)
        members.push_back(record);
  // A fixed order whatever order the font database lists the faces in.
  std::stable_sort(members.begin(), members.end(), [](const FontRecordPtr& a, const FontRecordPtr& b) {
    if (a->weight != b->weight)
      return a->weight < b->weight;
    if (a->italic != b->italic)
      return !a->italic;
    return a->face < b->face;
  });
  return members;
}

FontRecordPtr FontCatalog::withPostScriptName(std::string_view name)
{
  impl_->ensureBuilt();
  auto found = impl_->byPostScriptName.find(name);
  return found == impl_->byPostScriptName.end() ? nullptr : found->second;
}

FontRecordPtr FontCatalog::withName(std::string_view name)
{
  if (FontRecordPtr exact = withPostScriptName(name))
    return exact;
  auto display = impl_->byDisplayName.find(name);
  if (display != impl_->byDisplayName.end())
    return display->second;
  if (impl_->unknownNames.count(name))
    return nullptr;
  for (const FontRecordPtr& record : records()) {
    if (equalsIgnoringCase(record->postScriptName, name) || equalsIgnoringCase(record->displayName(), name))
      return record;
  }
  impl_->unknownNames.emplace(name);
  return nullptr;
}

FontRecordPtr FontCatalog::withFamilyAndFace(std::string_view family, std::string_view face)
{
  impl_->ensureBuilt();
  auto found = impl_->listedFaces.find(std::pair{family, face});
  return found == impl_->listedFaces.end() ? nullptr : found->second;
}

FontRecordPtr FontCatalog::regularMemberOfFamily(std::string_view family)
{
  FontRecordPtr best;
  auto score = [](const FontRecord& r) {
    return (r.italic ? 10000 : 0) + std::abs(r.weight - 400) * 2 + (isRegularFaceName(r.face) ? 0 : 1);
  };
  for (const FontRecordPtr& record : membersOfFamily(family)) {
    if (!best || score(*record) < score(*best))
      best = record;
  }
  return best;
}

FontRecordPtr FontCatalog::resolvedFace(std::string_view family, std::string_view face)
{
  impl_->ensureBuilt();
  auto known = impl_->byDatabaseFace.find(std::pair{family, face});
  if (known != impl_->byDatabaseFace.end())
    return known->second;
  if (!impl_->usable)
    return nullptr;
  QRawFont raw = rawFontOf(family, face);
  if (!raw.isValid() || raw.familyName() != toQt(family) || raw.styleName() != toQt(face))
    return nullptr;
  FontRecordPtr record = recordFromRawFont(raw, impl_->ownFamilyName(std::string(family)));
  impl_->add(record);
  return record;
}

FontRecordPtr FontCatalog::substituteFor(std::string_view name)
{
  impl_->ensureBuilt();
  auto known = impl_->substitutes.find(name);
  if (known != impl_->substitutes.end())
    return known->second;
  FontRecordPtr chosen = chooseSubstitute(name);
  impl_->substitutes.emplace(std::string(name), chosen);
  return chosen;
}

FontRecordPtr FontCatalog::chooseSubstitute(std::string_view name)
{
  if (impl_->usable && !name.empty()) {
    std::string_view family = name;
    std::string_view face;
    const std::size_t dash = name.rfind('-');
    if (dash != std::string_view::npos && dash > 0) {
      family = name.substr(0, dash);
      face = name.substr(dash + 1);
    }
    QFont request(toQt(family));
    if (containsIgnoringCase(face, "bold"))
      request.setWeight(QFont::Bold);
    if (containsIgnoringCase(face, "italic") || containsIgnoringCase(face, "oblique"))
      request.setItalic(true);
    QRawFont raw = QRawFont::fromFont(request);
    if (raw.isValid()) {
      const std::string chosenFamily = raw.familyName().toStdString();
      const std::string chosenFace = raw.styleName().toStdString();
      // A name the system resolves to one foundry's face of a family
      // several make: the listed face of that name stands in.
      const std::string listedFamily = impl_->ownFamilyName(chosenFamily);
      if (FontRecordPtr listed = withFamilyAndFace(listedFamily, chosenFace))
        return listed;
      if (FontRecordPtr chosen = resolvedFace(chosenFamily, chosenFace))
        return chosen;
      if (FontRecordPtr regular = regularMemberOfFamily(listedFamily))
        return regular;
    }
  }
  return systemFontRecord();
}

FontRecordPtr FontCatalog::systemFontRecord()
{
  impl_->ensureBuilt();
  if (impl_->usable) {
    QRawFont raw = QRawFont::fromFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    if (raw.isValid()) {
      if (FontRecordPtr system = resolvedFace(raw.familyName().toStdString(), raw.styleName().toStdString()))
        return system;
    }
  }
  if (!impl_->records.empty())
    return impl_->records.front();
  // No fonts at all: a face without glyphs keeps text objects readable.
  static const FontRecordPtr none =
      std::make_shared<const FontRecord>(FontRecord{"NoFont", "No Font", "Regular", 400, false, {}});
  return none;
}

std::uint32_t FontCatalog::glyphForCharacter(const FontRecord& face, char32_t character)
{
  impl_->ensureBuilt();
  QRawFont& raw = impl_->rawFont(face);
  if (!raw.isValid() || character > 0x10FFFF || !raw.supportsCharacter(static_cast<uint>(character)))
    return 0;
  const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&character, 1));
  return glyphs.isEmpty() ? 0 : glyphs.front();
}

BezierPath FontCatalog::glyphOutline(const FontRecord& face, std::uint32_t glyph, double size)
{
  impl_->ensureBuilt();
  const BezierPath& outline = impl_->unitOutline(face, glyph);
  QRawFont& raw = impl_->rawFont(face);
  if (outline.isEmpty() || !raw.isValid())
    return outline;
  const double scale = size / raw.unitsPerEm();
  return outline.transformed(AffineTransform::scaling(scale, scale));
}

void FontCatalog::appendGlyphOutline(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size,
                                     Point offset)
{
  appendGlyphOutline(path, face, glyph, size, offset, nullptr);
}

void FontCatalog::appendGlyphOutline(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size,
                                     Point offset, const AffineTransform& then)
{
  appendGlyphOutline(path, face, glyph, size, offset, &then);
}

void FontCatalog::appendGlyphOutline(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size,
                                     Point offset, const AffineTransform* then)
{
  impl_->ensureBuilt();
  CatalogFaceGlyphs& glyphs = impl_->glyphsOf(face);
  appendScaledOutline(path, impl_->unitOutline(glyphs, glyph).path, glyphs, size, offset, then);
}

std::optional<PathExtent> FontCatalog::appendPlacedGlyph(BezierPath& path, const FontRecord& face,
                                                         std::uint32_t glyph, double size, Point origin,
                                                         const AffineTransform& then)
{
  return placeGlyph(path, face, glyph, size, origin, then, nullptr).extent;
}

PlacedGlyph FontCatalog::appendPlacedGlyph(BezierPath& path, const FontRecord& face, std::uint32_t glyph,
                                           double size, Point origin, const AffineTransform& then,
                                           const AffineTransform& onPage)
{
  return placeGlyph(path, face, glyph, size, origin, then, &onPage);
}

PlacedGlyph FontCatalog::placeGlyph(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size,
                                    Point origin, const AffineTransform& then, const AffineTransform* onPage)
{
  impl_->ensureBuilt();
  return placeGlyph(path, impl_->glyphsOf(face), glyph, size, origin, then, onPage);
}

FontCatalog::FacePlacer FontCatalog::placerFor(const FontRecord& face, double size)
{
  impl_->ensureBuilt();
  return FacePlacer(*this, impl_->glyphsOf(face), size);
}

PlacedGlyph FontCatalog::FacePlacer::place(BezierPath& path, std::uint32_t glyph, Point origin,
                                           const AffineTransform& then, const AffineTransform& onPage) const
{
  return catalog_->placeGlyph(path, *glyphs_, glyph, size_, origin, then, &onPage);
}

PlacedGlyph FontCatalog::placeGlyph(BezierPath& path, CatalogFaceGlyphs& glyphs, std::uint32_t glyph, double size,
                                    Point origin, const AffineTransform& then, const AffineTransform* onPage)
{
  // Asked before the outline: keeping a new outline may let the others go.
  const Point advance = impl_->scaledAdvance(glyphs, glyph, size);
  const CatalogOutline& kept = impl_->unitOutline(glyphs, glyph);
  const BezierPath& outline = kept.path;
  const bool wasEmpty = path.isEmpty();
  path.reserve(static_cast<std::size_t>(outline.elementCount()) + 2, outline.elements().allPoints().size() + 2);
  const Point start = then.transformPoint(origin);
  const Point end = then.transformPoint({origin.x + advance.x, origin.y + advance.y});
  // The same steps place the points and give their extent; the page's step
  // comes last, as transforming the placed path would take it.
  const OutlineSteps steps = outlineSteps(outline.isEmpty() ? nullptr : &glyphs, size, origin, &then);
  OutlineSteps pointSteps = steps;
  if (onPage)
    pointSteps.steps[pointSteps.count++] = *onPage;
  path.moveTo(onPage ? onPage->transformPoint(start) : start);
  path.appendPath(outline, pointSteps.span());
  path.moveTo(onPage ? onPage->transformPoint(end) : end);
  if (!wasEmpty)
    return {end, std::nullopt};
  return {end, placedExtent(start, kept.hullExtent, outline.isEmpty(), steps, end)};
}

Rect FontCatalog::glyphBounds(const FontRecord& face, std::uint32_t glyph, double size)
{
  impl_->ensureBuilt();
  const BezierPath& outline = impl_->unitOutline(face, glyph);
  QRawFont& raw = impl_->rawFont(face);
  if (outline.isEmpty() || !raw.isValid())
    return outline.controlPointBounds();
  // Scaling keeps the extreme points extreme.
  const double scale = size / raw.unitsPerEm();
  const Rect unit = outline.controlPointBounds();
  const double x0 = unit.minX() * scale, x1 = unit.maxX() * scale;
  const double y0 = unit.minY() * scale, y1 = unit.maxY() * scale;
  return Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

Point FontCatalog::glyphAdvance(const FontRecord& face, std::uint32_t glyph, double size)
{
  impl_->ensureBuilt();
  return impl_->scaledAdvance(impl_->glyphsOf(face), glyph, size);
}

std::vector<std::string> FontCatalog::registerFontFile(const std::string& path)
{
  if (!ensureGuiApplication())
    return {};
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
  if (id < 0)
    return {};
  impl_->forget();
  ++registeredFontFiles_;
  std::vector<std::string> families;
  for (const QString& family : QFontDatabase::applicationFontFamilies(id))
    families.push_back(family.toStdString());
  return families;
}

}  // namespace platform
