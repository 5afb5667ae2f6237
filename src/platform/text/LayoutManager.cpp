#include "platform/text/LayoutManager.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/text/FontCatalog.h"
#include "platform/text/GuiApplication.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace platform {

namespace {

// Tabs stop every 28 points from the start of the line: paragraph styles
// carry no tab stops of their own.
constexpr double kTabInterval = 28;
constexpr double kDefaultFontSize = 12;
// Qt rounds font sizes to whole pixels below one pixel and has no face below
// half a pixel, and it places glyphs in 1/64 of a pixel. Text with a smaller
// font than this is laid out magnified, so tiny text keeps its proportions.
constexpr double kSmallestLaidOutSize = 8;
// Text smaller than kSmallestLaidOutSize / kMaxMagnification points has no
// glyphs.
constexpr double kMaxMagnification = 1 << 20;

bool isParagraphSeparator(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2029'; }

// Control characters other than the tab draw nothing and take no room.
bool isInvisibleControl(char16_t c) { return (c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0); }

// Qt sizes fonts in points of its default resolution and lays text out in
// pixels of it. Lay-outs on a 72 dpi paint device would make the two the same,
// but Qt then drops absolute letter spacing (it scales it by 72 / 96 in
// integers), so font sizes are scaled instead: a font of n points is asked
// for at the point size that makes it n pixels.
double qtPointSizeFactor()
{
  QFont probe;
  probe.setPointSizeF(72);
  const double pixels = QRawFont::fromFont(probe).pixelSize();
  return pixels > 0 ? 72 / pixels : 0.75;
}

Font defaultFont()
{
  return Font::matching("Helvetica", kDefaultFontSize).font;
}

QFont qtFont(const Font& font, double sizeFactor)
{
  QFont qfont = QFontDatabase::font(QString::fromStdString(font.face().familyInDatabase()),
                                    QString::fromStdString(font.faceName()), 12);
  qfont.setPointSizeF(font.pointSize() * sizeFactor);
  // Unhinted metrics scale with the size, like the outlines.
  qfont.setHintingPreference(QFont::PreferNoHinting);
  return qfont;
}

Qt::Alignment qtAlignment(TextAlignment alignment)
{
  switch (alignment) {
  case TextAlignment::Left:
    return Qt::AlignLeft | Qt::AlignAbsolute;
  case TextAlignment::Right:
    return Qt::AlignRight | Qt::AlignAbsolute;
  case TextAlignment::Center:
    return Qt::AlignHCenter;
  case TextAlignment::Justified:
    return Qt::AlignJustify;
  case TextAlignment::Natural:
    break;
  }
  return Qt::AlignLeft;  // leading: right for right-to-left text
}

// `sizeFactor` turns points into Qt's font sizes, `magnification` is the
// scale the text is laid out at.
// Qt before 6.7 cannot switch single OpenType features, so every ligature
// level is kept with the text but laid out with the font's standard
// ligatures.

constexpr double kScriptSizeFactor = 2.0 / 3.0;

bool isScripted(const TextAttributes& attributes) { return attributes.superscript.value_or(0) != 0; }

// How far the glyphs of a run stand above the baseline, in points.
double riseOf(const TextAttributes& attributes, const Font& font)
{
  const double offset = std::isfinite(attributes.baselineOffset.value_or(0)) ? attributes.baselineOffset.value_or(0) : 0;
  return offset + attributes.superscript.value_or(0) * font.pointSize() / 3;
}

QTextCharFormat charFormat(const TextAttributes& attributes, const Font& defaultFont, double sizeFactor,
                           double magnification)
{
  QTextCharFormat format;
  const double scale = isScripted(attributes) ? kScriptSizeFactor : 1;
  format.setFont(qtFont(attributes.font ? *attributes.font : defaultFont, sizeFactor * magnification * scale));
  if (attributes.kern && std::isfinite(*attributes.kern)) {
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(*attributes.kern * magnification);
    if (*attributes.kern == 0)
      format.setFontKerning(false);
  }
  return format;
}

}  // namespace

// How often a lay-out with a deadline reads the clock, in characters.
constexpr int kCharactersBetweenClockReadings = 256;

struct LaidOutGlyph {
  std::uint32_t glyph = LayoutManager::kNullGlyph;
  TextRange characters;
  std::size_t line = 0;
  Point position;  // of the origin, in the container, y down
  FontRecordPtr face;
  double size = 0;
};

struct CaretStop {
  std::size_t index = 0;  // the character the caret stands before
  std::size_t line = 0;
  double x = 0;  // in the container
};

struct LayoutManager::Layout {
  // False when a deadline stopped the lay-out part-way.
  bool complete = true;
  std::vector<LaidOutGlyph> glyphs;
  std::vector<LineFragment> lines;
  // In character order; a line's stops lie together, first and end per line.
  std::vector<CaretStop> stops;
  std::vector<std::pair<std::size_t, std::size_t>> stopsOfLine;
  // For each character, the glyphs of its cluster.
  std::vector<TextRange> glyphsOfCharacter;

  // Each paragraph as laid out here, for the next lay-out to take over
  // where the paragraph is unchanged: typing lays out one paragraph again.
  struct ParagraphSpan {
    AttributedString text;  // with its separator
    std::size_t start = 0;
    TextRange glyphs;
    TextRange lines;
    TextRange stops;
    double top = 0;     // where its first line begins
    double bottom = 0;  // where the next paragraph begins
  };
  std::vector<ParagraphSpan> paragraphs;
  // What a paragraph's lay-out depends on besides its text.
  double width = -1;
  double padding = -1;
  double magnification = 0;
  std::uint64_t fontFiles = 0;

  bool laysOutAlike(const Layout& other) const
  {
    return width == other.width && padding == other.padding && magnification == other.magnification &&
           fontFiles == other.fontFiles;
  }
  // The paragraph of `previous` that lays out as `text` does: the one at the
  // same index before an edit, or at the same index from the end after it.
  static const ParagraphSpan* sameParagraph(const Layout* previous, const AttributedString& text, std::size_t index,
                                            std::size_t count)
  {
    if (!previous)
      return nullptr;
    const std::vector<ParagraphSpan>& old = previous->paragraphs;
    if (index < old.size() && old[index].text == text)
      return &old[index];
    const std::size_t fromEnd = count - index;
    if (fromEnd <= old.size() && old[old.size() - fromEnd].text == text)
      return &old[old.size() - fromEnd];
    return nullptr;
  }
  // Appends `span` of `previous`, moved to begin at character `start` and
  // at `top`.
  void takeOver(const Layout& previous, const ParagraphSpan& span, std::size_t start, double top,
                double containerHeight)
  {
    // Unsigned shifts wrap around to the right indexes.
    const std::size_t characterShift = start - span.start;
    const std::size_t glyphShift = glyphs.size() - span.glyphs.location;
    const std::size_t lineShift = lines.size() - span.lines.location;
    const std::size_t stopShift = stops.size() - span.stops.location;
    const double dy = top - span.top;
    for (std::size_t g = span.glyphs.location; g < span.glyphs.end(); ++g) {
      LaidOutGlyph glyph = previous.glyphs[g];
      glyph.characters.location += characterShift;
      glyph.line += lineShift;
      glyph.position.y += dy;
      glyphs.push_back(glyph);
    }
    for (std::size_t l = span.lines.location; l < span.lines.end(); ++l) {
      LineFragment line = previous.lines[l];
      line.rect.origin.y += dy;
      line.usedRect.origin.y += dy;
      line.glyphRange.location += glyphShift;
      line.characterRange.location += characterShift;
      line.inContainer = line.rect.origin.y + line.usedRect.height() <= containerHeight;
      lines.push_back(line);
      const auto [first, end] = l < previous.stopsOfLine.size() ? previous.stopsOfLine[l] : std::pair{span.stops.end(), span.stops.end()};
      stopsOfLine.emplace_back(first + stopShift, end + stopShift);
    }
    for (std::size_t i = span.stops.location; i < span.stops.end(); ++i) {
      CaretStop stop = previous.stops[i];
      stop.index += characterShift;
      stop.line += lineShift;
      stops.push_back(stop);
    }
  }
};

namespace {

struct Paragraph {
  std::size_t start;
  std::size_t end;           // of its text, before the separator
  std::size_t separatorEnd;  // after the separator
};

std::vector<Paragraph> paragraphsOf(const std::u16string& text)
{
  std::vector<Paragraph> paragraphs;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isParagraphSeparator(text[i]))
      continue;
    std::size_t end = i + 1;
    if (text[i] == u'\r' && end < text.size() && text[end] == u'\n')
      ++end;
    paragraphs.push_back({start, i, end});
    start = end;
    i = end - 1;
  }
  // A text ending in a separator has no further line; an empty text none.
  if (start < text.size())
    paragraphs.push_back({start, text.size(), text.size()});
  return paragraphs;
}

// Places glyphs of one paragraph's laid-out text into the layout.
class ParagraphBuilder {
public:
  // Qt's coordinates and sizes times `unscale` are the layout's.
  ParagraphBuilder(std::vector<LineFragment>& lines, std::vector<LaidOutGlyph>& glyphs,
                   std::map<std::tuple<QString, QString>, FontRecordPtr>& faces, const Font& defaultFont,
                   double unscale)
      : lines_(lines), glyphs_(glyphs), faces_(faces), defaultFont_(defaultFont), unscale_(unscale)
  {
  }

  void addCluster(const QTextLine& line, const AttributedString& string, std::size_t paragraphStart, int from,
                  int to)
  {
    const std::size_t first = glyphs_.size();
    const TextRange characters{paragraphStart + std::size_t(from), std::size_t(to - from)};
    const bool invisible = to - from == 1 && isInvisibleControl(string.utf16()[characters.location]);
    if (!invisible) {
      const TextAttributes& attributes = string.attributesAt(characters.location);
      const Font& font = attributes.font ? *attributes.font : defaultFont_;
      const double rise = riseOf(attributes, font);
      for (const QGlyphRun& run : line.glyphRuns(from, to - from))
        addRun(run, characters, font, rise);
    }
    if (glyphs_.size() == first)
      addNullGlyph(characters, {line.x() + line.cursorToX(from), line.y() + line.ascent()});
  }

  // `position` in Qt's coordinates.
  void addNullGlyph(TextRange characters, QPointF position)
  {
    LaidOutGlyph glyph;
    glyph.characters = characters;
    glyph.line = lines_.size() - 1;
    glyph.position = {position.x() * unscale_, position.y() * unscale_};
    glyphs_.push_back(glyph);
  }

private:
  // `rise` lifts the glyphs off the baseline, in points.
  void addRun(const QGlyphRun& run, TextRange characters, const Font& requested, double rise)
  {
    const QRawFont raw = run.rawFont();
    // Where Qt found no face (a size it cannot make) it answers a stand-in
    // without an em square or a pixel size, whose names must not even be
    // asked for: such characters stay without glyphs. Font tables tell
    // nothing here: Type 1 faces have none and draw all the same.
    if (!raw.isValid() || !(raw.unitsPerEm() > 0) || !(raw.pixelSize() > 0))
      return;
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const FontRecordPtr face = faceOf(raw);
    for (qsizetype k = 0; k < indexes.size() && k < positions.size(); ++k) {
      // A ligature answers for each of its characters; it counts once, and
      // the characters after the first get null glyphs.
      auto key = std::make_tuple(raw.familyName(), raw.styleName(), indexes[k], positions[k].x(), positions[k].y());
      if (!seen_.insert(key).second)
        continue;
      LaidOutGlyph glyph;
      glyph.characters = characters;
      glyph.line = lines_.size() - 1;
      glyph.position = {positions[k].x() * unscale_, positions[k].y() * unscale_ - rise};
      if (face && indexes[k] != 0) {
        glyph.glyph = indexes[k];
        glyph.face = face;
        // Qt's pixel size comes back from a scaled point size; fallback
        // faces are used at the size asked for too.
        const double size = raw.pixelSize() * unscale_;
        glyph.size = std::abs(size - requested.pointSize()) <= 1e-6 * size ? requested.pointSize() : size;
      }
      glyphs_.push_back(glyph);
    }
  }

  FontRecordPtr faceOf(const QRawFont& raw)
  {
    auto key = std::make_tuple(raw.familyName(), raw.styleName());
    auto found = faces_.find(key);
    if (found != faces_.end())
      return found->second;
    FontRecordPtr face =
        FontCatalog::shared().resolvedFace(raw.familyName().toStdString(), raw.styleName().toStdString());
    faces_.emplace(key, face);
    return face;
  }

  std::vector<LineFragment>& lines_;
  std::vector<LaidOutGlyph>& glyphs_;
  std::map<std::tuple<QString, QString>, FontRecordPtr>& faces_;
  std::set<std::tuple<QString, QString, quint32, qreal, qreal>> seen_;
  const Font& defaultFont_;
  double unscale_;
};

// The scale to lay `string` out at: 1, unless its smallest font is below
// kSmallestLaidOutSize; never so much that its largest font passes the
// largest size Qt makes glyphs for, nor beyond kMaxMagnification.
// Where a caret can stand on the line numbered `lineIndex`: Qt's cursor
// positions, which are grapheme boundaries, and the line's end.
// `stopped` is asked now and then; once it answers true the line keeps the
// stops found so far.
template <typename Stopped>
void addCaretStops(std::vector<CaretStop>& stops, std::vector<std::pair<std::size_t, std::size_t>>& stopsOfLine,
                   std::size_t lineIndex, const QTextLayout& qlayout, const QTextLine& line, std::size_t paragraphStart,
                   double unscale, const Stopped& stopped)
{
  const std::size_t first = stops.size();
  const int lineEnd = line.textStart() + line.textLength();
  for (int p = line.textStart(); p <= lineEnd; ++p) {
    if ((p - line.textStart()) % kCharactersBetweenClockReadings == 0 && stopped())
      break;
    if (p < lineEnd && !qlayout.isValidCursorPosition(p))
      continue;
    // Qt's cursor x already counts the line's own position.
    stops.push_back({paragraphStart + std::size_t(p), lineIndex, line.cursorToX(p) * unscale});
  }
  stopsOfLine.resize(lineIndex + 1);
  stopsOfLine[lineIndex] = {first, stops.size()};
}

double layoutMagnification(const AttributedString& string, const Font& fallbackFont)
{
  double smallest = Font::kMaxFontSize;
  double largest = 0;
  string.enumerateRuns({0, string.length()}, [&](const TextAttributes& attributes, TextRange) {
    const double size = attributes.font ? attributes.font->pointSize() : fallbackFont.pointSize();
    smallest = std::min(smallest, size);
    largest = std::max(largest, size);
  });
  if (!(smallest < kSmallestLaidOutSize) || !(smallest > 0))
    return 1;
  const double wanted = std::min({kSmallestLaidOutSize / smallest, Font::kMaxFontSize / largest, kMaxMagnification});
  return std::max(1.0, wanted);
}

}  // namespace

LayoutManager::LayoutManager() = default;
LayoutManager::~LayoutManager() = default;

void LayoutManager::setTextStorage(TextStorage* storage)
{
  storage_ = storage;
  valid_ = false;
}

TextContainer& LayoutManager::addTextContainer(std::unique_ptr<TextContainer> container)
{
  container->setLayoutManager(this);
  containers_.push_back(std::move(container));
  valid_ = false;
  return *containers_.back();
}

const LayoutManager::Layout& LayoutManager::layout() const
{
  ensureLayout();
  return *layout_;
}

void LayoutManager::ensureLayout() const
{
  const std::uint64_t change = storage_ ? storage_->changeCount() : 0;
  if (valid_ && layout_ && laidOutChange_ == change)
    return;
  // A lay-out made for the same container takes over unchanged paragraphs.
  const std::unique_ptr<Layout> previous = valid_ ? std::move(layout_) : nullptr;
  valid_ = true;
  laidOutChange_ = change;
  layout_ = std::make_unique<Layout>();
  if (!storage_)
    return;

  const AttributedString& string = storage_->attributedString();
  const std::u16string& text = string.utf16();
  Layout& result = *layout_;
  if (!ensureGuiApplication()) {
    // Without Qt's font machinery every character stays without a glyph.
    for (std::size_t c = 0; c < text.size(); ++c)
      result.glyphs.push_back({LayoutManager::kNullGlyph, {c, 1}, 0, {}, nullptr, 0});
    result.glyphsOfCharacter.resize(text.size());
    for (std::size_t c = 0; c < text.size(); ++c)
      result.glyphsOfCharacter[c] = {c, 1};
    return;
  }

  const TextContainer fallbackContainer;
  const TextContainer& container = containers_.empty() ? fallbackContainer : *containers_.front();
  const double padding = std::max(0.0, container.lineFragmentPadding());
  const double width = std::max(0.0, container.containerSize().width);
  const double lineWidth = std::max(0.0, width - 2 * padding);
  const double sizeFactor = qtPointSizeFactor();
  // Text without a font attribute is set in the text system's default font.
  const Font fallbackFont = defaultFont();
  // Qt lays out at `magnification`; what it answers is scaled back.
  const double magnification = layoutMagnification(string, fallbackFont);
  const double unscale = 1 / magnification;
  std::map<std::tuple<QString, QString>, FontRecordPtr> faces;
  ParagraphBuilder* builder = nullptr;
  double y = 0;
  result.width = width;
  result.padding = padding;
  result.magnification = magnification;
  result.fontFiles = FontCatalog::shared().registeredFontFiles();
  const Layout* before = previous && previous->laysOutAlike(result) ? previous.get() : nullptr;

  // Answers true from the moment the deadline has passed.
  const auto stopped = [&] {
    if (result.complete && deadline_ && std::chrono::steady_clock::now() >= *deadline_)
      result.complete = false;
    return !result.complete;
  };
  const std::vector<Paragraph> allParagraphs = paragraphsOf(text);
  for (std::size_t index = 0; index < allParagraphs.size() && !stopped(); ++index) {
    const Paragraph& paragraph = allParagraphs[index];
    Layout::ParagraphSpan span;
    span.text = string.substring({paragraph.start, paragraph.separatorEnd - paragraph.start});
    span.start = paragraph.start;
    span.top = y;
    span.glyphs.location = result.glyphs.size();
    span.lines.location = result.lines.size();
    span.stops.location = result.stops.size();
    // Where the paragraph's lay-out ends, whether taken over or made.
    const auto endSpan = [&] {
      span.glyphs.length = result.glyphs.size() - span.glyphs.location;
      span.lines.length = result.lines.size() - span.lines.location;
      span.stops.length = result.stops.size() - span.stops.location;
      span.bottom = y;
      result.paragraphs.push_back(std::move(span));
    };
    if (const Layout::ParagraphSpan* same =
            Layout::sameParagraph(before, span.text, index, allParagraphs.size())) {
      result.takeOver(*before, *same, paragraph.start, y, container.containerSize().height);
      y += same->bottom - same->top;
      endSpan();
      continue;
    }
    // An empty paragraph takes its font and style from its separator.
    const std::size_t styleIndex = paragraph.end > paragraph.start ? paragraph.start : paragraph.end;
    const TextAttributes& paragraphAttributes = string.attributesAt(std::min(styleIndex, text.size() - 1));
    const ParagraphStyle style = paragraphAttributes.paragraphStyle.value_or(ParagraphStyle{});
    const double spacing = std::isfinite(style.lineSpacing) ? style.lineSpacing : 0;

    QString paragraphText = QString::fromUtf16(text.data() + paragraph.start,
                                               static_cast<qsizetype>(paragraph.end - paragraph.start));
    for (QChar& c : paragraphText) {
      if (isInvisibleControl(c.unicode()))
        c = QChar(0x200B);
    }
    QTextLayout qlayout(paragraphText,
                        charFormat(paragraphAttributes, fallbackFont, sizeFactor, magnification).font());
    QTextOption option(qtAlignment(style.alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(kTabInterval * magnification);
    qlayout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    string.enumerateRuns({paragraph.start, paragraph.end - paragraph.start},
                         [&](const TextAttributes& attributes, TextRange range) {
                           formats.append({int(range.location - paragraph.start), int(range.length),
                                           charFormat(attributes, fallbackFont, sizeFactor, magnification)});
                         });
    qlayout.setFormats(formats);

    std::vector<QTextLine> lines;
    qlayout.beginLayout();
    for (QTextLine line = qlayout.createLine(); line.isValid() && !stopped(); line = qlayout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(lineWidth * magnification);
      line.setPosition(QPointF(padding * magnification, y * magnification));
      y += line.height() * unscale + spacing;
      lines.push_back(line);
    }
    qlayout.endLayout();

    ParagraphBuilder paragraphBuilder(result.lines, result.glyphs, faces, fallbackFont, unscale);
    builder = &paragraphBuilder;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, paragraphText);
    for (const QTextLine& line : lines) {
      if (stopped())
        break;
      const double top = line.y() * unscale;
      const double height = line.height() * unscale;
      LineFragment fragment;
      fragment.rect = Rect(0, top, width, height + spacing);
      const QRectF natural = line.naturalTextRect();
      fragment.usedRect = Rect(natural.x() * unscale - padding, top, natural.width() * unscale + 2 * padding, height);
      fragment.baselineOffset = line.ascent() * unscale;
      fragment.inContainer = top + height <= container.containerSize().height;
      fragment.glyphRange.location = result.glyphs.size();
      fragment.characterRange = {paragraph.start + std::size_t(line.textStart()), std::size_t(line.textLength())};
      result.lines.push_back(fragment);

      const int lineEnd = line.textStart() + line.textLength();
      addCaretStops(result.stops, result.stopsOfLine, result.lines.size() - 1, qlayout, line, paragraph.start, unscale,
                    stopped);
      clusters.setPosition(line.textStart());
      int from = line.textStart();
      for (int clustersPlaced = 0; from < lineEnd; ++clustersPlaced) {
        if (clustersPlaced % kCharactersBetweenClockReadings == 0 && stopped())
          break;
        int to = clusters.toNextBoundary();
        if (to < 0 || to > lineEnd)
          to = lineEnd;
        builder->addCluster(line, string, paragraph.start, from, to);
        from = to;
      }
      if (&line == &lines.back() && !stopped()) {
        // The separator ends the paragraph's last line.
        const QPointF end(line.x() + line.cursorToX(lineEnd), line.y() + line.ascent());
        for (std::size_t c = paragraph.end; c < paragraph.separatorEnd; ++c)
          builder->addNullGlyph({c, 1}, end);
        result.lines.back().characterRange.length = paragraph.separatorEnd - result.lines.back().characterRange.location;
      }
      result.lines.back().glyphRange.length = result.glyphs.size() - result.lines.back().glyphRange.location;
    }
    endSpan();
  }
  // A paragraph cut short must not be taken over by the next lay-out.
  if (!result.complete)
    result.paragraphs.clear();

  result.glyphsOfCharacter.assign(text.size(), TextRange{result.glyphs.size(), 0});
  for (std::size_t g = 0; g < result.glyphs.size();) {
    const TextRange characters = result.glyphs[g].characters;
    std::size_t end = g + 1;
    while (end < result.glyphs.size() && result.glyphs[end].characters == characters)
      ++end;
    for (std::size_t c = characters.location; c < characters.end() && c < text.size(); ++c)
      result.glyphsOfCharacter[c] = {g, end - g};
    g = end;
  }
}

bool LayoutManager::layoutIsComplete() const
{
  return layout().complete;
}

const LaidOutGlyph* LayoutManager::glyph(std::size_t glyphIndex) const
{
  const Layout& laidOut = layout();
  return glyphIndex < laidOut.glyphs.size() ? &laidOut.glyphs[glyphIndex] : nullptr;
}

std::size_t LayoutManager::numberOfGlyphs() const { return layout().glyphs.size(); }

std::uint32_t LayoutManager::glyphAtIndex(std::size_t glyphIndex) const
{
  const LaidOutGlyph* g = glyph(glyphIndex);
  return g ? g->glyph : kNullGlyph;
}

std::optional<Font> LayoutManager::fontForGlyphAtIndex(std::size_t glyphIndex) const
{
  const LaidOutGlyph* g = glyph(glyphIndex);
  if (!g || !g->face)
    return std::nullopt;
  return Font::fromRecord(g->face, g->size);
}

LayoutManager::GlyphFacts LayoutManager::factsOfGlyphAtIndex(std::size_t glyphIndex) const
{
  const Layout& laidOut = layout();
  if (glyphIndex >= laidOut.glyphs.size())
    return {};
  const LaidOutGlyph& g = laidOut.glyphs[glyphIndex];
  GlyphFacts facts;
  facts.glyph = g.glyph;
  facts.face = g.face.get();
  facts.size = g.size;
  if (g.line < laidOut.lines.size()) {
    const LineFragment& line = laidOut.lines[g.line];
    facts.location = {g.position.x - line.rect.origin.x, g.position.y - line.rect.origin.y};
    facts.lineFragment = line.rect;
  }
  return facts;
}

namespace {

// The part of `range` below `count`, as first and end index.
std::pair<std::size_t, std::size_t> clippedRange(TextRange range, std::size_t count)
{
  return {std::min(range.location, count), std::min(range.end(), count)};
}

}  // namespace

TextRange LayoutManager::characterRangeForGlyphRange(TextRange glyphRange) const
{
  const Layout& laidOut = layout();
  const std::size_t count = laidOut.glyphs.size();
  const auto [first, last] = clippedRange(glyphRange, count);
  if (first >= last) {
    const std::size_t at = first < count ? laidOut.glyphs[first].characters.location
                                         : (storage_ ? storage_->attributedString().length() : 0);
    return {at, 0};
  }
  std::size_t start = laidOut.glyphs[first].characters.location;
  std::size_t end = laidOut.glyphs[first].characters.end();
  for (std::size_t g = first + 1; g < last; ++g) {
    start = std::min(start, laidOut.glyphs[g].characters.location);
    end = std::max(end, laidOut.glyphs[g].characters.end());
  }
  return {start, end - start};
}

TextRange LayoutManager::glyphRangeForCharacterRange(TextRange characterRange) const
{
  const Layout& laidOut = layout();
  const std::size_t length = laidOut.glyphsOfCharacter.size();
  const auto [first, last] = clippedRange(characterRange, length);
  if (first >= last) {
    const std::size_t at = first < length ? laidOut.glyphsOfCharacter[first].location : laidOut.glyphs.size();
    return {at, 0};
  }
  const std::size_t start = laidOut.glyphsOfCharacter[first].location;
  const std::size_t end = laidOut.glyphsOfCharacter[last - 1].end();
  return {start, end - start};
}

Point LayoutManager::locationForGlyphAtIndex(std::size_t glyphIndex) const
{
  const LineFragment* line = lineOfGlyph(glyphIndex, nullptr);
  if (!line)
    return {};
  const Point position = glyph(glyphIndex)->position;
  return {position.x - line->rect.origin.x, position.y - line->rect.origin.y};
}

const LineFragment* LayoutManager::lineOfGlyph(std::size_t glyphIndex, TextRange* effectiveGlyphRange) const
{
  const LaidOutGlyph* g = glyph(glyphIndex);
  const LineFragment* line = g && g->line < layout().lines.size() ? &layout().lines[g->line] : nullptr;
  if (effectiveGlyphRange)
    *effectiveGlyphRange = line ? line->glyphRange : TextRange{numberOfGlyphs(), 0};
  return line;
}

Rect LayoutManager::lineFragmentRectForGlyphAtIndex(std::size_t glyphIndex, TextRange* effectiveGlyphRange) const
{
  const LineFragment* line = lineOfGlyph(glyphIndex, effectiveGlyphRange);
  return line ? line->rect : Rect{};
}

Rect LayoutManager::lineFragmentUsedRectForGlyphAtIndex(std::size_t glyphIndex,
                                                        TextRange* effectiveGlyphRange) const
{
  const LineFragment* line = lineOfGlyph(glyphIndex, effectiveGlyphRange);
  return line ? line->usedRect : Rect{};
}

TextContainer* LayoutManager::textContainerForGlyphAtIndex(std::size_t glyphIndex) const
{
  const LineFragment* line = lineOfGlyph(glyphIndex, nullptr);
  return line && line->inContainer ? textContainer() : nullptr;
}

const std::vector<LineFragment>& LayoutManager::lineFragments() const { return layout().lines; }

Rect LayoutManager::usedRectForTextContainer() const
{
  Rect used;
  for (const LineFragment& line : layout().lines) {
    if (line.inContainer)
      used = unionRect(used, line.usedRect);
  }
  return used;
}

BezierPath LayoutManager::glyphOutlineAtIndex(std::size_t glyphIndex) const
{
  const LaidOutGlyph* g = glyph(glyphIndex);
  if (!g || !g->face) {
    BezierPath empty;
    empty.setWindingRule(WindingRule::NonZero);
    return empty;
  }
  BezierPath outline = FontCatalog::shared().glyphOutline(*g->face, g->glyph, g->size);
  outline.transformUsing(AffineTransform::translation(g->position.x, -g->position.y));
  return outline;
}

// --- Geometry for editing -------------------------------------------------------

const CaretStop* LayoutManager::caretStopAt(std::size_t index) const
{
  const std::vector<CaretStop>& stops = layout().stops;
  auto after = std::upper_bound(stops.begin(), stops.end(), index,
                                [](std::size_t i, const CaretStop& stop) { return i < stop.index; });
  if (after == stops.begin() || std::prev(after)->index != index)
    return nullptr;
  return &*std::prev(after);
}

std::optional<LineFragment> LayoutManager::extraLineFragment() const
{
  const std::size_t length = storage_ ? storage_->attributedString().length() : 0;
  if (length > 0 && !isParagraphSeparator(storage_->attributedString().utf16()[length - 1]))
    return std::nullopt;
  const TextContainer fallbackContainer;
  const TextContainer& container = containers_.empty() ? fallbackContainer : *containers_.front();
  const double padding = std::max(0.0, container.lineFragmentPadding());
  const double width = std::max(0.0, container.containerSize().width);
  const std::vector<LineFragment>& lines = layout().lines;
  const double top = lines.empty() ? 0 : lines.back().rect.maxY();
  const LineMetrics metrics = defaultLineMetricsForFont(extraLineAttributes_.font);
  double caretX = padding;
  const auto alignment = extraLineAttributes_.paragraphStyle.value_or(ParagraphStyle{}).alignment;
  if (alignment == TextAlignment::Right)
    caretX = width - padding;
  else if (alignment == TextAlignment::Center)
    caretX = width / 2;
  LineFragment extra;
  extra.rect = Rect(0, top, width, metrics.height);
  extra.usedRect = Rect(caretX - padding, top, 2 * padding, metrics.height);
  extra.baselineOffset = metrics.baselineOffset;
  extra.glyphRange = {numberOfGlyphs(), 0};
  extra.characterRange = {length, 0};
  extra.inContainer = top + metrics.height <= container.containerSize().height;
  return extra;
}

std::optional<Rect> LayoutManager::caretRectAt(std::size_t index) const
{
  if (const CaretStop* stop = caretStopAt(index)) {
    const LineFragment& line = layout().lines[stop->line];
    return Rect(stop->x, line.rect.origin.y, 0, line.usedRect.height());
  }
  const std::size_t length = storage_ ? storage_->attributedString().length() : 0;
  if (index == length) {
    if (const std::optional<LineFragment> extra = extraLineFragment())
      return Rect(extra->usedRect.origin.x + extra->usedRect.width() / 2, extra->rect.origin.y, 0,
                  extra->rect.height());
  }
  return std::nullopt;
}

std::vector<Rect> LayoutManager::rectArrayForCharacterRange(TextRange characterRange) const
{
  const std::size_t length = storage_ ? storage_->attributedString().length() : 0;
  const std::size_t start = std::min(characterRange.location, length);
  const std::size_t end = std::min(characterRange.end(), length);
  if (start == end) {
    // Inside a grapheme the caret stands before it.
    std::optional<Rect> caret = caretRectAt(start);
    if (!caret)
      caret = caretRectAt(previousInsertionIndex(start));
    return caret ? std::vector<Rect>{*caret} : std::vector<Rect>{};
  }
  const Layout& laidOut = layout();
  std::vector<Rect> rects;
  for (std::size_t l = 0; l < laidOut.lines.size() && l < laidOut.stopsOfLine.size(); ++l) {
    const auto [firstStop, endStop] = laidOut.stopsOfLine[l];
    if (firstStop == endStop)
      continue;
    const CaretStop& lineStart = laidOut.stops[firstStop];
    const CaretStop& lineEnd = laidOut.stops[endStop - 1];
    if (end <= lineStart.index || start > lineEnd.index || (start == lineEnd.index && lineStart.index < start))
      continue;
    // The carets on this line nearest inside the range.
    double from = lineStart.x;
    double to = lineEnd.x;
    for (std::size_t s = firstStop; s < endStop; ++s) {
      if (laidOut.stops[s].index <= start)
        from = laidOut.stops[s].x;
      if (laidOut.stops[s].index <= end)
        to = laidOut.stops[s].x;
    }
    const LineFragment& line = laidOut.lines[l];
    rects.push_back(Rect(std::min(from, to), line.rect.origin.y, std::abs(to - from), line.usedRect.height()));
  }
  return rects;
}

Rect LayoutManager::boundingRectForGlyphRange(TextRange glyphRange) const
{
  Rect bounds;
  bool first = true;
  for (const Rect& r : rectArrayForCharacterRange(characterRangeForGlyphRange(glyphRange))) {
    bounds = first ? r : unionRect(bounds, r);
    first = false;
  }
  return bounds;
}

std::size_t LayoutManager::characterIndexForInsertionAtPoint(Point point) const
{
  const Layout& laidOut = layout();
  const std::size_t length = storage_ ? storage_->attributedString().length() : 0;
  if (const std::optional<LineFragment> extra = extraLineFragment()) {
    if (laidOut.lines.empty() || point.y >= extra->rect.origin.y)
      return length;
  }
  std::size_t l = 0;
  while (l + 1 < laidOut.lines.size() && point.y >= laidOut.lines[l].rect.maxY())
    ++l;
  if (l >= laidOut.stopsOfLine.size())
    return length;
  const auto [firstStop, endStop] = laidOut.stopsOfLine[l];
  std::size_t best = length;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t s = firstStop; s < endStop; ++s) {
    const double distance = std::abs(laidOut.stops[s].x - point.x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = laidOut.stops[s].index;
    }
  }
  return best;
}

std::size_t LayoutManager::previousInsertionIndex(std::size_t index) const
{
  const std::vector<CaretStop>& stops = layout().stops;
  auto at = std::lower_bound(stops.begin(), stops.end(), index,
                             [](const CaretStop& stop, std::size_t i) { return stop.index < i; });
  return at == stops.begin() ? 0 : std::prev(at)->index;
}

std::size_t LayoutManager::nextInsertionIndex(std::size_t index) const
{
  const std::vector<CaretStop>& stops = layout().stops;
  const std::size_t length = storage_ ? storage_->attributedString().length() : 0;
  auto after = std::upper_bound(stops.begin(), stops.end(), index,
                                [](std::size_t i, const CaretStop& stop) { return i < stop.index; });
  return after == stops.end() ? std::max(index, length) : after->index;
}

double LayoutManager::typesetterBaselineOffsetForGlyphAtIndex(std::size_t glyphIndex) const
{
  const LineFragment* line = lineOfGlyph(glyphIndex, nullptr);
  return line ? line->usedRect.height() - line->baselineOffset : 0;
}

LineMetrics LayoutManager::defaultLineMetricsForFont(const std::optional<Font>& font) const
{
  if (!ensureGuiApplication())
    return {};
  const Font used = font ? *font : defaultFont();
  TextAttributes attributes;
  attributes.font = used;
  // Laid out as a line of text in that font is, magnified alike.
  const double magnification = layoutMagnification(AttributedString(" ", attributes), used);
  QTextLayout qlayout(QString(), charFormat(attributes, used, qtPointSizeFactor(), magnification).font());
  qlayout.beginLayout();
  QTextLine line = qlayout.createLine();
  line.setLeadingIncluded(true);
  line.setLineWidth(1e6);
  qlayout.endLayout();
  return {line.height() / magnification, line.ascent() / magnification};
}

namespace {

// How wide a glyph's stroke is, in points: 0 for a fill alone.
double strokeWidthOf(const TextAttributes& attributes, double glyphSize)
{
  const double strokePercent = attributes.strokeWidth.value_or(0);
  return std::isfinite(strokePercent) ? std::abs(strokePercent) * glyphSize / 100 : 0;
}

// How far past its outline a glyph's stroke of `width` can paint: its
// joins and caps are those of a new path.
double reachOfStroke(double width)
{
  const BezierPath path;
  double factor = 1;
  if (path.lineJoinStyle() == LineJoin::Miter)
    factor = std::max(factor, path.miterLimit());
  if (path.lineCapStyle() == LineCap::Square)
    factor = std::max(factor, std::sqrt(2.0));
  return width / 2 * factor;
}

}  // namespace

Rect LayoutManager::inkRectOfGlyph(const LaidOutGlyph& glyph, const AttributedString& string) const
{
  if (!glyph.face)
    return {};
  // The outline's box, y up about the glyph's origin, turned the way
  // drawing places it.
  const Rect outline = FontCatalog::shared().glyphBounds(*glyph.face, glyph.glyph, glyph.size);
  if (isEmptyRect(outline))
    return {};
  const Rect ink(glyph.position.x + outline.minX(), glyph.position.y - outline.maxY(), outline.width(),
                 outline.height());
  const double width = strokeWidthOf(string.attributesAt(glyph.characters.location), glyph.size);
  if (!(width > 0))
    return ink;
  const double reach = reachOfStroke(width);
  return insetRect(ink, -reach, -reach);
}

Rect LayoutManager::inkRectForGlyphRange(TextRange glyphRange) const
{
  if (!storage_)
    return {};
  const AttributedString& string = storage_->attributedString();
  const auto [first, last] = clippedRange(glyphRange, numberOfGlyphs());
  Rect ink;
  for (std::size_t g = first; g < last; ++g)
    ink = unionRect(ink, inkRectOfGlyph(*glyph(g), string));
  return ink;
}

void LayoutManager::drawGlyphsForGlyphRange(TextRange glyphRange, Point origin, GraphicsContext& context,
                                            const GlyphDrawingOptions& options) const
{
  if (!storage_)
    return;
  const AttributedString& string = storage_->attributedString();
  const auto [first, last] = clippedRange(glyphRange, numberOfGlyphs());
  // Outlines come y up: flipped onto the downward y of the context.
  AffineTransform place = AffineTransform::scaling(1, -1);
  place.appendTransform(AffineTransform::translation(origin.x, origin.y));
  for (std::size_t g = first; g < last; ++g) {
    const LaidOutGlyph* laidOut = glyph(g);
    if (!laidOut || !laidOut->face)
      continue;
    if (options.area &&
        !intersectsRect(offsetRect(inkRectOfGlyph(*laidOut, string), origin.x, origin.y), *options.area))
      continue;
    BezierPath outline = glyphOutlineAtIndex(g);
    if (outline.isEmpty())
      continue;
    outline.transformUsing(place);
    const TextAttributes& attributes = string.attributesAt(laidOut->characters.location);
    const double strokePercent = attributes.strokeWidth.value_or(0);
    const double strokeWidth = strokeWidthOf(attributes, laidOut->size);
    context.saveGraphicsState();
    if (attributes.shadow) {
      Shadow shadow;
      shadow.offset = {attributes.shadow->offset.width * options.shadowScale,
                       attributes.shadow->offset.height * options.shadowScale};
      shadow.blurRadius = attributes.shadow->blurRadius * options.shadowScale;
      if (attributes.shadow->color)
        shadow.color = *attributes.shadow->color;
      context.setShadow(shadow);
    }
    if (strokePercent <= 0 || strokeWidth == 0) {
      context.setFillColor(attributes.foregroundColor.value_or(Color::black()));
      context.fillPath(outline);
    }
    if (strokeWidth > 0) {
      outline.setLineWidth(strokeWidth);
      context.setStrokeColor(attributes.strokeColor.value_or(attributes.foregroundColor.value_or(Color::black())));
      context.strokePath(outline);
    }
    context.restoreGraphicsState();
  }
}

}  // namespace platform
