#pragma once
// A colour well that draws its own border, of a thickness it is given, and
// an interior that shows translucent colours over a black-and-white split.
// The base of the option panels' wells.

#include "platform/gui/controls/widgets/ColorWell.h"

#include <cstdint>

class PVSetableBorderColorWell : public platform::gui::ColorWell {
public:
  static constexpr std::int64_t kDefaultBorderThickness = 3;

  explicit PVSetableBorderColorWell(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  // What loading from an interface file finishes.
  virtual void awakeFromNib();

  std::int64_t borderThickness() const { return borderThickness_; }
  // Pixels; anything below 1 is taken as 1.
  void setBorderThickness(std::int64_t thickness);

  void drawRect(const platform::Rect& dirtyRect) override;
  // The interior: the colour, over the split when it is translucent, edged
  // in a darker shade of itself.
  void drawWellInside(const platform::Rect& inside) override;
  virtual void drawBorderInRect(const platform::Rect& r, bool hilite);
  // The darker shade of `shown` the interior is edged in.
  static platform::Color interiorEdgeColor(const platform::Color& shown);

protected:
  // Whether the border shows the well as active.
  virtual bool isHilited() const { return isActive(); }
  // The interior of the bounds inside the border.
  platform::Rect interiorRect() const;

private:
  std::int64_t borderThickness_ = kDefaultBorderThickness;
};
