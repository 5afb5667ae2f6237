#pragma once
// What the two placed-image graphics share: a transform from image space
// (points or mask pixels, origin at the lower-left corner) to the design,
// the transforms, the selection highlight, the element counts and the frame
// of their PostScript procedure (image data, clips, placement), and the
// compressed data of their property lists.

#include "graphics/kinds/BitmapMasks.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVPSContext.h"

#include "platform/values/AffineTransform.h"
#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PVBitmapGraphic : public PVGraphic {
public:
  const platform::AffineTransform& xform() const { return xform_; }
  void setXform(const platform::AffineTransform& transform) { xform_ = transform; }

  // Clip paths follow the transform; the transform is appended to `xform`
  // whatever the type. A plain move carries the box along.
  void xformMe(const platform::AffineTransform& transform, int type) override;
  void offsetMe(double) override {}
  // Replaces the translation of `xform`, keeping its other four values;
  // the box follows when there are no clips (else the caller resets it).
  void setTranslationIgnoringClips(platform::Point point) override;
  // The image's lower-left corner in the design.
  platform::Point pointOnGraphic() const override;
  void countElements(ElementCount& counts) const override;
  // The box, and with clips each clip path, stroked as the highlight.
  void selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;

protected:
  PVBitmapGraphic() = default;

  // The rectangle (0, 0, size) of image space that the graphic covers.
  virtual platform::Size imageSpaceSize() const = 0;
  // The box of what the graphic paints inside its transformed rectangle.
  void resetBoundsToRenderedImage();
  // The box of a placeholder: its whole transformed rectangle within the
  // clips, worked out without drawing.
  void resetBoundsToPlaceholder();
  void moveBbox(double dx, double dy);
  static bool isPureTranslation(const platform::AffineTransform& transform);
  // The fill's picking colour through `mask` over `into` (image space),
  // inside the clips, sharp: every pixel holds one graphic's colour.
  void drawObjectIDMask(platform::GraphicsContext& context, const platform::Rect& rect, const PVMaskBytes& mask,
                        const platform::Rect& into) const;

  // What is shown for a picture that cannot be drawn here (one of a kind
  // this program does not draw, or not read): a light box with its
  // diagonals over `rect`.
  static void drawPlaceholder(platform::GraphicsContext& context, const platform::Rect& rect);

  // Clip flag, transform, bounds, clips, shadow, blend mode and alpha of
  // this graphic given to `copy`, in that order.
  void copyPlacementAndEffectsTo(PVBitmapGraphic& copy) const;

  // --- PostScript ----------------------------------------------------------
  // "/ImageData<n>" as a Flate stream of `compressed` in "imageDict".
  static void writeImageData(PVPSContext& context, std::span<const std::uint8_t> compressed);
  // "objDict begin", "/PROC<n> {", repositioning the image data, "gsave".
  static void beginProcedure(PVPSContext& context);
  // The clip paths as "CLIP<n>" procedures, each applied.
  void writeClips(PVPSContext& context) const;
  // The unit square of PostScript image space mapped onto width × height
  // units of image space and then through `xform`.
  void writeConcat(PVPSContext& context, double width, double height) const;
  // Closes the procedure, puts it into the current display array and
  // advances the counters and the progress panel.
  static void endProcedure(PVPSContext& context);
  // A procedure that draws nothing, where the image could not be written,
  // so that the display array has no hole.
  static void writeEmptyProcedure(PVPSContext& context, const char* why);

  // --- Property lists ------------------------------------------------------
  // `bytes` zlib-compressed for storing; nothing (reported in `context`)
  // when compression fails, so that no damaged data is stored.
  static std::optional<platform::PlistData> compressForStoring(std::span<const std::uint8_t> bytes,
                                                               PVContextInfo& context, const char* what);
  // The transform under kXformKey; nothing (reported) when it is missing or
  // damaged.
  static std::optional<platform::AffineTransform> readXform(const platform::PlistDictionary& dict,
                                                            PVContextInfo& context);

  platform::AffineTransform xform_;
};
