#pragma once
// The forms in which copied graphics leave the program: their own
// dictionaries for this program, PDF and TIFF for others. Copy writes all
// three to the clipboard, and the copy tool's drags carry them too.

#include "platform/plist/PlistValue.h"

#include <memory>
#include <optional>
#include <vector>

class PVGraphic;
class PVGraphicView;
class PVSelectionList;

class PVCopiedForms {
public:
  PVCopiedForms() = delete;

  // The clipboard entry of the program's own type: unlocked copies of the
  // listed graphics in plain colours (of the colour table's current
  // colorway), in list order, with the origin of the list's box.
  static platform::PlistDictionary graphicObjects(const PVSelectionList& selection);
  // The dictionaries of unlocked plain-colour copies of `graphics`, in order.
  static platform::PlistArray graphicEntries(const std::vector<std::shared_ptr<PVGraphic>>& graphics);
  // The listed graphics as the canvas shows them, at screen resolution;
  // nothing when no picture can be made.
  static std::optional<platform::PlistData> tiff(const PVSelectionList& selection, PVGraphicView& canvas);
  // The selected graphics alone as vectors on a page of their total box
  // grown by a twentieth: no background, highlight or page outline, shadows
  // at real size. The drawing switches are left as they were found.
  // Nothing without the import and export layer or when it fails.
  static std::optional<platform::PlistData> pdf(const PVSelectionList& selection, PVGraphicView& canvas);
};
