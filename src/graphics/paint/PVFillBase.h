#pragma once
// The base of fills, PVSpecialFill: a fill of a closed path other than a
// flat colour. The base answers "no fill" to everything; the gradient fill
// is the only kind.
// Path graphics hold their fill by pointer and store its class name beside
// its dictionary, so the loader below turns that name back into a fill.

#include "graphics/display/PVDrawOptions.h"
#include "graphics/services/PVContextInfo.h"
#include "graphics/services/PVPSContext.h"

#include "platform/values/AffineTransform.h"
#include "platform/color/ColorSpace.h"
#include "platform/color/RenderingIntent.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/Geometry.h"
#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <memory>
#include <string_view>

class PVColorwayManager;

class PVSpecialFill {
public:
  PVSpecialFill() = default;
  virtual ~PVSpecialFill() = default;
  PVSpecialFill& operator=(const PVSpecialFill&) = delete;

  bool isNonColorway() const { return isNonColorway_; }
  void setIsNonColorway(bool on) { isNonColorway_ = on; }
  // 0 for the base, 1 for a gradient (path graphics report fill type 2 for it).
  virtual std::uint64_t specialFillType() const { return 0; }

  virtual void xformMe(const platform::AffineTransform&) {}
  // Nothing: the base is no fill.
  virtual std::shared_ptr<PVSpecialFill> copyMe() const { return nullptr; }
  // A copy converted into the space at the intent.
  virtual std::shared_ptr<PVSpecialFill> copyMeWithColorSpace(
      const platform::ColorSpacePtr&, platform::RenderingIntent = platform::RenderingIntent::Default) const
  {
    return nullptr;
  }

  // Drawing goes into the given context; callers clip first.
  virtual void drawMe(platform::GraphicsContext&, const PVDrawOptions&) {}
  virtual void drawMeAsImageInRect(platform::GraphicsContext&, const platform::Rect&, double /*scale*/) {}
  // For PDF output, filling `rect` (graphic coordinates): vectors where the
  // fill can be written so, else a picture of the rect at `scale` pixels
  // per point.
  virtual void drawMeForPDF(platform::GraphicsContext&, const platform::Rect&, double /*scale*/) {}
  virtual void drawInRect(platform::GraphicsContext&, const platform::Rect&) {}

  virtual void releaseResources() {}
  virtual void reacquireResources() {}
  virtual void convertToNonColorway() {}
  virtual void convertToColorwayWithColorwayManager(PVColorwayManager&) {}
  virtual void matchToColorSpace(const platform::ColorSpacePtr&,
                                 platform::RenderingIntent = platform::RenderingIntent::Default)
  {
  }

  virtual void specialFillToPS(PVPSContext&) const {}
  // Empty for the base.
  virtual platform::PlistDictionary propertyListRepresentation() const { return {}; }
  virtual bool hasTransparency() const { return false; }

  // The fill stored under `className`. Only our own fill classes
  // are accepted: a name from a file never selects arbitrary code. Nothing
  // for any other name.
  static std::shared_ptr<PVSpecialFill> loadFromPropertyListRepresentation(std::string_view className,
                                                                           const platform::PlistDictionary& dict,
                                                                           PVContextInfo& context);

protected:
  PVSpecialFill(const PVSpecialFill&) = default;

  bool isNonColorway_ = false;
  bool resourcesReleased_ = false;
};
