#pragma once
// The well of a colour chip: it shows a colorway colour of the design and
// tells its values and use count in a tooltip; colours set on it are
// converted into the well's colour space when it has one.

#include "options/wells/PVSetableBorderColorWell.h"

#include "platform/color/ColorSpace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class PVColor;
class QImage;
namespace platform::gui {
class Window;
struct PictureRows;
}

class PVColorWell : public PVSetableBorderColorWell {
public:
  using PVSetableBorderColorWell::PVSetableBorderColorWell;

  // A tooltip area over the whole well.
  void awakeFromNib() override;
  // A tooltip area over the well inset by 2, for wells made in code.
  void enableToolTip();
  std::optional<platform::Rect> toolTipRect() const { return toolTipRect_; }
  // The tooltip's text: the colour's components and the chip's use count;
  // nothing for a disabled well or a colour of neither grey, RGB nor CMYK.
  std::optional<std::string> stringForToolTip(platform::Point point) const;

  // The colorway colour shown; the well does not keep it alive.
  void setPVColor(const std::shared_ptr<PVColor>& color) { pvColor_ = color; }
  std::shared_ptr<PVColor> pvColor() const { return pvColor_.lock(); }
  // Whether the well shows `color`, without taking hold of its own.
  bool showsPVColor(const std::shared_ptr<PVColor>& color) const
  {
    return !pvColor_.expired() && !pvColor_.owner_before(color) && !color.owner_before(pvColor_);
  }
  void setColorSpace(platform::ColorSpacePtr space) { wellColorSpace_ = std::move(space); }
  const platform::ColorSpacePtr& colorSpace() const { return wellColorSpace_; }

  // Converted into the well's colour space; a colour that cannot be
  // converted leaves the well as it was.
  void setColor(const platform::Color& color) override;

  // Drawn upright at its own size into a window, the well stamps a picture
  // of itself kept for its colour and look, or of an opaque colour its
  // border's picture with the interior filled in as it is copied: a grid
  // of hundreds of chips draws at the cost of copying their pixels, the
  // same pixels drawing gives. Anywhere else it draws as its base does.
  bool stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                       const platform::Rect& area) override;
  // That picture's rows, for a grid stamping a row of chips at once.
  bool pictureRows(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                   platform::gui::PictureRows& into) override;

protected:
  bool event(QEvent* event) override;

private:
  // For an opaque colour whose interior lies on whole pixels, in a picture
  // of that many device pixels: puts together the rows of the border's
  // picture, kept for the size and look, with the interior and its edge
  // filled in, and answers whether it did. Nothing where the well's own
  // picture is stamped instead.
  std::optional<bool> filledBorderRows(const platform::Color& shown, int pixelsWide, int pixelsHigh, double scale,
                                       platform::gui::PictureRows& into);
  // What `draw` draws of the well into an image of that many device pixels.
  QImage drawnPicture(int pixelsWide, int pixelsHigh, double scale, const std::function<void()>& draw);

  // The pixels of an opaque colour's interior and its edge, and the colour.
  struct ChipPixels {
    platform::Color color;
    std::uint32_t fill = 0;
    std::uint32_t edge = 0;
  };
  std::optional<ChipPixels> chipPixels_;
  std::weak_ptr<PVColor> pvColor_;
  platform::ColorSpacePtr wellColorSpace_;
  std::optional<platform::Rect> toolTipRect_;
};
