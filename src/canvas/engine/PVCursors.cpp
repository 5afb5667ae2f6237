#include "canvas/engine/PVCursors.h"

#include "platform/images/ImageDecoder.h"
#include "platform/system/ResourceLocator.h"

#include <array>
#include <optional>
#include <string>

using platform::Point;
using platform::Size;
using Kind = PVCursors::Kind;

namespace {

// Where in the image the pointer's position lies.
enum class HotSpotRule { Centre, TopLeft, BottomLeft, TopMiddle, Corner, GrabbedCurve, Blades };

struct CursorSpec {
  std::string_view image;
  HotSpotRule rule;
};

constexpr std::array<CursorSpec, PVCursors::kKindCount> kSpecs{{
    {"PVMagnifyingGlassPlusCursor.tif", HotSpotRule::Centre},
    {"PVMagnifyingGlassMinusCursor.tif", HotSpotRule::Centre},
    {"PVCrossCursor.tif", HotSpotRule::Centre},
    {"PVNetCursor.tif", HotSpotRule::Centre},
    {"PVMoveCursor.tif", HotSpotRule::Centre},
    {"PVPixelPickCursor.tif", HotSpotRule::Centre},
    {"PVHorizontalArrowCursor.tif", HotSpotRule::Centre},
    {"PVVerticalArrowCursor.tif", HotSpotRule::Centre},
    {"PVDiagonalArrow1Cursor.tif", HotSpotRule::Centre},
    {"PVDiagonalArrow2Cursor.tif", HotSpotRule::Centre},
    {"PVRotateCursor1.tif", HotSpotRule::Centre},
    {"PVRotateCursor2.tif", HotSpotRule::Centre},
    {"PVRotateCursor3.tif", HotSpotRule::Centre},
    {"PVRotateCursor4.tif", HotSpotRule::Centre},
    {"PVPickOneCursor.tif", HotSpotRule::TopLeft},
    {"PVWatchCursor.tif", HotSpotRule::Centre},
    {"PVLockCursor.tif", HotSpotRule::Centre},
    {"PVMagnetCursor.tif", HotSpotRule::Centre},
    {"PVSnapToPointCursor.tif", HotSpotRule::Centre},
    {"PVBrushCursor.tif", HotSpotRule::BottomLeft},
    {"PVPencilCursor.tif", HotSpotRule::BottomLeft},
    {"PVPenCursor.tif", HotSpotRule::TopMiddle},
    {"PVPenDeletePointCursor.tif", HotSpotRule::TopMiddle},
    {"PVPenAddPointCursor.tif", HotSpotRule::TopMiddle},
    {"PVCornerCursor.tif", HotSpotRule::Corner},
    {"PVGrabbedCornerCursor.tif", HotSpotRule::Corner},
    {"PVGrabbedCurveCursor.tif", HotSpotRule::GrabbedCurve},
    {"PVScissorsCursor.tif", HotSpotRule::Blades},
    {"PVNoWriteCursor.tif", HotSpotRule::Centre},
}};

const CursorSpec& specOf(Kind kind)
{
  return kSpecs[static_cast<std::size_t>(kind)];
}

std::optional<platform::gui::Cursor> loadCursor(Kind kind)
{
  const auto path = platform::resourcePath("cursors/" + std::string(specOf(kind).image));
  if (!path)
    return std::nullopt;
  // The hot spot follows from the image's size in points.
  const platform::ImageDecodeResult decoded = platform::decodeImageFile(*path);
  const platform::Bitmap* bitmap = decoded ? decoded->firstBitmap() : nullptr;
  if (!bitmap)
    return std::nullopt;
  return platform::gui::Cursor::fromImageFile(*path, PVCursors::hotSpotFor(kind, bitmap->size()));
}

// What stands in for a cursor whose image cannot be read. Never freed, as
// the cursors themselves.
const platform::gui::Cursor& standInArrow()
{
  static auto* arrow = new platform::gui::Cursor(platform::gui::Cursor::arrowCursor());
  return *arrow;
}

}  // namespace

std::string_view PVCursors::imageName(Kind kind)
{
  return specOf(kind).image;
}

Point PVCursors::hotSpotFor(Kind kind, Size size)
{
  const double w = size.width;
  const double h = size.height;
  switch (specOf(kind).rule) {
  case HotSpotRule::Centre:
    return {w / 2, h / 2};
  case HotSpotRule::TopLeft:
    return {0, 0};
  case HotSpotRule::BottomLeft:
    return {0, h - 1};
  case HotSpotRule::TopMiddle:
    return {w / 2, 0};
  case HotSpotRule::Corner:
    return {2, 2};
  case HotSpotRule::GrabbedCurve:
    return {7, 6};
  case HotSpotRule::Blades:
    return {0.9 * w, 0.5 * h};
  }
  return {w / 2, h / 2};
}

const platform::gui::Cursor& PVCursors::cursor(Kind kind)
{
  // Never freed: cursor images must not outlive the GUI application, which
  // goes before static objects do.
  static auto* cache = new std::array<std::optional<platform::gui::Cursor>, kKindCount>();
  std::optional<platform::gui::Cursor>& cached = (*cache)[static_cast<std::size_t>(kind)];
  // A failed read is not kept: the image is looked for again at the next
  // call, so that a resource folder that was out of reach (or not yet set)
  // does not leave the arrow in place for the rest of the session.
  if (!cached)
    cached = loadCursor(kind);
  return cached ? *cached : standInArrow();
}
