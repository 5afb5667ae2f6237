#pragma once
// The face of the readout sprite: a rounded rectangle in its background
// colour with the readout's text on it, in Helvetica 12 (or the face that
// stands in for it) in black or white, whichever shows on the background.

#include "platform/color/Color.h"
#include "platform/gui/windows/View.h"
#include "platform/text/Font.h"

#include <string>

class PVReadoutSpriteView : public platform::gui::View {
public:
  // Between the text and the rounded edge.
  static constexpr double kTextInset = 2.5;
  static constexpr double kCornerRadius = 5;

  PVReadoutSpriteView();

  const platform::Color& roundRectColor() const { return roundRectColor_; }
  void setRoundRectColor(const platform::Color& color);
  const std::string& text() const { return text_; }
  const platform::Color& textColor() const { return textColor_; }
  void setText(const std::string& text, const platform::Color& color);
  // The text's size as laid out in one line.
  platform::Size textSize() const;

  void drawRect(const platform::Rect& dirtyRect) override;

private:
  platform::Font font_;
  platform::Color roundRectColor_;
  platform::Color textColor_;
  std::string text_;
};
