#pragma once
// An image used as a stencil: an 8-bit mask made from the image's
// luminance and alpha through which the graphic's fill colour is painted,
// darker and more opaque pixels painting more. The fill is a colorway
// colour of the design's table unless the graphic is non-colorway, so a
// stencil recolours with the colorways like a filled shape.
//
// Two masks are kept, made once: the 8-bit one for drawing, and a 1-bit one
// thresholded from it (bytes above 250 masked) for picking, for drawing at
// the lowest quality and for PostScript. The transform maps mask pixels to
// the design.

#include "graphics/kinds/BitmapMasks.h"
#include "graphics/kinds/PVBitmapGraphic.h"

#include "platform/images/Image.h"

#include <cstdint>
#include <memory>
#include <optional>

class PVOneColorBitmapGraphic : public PVBitmapGraphic {
public:
  static constexpr char kClassName[] = "PVOneColorBitmapGraphic";
  // Bytes above this are masked in the 1-bit mask.
  static constexpr int kIDMaskThreshold = 250;


  // A stencil of the image's first representation, which must be a bitmap,
  // covering the image's size in points, in `fillColor` (a table colour
  // for it unless `isNonColorway`). Nothing when no mask can be made.
  static std::shared_ptr<PVOneColorBitmapGraphic> withImage(const platform::Image& image,
                                                            const platform::Color& fillColor, bool isNonColorway);
  // A stencil of given 8-bit mask bytes (rows of `bytesPerRow`), its 1-bit
  // mask made from them; no transform and no bounds yet. Nothing when the
  // sizes do not fit the bytes.
  static std::shared_ptr<PVOneColorBitmapGraphic> withMaskBytes(std::span<const std::uint8_t> maskBytes,
                                                                std::int64_t width, std::int64_t height,
                                                                std::int64_t bytesPerRow,
                                                                const platform::Color& fillColor, bool isNonColorway);
  static std::shared_ptr<PVGraphic> loadGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                              PVContextInfo& context);

  std::string_view className() const override { return kClassName; }

  const PVMaskBytes& imageMask() const { return mask_; }
  const PVMaskBytes& idImageMask() const { return idMask_; }
  std::int64_t width() const { return mask_.width; }
  std::int64_t height() const { return mask_.height; }
  std::int64_t bytesPerRow() const { return mask_.bytesPerRow; }
  std::int64_t idBytesPerRow() const { return idMask_.bytesPerRow; }

  // An empty colour is ignored: a stencil always has a fill.
  using PVGraphic::setFill;
  void setFill(const std::optional<platform::Color>& color) override;
  void setStrokeColor(const std::optional<platform::Color>&) override {}
  void reportOtherAttributes(AttributeRecord& record) const override;

  void resetBounds() override;
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void psDrawMe(PVPSContext& context) const override;
  std::shared_ptr<PVGraphic> copyMe() override;

  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override;

protected:
  friend class PVGraphic;
  PVOneColorBitmapGraphic();

  platform::Size imageSpaceSize() const override
  {
    return {static_cast<double>(mask_.width), static_cast<double>(mask_.height)};
  }

private:
  // Takes the 8-bit mask and makes the 1-bit one from it.
  void takeMask(PVMaskBytes mask);
  // The colour the stencil paints with now.
  platform::Color paintColor() const;

  PVMaskBytes mask_;
  PVMaskBytes idMask_;
  // The compressed rows of a mask the reader's budget had no room for,
  // written back as they came; `mask_` then holds only the sizes, and the
  // stencil shows a placeholder of them.
  std::optional<platform::PlistData> unreadMask_;
};
