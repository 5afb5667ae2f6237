#pragma once
// The eyedropper: a click takes the paint of the graphic under the pointer
// into the document's drawing attributes and applies it at once to the
// selected graphics, as one undo step. The tool context's eyedropper
// choices say which attributes are taken. Shadow, blend mode and opacity
// belong to a group as a whole: a member of a group gives the group's
// where the group has one of its own.

#include "canvas/engine/PVGraphicPicker.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/engine/PVTool.h"

#include "graphics/services/AttributeRecord.h"

#include <memory>

class PVCanvasActions;
class PVDamageArea;
class PVGraphic;
struct PVEyedropperPick;

class PVEyedropperTool : public PVTool {
public:
  PVEyedropperTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void mouseUp(_ToolEngineEvent& event) override;

private:
  // What the picked graphic and, when it lies inside a group, its group
  // report of their attributes.
  void takeAttributes(const PVGraphic& primitive, const PVGraphic& topLevel);
  // Each loads the tool context and changes the selection, inside the open
  // undo step, where the choices ask for it.
  void applyFill(const PVEyedropperPick& choices, PVCanvasActions* actions, PVDamageArea& area);
  void applyStroke(const PVEyedropperPick& choices, PVCanvasActions* actions, PVDamageArea& area);
  void applyLineAttributes(const PVEyedropperPick& choices, PVCanvasActions* actions, PVDamageArea& area);
  void applyGroupableAttributes(const PVEyedropperPick& choices, PVCanvasActions* actions, PVDamageArea& area);

  std::unique_ptr<PVGraphicPicker> graphicPicker_;
  PVGraphicPickerPick pick_;
  AttributeRecord primitiveAttributeRecord_;
  AttributeRecord groupAttributeRecord_;
  // The picked graphic lies inside a group (the group record counts).
  bool pickedInsideGroup_ = false;
};
