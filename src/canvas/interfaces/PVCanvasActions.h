#pragma once
// The command object of a canvas, as the canvas, its tool engine and its
// tools see it: it acts on the selection with the drawing attributes of the
// active view. The commands arrive in a later layer, which makes it for each
// canvas (PVCanvasCommandMaker).

#include "platform/color/Color.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class PVDamageArea;
class PVSelectionList;
class PVSpecialFill;
class PVToolContext;

// A fill that attribute commands apply: none, a flat colour or a special
// fill (a gradient, which each graphic gets its own copy of, fitted to it).
using PVFillArgument = std::variant<std::monostate, platform::Color, std::shared_ptr<PVSpecialFill>>;

class PVCanvasActions {
public:
  virtual ~PVCanvasActions() = default;
  virtual void setSelectionList(PVSelectionList* list) = 0;
  // None while the canvas is not the active view.
  virtual void setToolContext(PVToolContext* context) = 0;

  // --- What tools and the tool engine call ------------------------------------------
  // A command object that does not offer one of these does nothing there.
  // One undo step that empties the selection; nothing when it is empty.
  virtual void deselectAll() {}
  // Moves the unlocked selection by -vector (callers pass the vector from
  // the new position back to the old one), as one undo step.
  virtual void moveSelectedObjects(platform::Point /*vector*/) {}
  // Applies `immediate` now, records `forward` for redo and `backward` for
  // undo, as one undo step named `actionName`; `additionalDamageRect`
  // (unless the zero rectangle) is redrawn too. A tool that has already
  // shown part of the change passes only what is left as `immediate`.
  virtual void xformSelectedObjects(const platform::AffineTransform& /*immediate*/,
                                    const platform::AffineTransform& /*forward*/,
                                    const platform::AffineTransform& /*backward*/, const std::string& /*actionName*/,
                                    int /*xformType*/, const platform::Rect& /*additionalDamageRect*/)
  {
  }
  // The same with `forward` applied now and no extra damage.
  virtual void xformSelectedObjects(const platform::AffineTransform& /*forward*/,
                                    const platform::AffineTransform& /*backward*/, const std::string& /*actionName*/,
                                    int /*xformType*/)
  {
  }
  // Closes the open paths of the selection; joins open paths whose ends
  // meet. Each is one undo step (the path tools' panel runs them).
  virtual void closePathSelectedObjects() {}
  virtual void joinSelectedPaths() {}
  // An arrow key (its character, 0xF700 up to 0xF703 right) pressed over
  // the canvas: the selection is nudged by one screen pixel that way.
  virtual void handleArrowKeys(char32_t key) { (void)key; }
  // The selected graphics alone as PDF for other programs (the copy tool's
  // drags carry it): a page of their total box grown by a twentieth, no
  // background, highlight or page outline. Nothing when none can be made.
  virtual std::optional<std::vector<std::uint8_t>> selectionPDFData() { return std::nullopt; }

  // --- Attribute changes inside the caller's own undo group (the eyedropper) ----
  // Each changes the selected graphics the way its command does, registers
  // its undo entries, adds what it redraws to `area` and leaves opening,
  // closing and posting to the caller. All but the fill, stroke and cap
  // changes name the caller's step after themselves. Values the argument
  // list lacks come from the tool context.
  virtual void _setShadowSelectedObjects(PVDamageArea& /*area*/) {}
  virtual void _changeLineWidthSelectedObjects(PVDamageArea& /*area*/) {}
  virtual void _changeAlphaSelectedObjects(PVDamageArea& /*area*/) {}
  virtual void _changeFillSelectedObjects(const PVFillArgument& /*fill*/, PVDamageArea& /*area*/) {}
  virtual void _changeStrokeSelectedObjects(const std::optional<platform::Color>& /*color*/, PVDamageArea& /*area*/) {}
  virtual void _changeLineJoinStyleSelectedObjects(std::uint64_t /*join*/, PVDamageArea& /*area*/) {}
  virtual void _changeLineCapStyleSelectedObjects(std::uint64_t /*cap*/, PVDamageArea& /*area*/) {}
  virtual void _changeStartArrowNameSelectedObjects(PVDamageArea& /*area*/) {}
  virtual void _changeEndArrowNameSelectedObjects(PVDamageArea& /*area*/) {}
  virtual void _changeLineDashNameSelectedObjects(PVDamageArea& /*area*/) {}
  virtual void _setSoftEdgesSelectedObjects(bool /*on*/, PVDamageArea& /*area*/) {}
  virtual void _setBlendModeSelectedObjects(std::int32_t /*mode*/, PVDamageArea& /*area*/) {}
};
