/*
 * Paints the label's background and its text, the latter as filled glyph outlines. textSize() and
 * drawRect() take their glyphs from the same helper, so what is measured is what is drawn. The
 * owner sizes the view as textSize() plus kTextInset on each side, and drawing starts at that
 * inset. The setters only store and mark, so an owner that wants the change seen at once must ask
 * for display.
 */
#include "canvas/view/PVReadoutSpriteView.h"

#include "geometry/PVBezierUtilities.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

#include <QString>

#include <cmath>

namespace {

constexpr double kFontSize = 12;
// One line of text: the font's size with room for ascenders and descenders.
constexpr double kLineHeight = 15;
constexpr double kBaseline = 3.5;

std::vector<std::uint32_t> glyphsOf(const platform::Font& font, const std::string& text)
{
  std::vector<std::uint32_t> glyphs;
  // Splits by code point rather than by byte, so the degree sign, two bytes in UTF-8, becomes one
  // glyph.
  for (char32_t c : QString::fromStdString(text).toStdU32String())
    glyphs.push_back(font.glyphForCharacter(c));
  return glyphs;
}

}  // namespace

PVReadoutSpriteView::PVReadoutSpriteView()
    : font_(platform::Font::matching("Helvetica", kFontSize).font),
      roundRectColor_(platform::Color::calibratedWhite(2.0 / 3)), textColor_(platform::Color::black())
{
}

void PVReadoutSpriteView::setRoundRectColor(const platform::Color& color)
{
  roundRectColor_ = color;
  setNeedsDisplay(true);
}

void PVReadoutSpriteView::setText(const std::string& text, const platform::Color& color)
{
  text_ = text;
  textColor_ = color;
  setNeedsDisplay(true);
}

platform::Size PVReadoutSpriteView::textSize() const
{
  double width = 0;
  for (std::uint32_t glyph : glyphsOf(font_, text_))
    width += font_.advancementForGlyph(glyph).x;
  // Rounded up so that the last glyph keeps its full advance; empty text has width 0 but still a
  // full line's height.
  return {std::ceil(width), kLineHeight};
}

void PVReadoutSpriteView::drawRect(const platform::Rect&)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  const platform::Rect b = bounds();
  context->saveGraphicsState();
  // The corners outside the rounded rectangle stay see-through.
  context->setCompositeOperation(platform::CompositeOperation::SourceIn);
  context->setFillColor(platform::Color::clear());
  context->fillRect(b);
  // Ends the erasing mode, which the fills below must not use.
  context->restoreGraphicsState();

  context->setFillColor(roundRectColor_);
  context->fillPath(bezierPathWithRoundRect(b, kCornerRadius));

  platform::BezierPath line;
  // With bounds starting at 0, the baseline starts at x 2.5 and y 2.5 + 3.5 = 6.
  line.moveTo({b.minX() + kTextInset, b.minY() + kTextInset + kBaseline});
  for (std::uint32_t glyph : glyphsOf(font_, text_))
    platform::appendBezierPathWithGlyph(line, glyph, font_);
  context->setFillColor(textColor_);
  context->fillPath(line);
}
