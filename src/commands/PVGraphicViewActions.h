#pragma once
// The command object of one canvas: every command that changes the current
// selection of that canvas. The command handler calls it from the menus;
// tools, palettes, option panels and the arrow keys call it directly.
//
// Every command is one undo step on the canvas's undoer (PVCommandStep),
// with a damage area that undo and redo redraw, and ends by posting
// PVDesignChanged (type 2, the area) and, where selected graphics moved or
// changed shape, PVSelectionListBboxChanged. A command whose selection is
// empty does nothing, whoever called it: the menus are validated, but a
// shortcut or a direct call reaches it all the same. Locked graphics (by
// their own flag, or their layer's where a command says so) are skipped
// silently.
//
// Undo entries hold the graphics, layers and arrays they act on; the ones
// that need this object itself (the inversion of the selection) do nothing
// once it is gone.

#include "canvas/interfaces/PVCanvasActions.h"

#include "model/PVDamageArea.h"

#include "graphics/kinds/PVGraphic.h"

#include "platform/runtime/RunLoop.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
class Pasteboard;
}

class PVApplyBrushRuns;
class PVCoalescedAttributeChanges;
class PVProgress;
class PVCommandStep;
class PVDesign;
class PVDesignLayer;
class PVGraphicView;
class PVSelectionList;
class PVToolContext;
class PVUndoer;

class PVGraphicViewActions : public PVCanvasActions {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  // Stacking codes of changeStackingOrder().
  enum StackingCode : unsigned { kBringToFront = 0, kSendToBack = 1, kPlaceOver = 2, kPlaceUnder = 3 };
  // Align types of alignSelectedObjectsWithAlignType().
  enum AlignType : int {
    kAlignTop = 0,
    kAlignBottom = 1,
    kAlignLeft = 2,
    kAlignRight = 3,
    kAlignHorizontalCenter = 4,
    kAlignVerticalCenter = 5,
    kAlignCenters = 6,
  };
  // Distribute types.
  enum DistributeType : int { kDistributeHorizontally = 0, kDistributeVertically = 1 };
  // The smallest scale factor: a zero factor would leave nothing to undo.
  static constexpr double kMinimumScaleFactor = 0.0001;
  // How long the alignment guides of a nudge stay on screen.
  static constexpr double kNudgeGuidesDelay = 0.5;

  // The canvas must outlive the object; `loop` runs the delayed clearing of
  // nudge guides.
  explicit PVGraphicViewActions(PVGraphicView& view, platform::RunLoop& loop = platform::RunLoop::main());
  ~PVGraphicViewActions() override;
  PVGraphicViewActions(const PVGraphicViewActions&) = delete;
  PVGraphicViewActions& operator=(const PVGraphicViewActions&) = delete;

  // --- What it acts on -------------------------------------------------------------------
  void setSelectionList(PVSelectionList* list) override { selectionList_ = list; }
  void setToolContext(PVToolContext* context) override { toolContext_ = context; }
  PVSelectionList* selectionList() const { return selectionList_; }
  PVToolContext* toolContext() const { return toolContext_; }
  PVGraphicView& owningView() const { return owningView_; }

  std::int64_t pasteOffsetCounter() const { return pasteOffsetCounter_; }
  std::int64_t lastPboardChangeCount() const { return lastPboardChangeCount_; }
  bool postsCoalescedUndos() const { return postsCoalescedUndos_; }
  void setPostsCoalescedUndos(bool on) { postsCoalescedUndos_ = on; }

  // --- Lock, unlock, delete ----------------------------------------------------------------
  // Locks the selected graphics not yet locked by their own flag; they leave
  // the selection.
  void lockSelectedObjects();
  // Unlocks the selected graphics locked by their own flag. No redraw.
  void unlockSelectedObjects();
  // Unlocks every locked top-level graphic of the visible, unlocked layers,
  // selected or not; a step even when none was locked. No redraw.
  void unlockAllObjects();
  // Deletes the selected graphics that are neither locked nor on a locked
  // layer, as the step `undoName` (English; localized here).
  void deleteSelectedGraphicsWithUndoName(const std::string& undoName);
  // The warning that a command cannot take graphics from several layers.
  void objectsFromDifferentLayersAlert();

  // --- Selection --------------------------------------------------------------------------
  // Selects every eligible graphic that passes the pick filter; nothing
  // while text is edited.
  void selectAll();
  void deselectAll() override;
  // Selects exactly the eligible graphics that were not selected.
  void invertSelection();
  // The inversion itself, without undo; twice with the same flag gives the
  // selection back.
  void performInvertSelectionWithAllowPickingLockedFlag(bool allowPickingLocked);

  // --- Stacking order and layers ----------------------------------------------------------
  // Front and back: no reference, no layer. Over and under: the picked
  // top-level graphic as reference. Move to a layer: code 0 and the layer.
  void changeStackingOrder(unsigned code, const GraphicPtr& reference, PVDesignLayer* layer);

  // --- Groups -------------------------------------------------------------------------------
  void groupSelectedObjects();
  void ungroupSelectedObjects();

  // --- Transforms ---------------------------------------------------------------------------
  void xformSelectedObjects(const platform::AffineTransform& immediate, const platform::AffineTransform& forward,
                            const platform::AffineTransform& backward, const std::string& actionName, int xformType,
                            const platform::Rect& additionalDamageRect) override;
  void xformSelectedObjects(const platform::AffineTransform& forward, const platform::AffineTransform& backward,
                            const std::string& actionName, int xformType) override;
  void moveSelectedObjects(platform::Point vector) override;
  // Counter-clockwise for a positive angle (degrees) about `center`.
  void rotateSelectedObjects(platform::Point center, double angle);
  // About the centre of the selection; factors below kMinimumScaleFactor
  // are raised to it.
  void scaleSelectedObjectsByX(double sx, double sy, bool xformLineWidth);
  // True turns the selection upside down, false mirrors it left to right.
  void reflectSelectedObjects(bool aboutHorizontalAxis);
  // Offsets the outlines of the selected closed paths, in groups too.
  void offsetSelectedObjects(double distance);

  // --- Align and distribute -----------------------------------------------------------------
  void alignSelectedObjectsWithAlignType(int alignType);
  void distributeSelectedObjectsWithDistributeType(int distributeType);
  // -1, 0 or 1 as the first graphic's box centre is left of, level with or
  // right of (below, level with, above) the second's.
  static int compareGraphicsByHorizontalCenter(const PVGraphic& a, const PVGraphic& b);
  static int compareGraphicsByVerticalCenter(const PVGraphic& a, const PVGraphic& b);

  // --- Path operations -------------------------------------------------------------------------
  // Clips every unlocked selected graphic but `cutter` with the cutter's
  // outline, keeping what lies inside it or outside it; one clip more per
  // graphic and call. Nothing without a cutter path.
  void cookieCutSelectedWith(const GraphicPtr& cutter, bool keepInside);
  // Closes the open paths of the selection, group and text members too.
  void closePathSelectedObjects() override;
  // Joins open path graphics whose ends meet into new unselected paths (see
  // PVPathJoiner); the joined ones are deleted. Refused with the mixed
  // selection alert for graphics of several layers.
  void joinSelectedPaths() override;

  // --- Conversions -------------------------------------------------------------------------------
  // The most pixels a rasterize makes: a larger image is refused with an
  // alert, as is a resolution that is not a positive number.
  static constexpr double kMaxRasterizePixels = 100'000'000;
  // Each unlocked text object (in groups too) becomes a plain group of its
  // glyph outlines at its place: "Convert to Outline".
  void convertSelectedToOutlines();
  // Each unlocked placed PDF becomes the graphics of its first page where
  // it was shown, through the installed reader (nothing without one); one
  // alert afterwards about what the reader could not convert, which stays
  // placed: "Convert PDF To Objects".
  void convertSelectedPDFToObjects();
  // The whole selection, locked objects too, becomes one bitmap below its
  // topmost object, with the tool context's rasterize options: "Rasterize
  // Objects". Nothing when no image can be made.
  void rasterizeSelectedObjects();

  // --- Guidelines and arrow keys --------------------------------------------------------------
  void convertSelectedToGuideline();
  void handleArrowKeys(char32_t character) override;

  // --- Attributes ---------------------------------------------------------------------------
  // Live changes from continuous controls and the menus: they change and
  // redraw at once and record one undo step per gesture, once the run loop
  // is idle with no button held (while postsCoalescedUndos is on).
  void setShadowSelectedObjects();
  void changeLineWidthSelectedObjects();
  void changeAlphaSelectedObjects();
  void changeFillSelectedObjects(const PVFillArgument& fill);
  void changeStrokeSelectedObjects(const std::optional<platform::Color>& color);
  // The live changes' state, for callers that wait for a gesture's step.
  const PVCoalescedAttributeChanges& coalescedAttributeChanges() { return coalescedAttributes(); }
  // One undo step per call, named after the attribute.
  void changeLineJoinStyleSelectedObjects(std::uint64_t join);
  void changeLineCapStyleSelectedObjects(std::uint64_t cap);
  void changeStartArrowNameSelectedObjects();
  void changeEndArrowNameSelectedObjects();
  void changeLineDashNameSelectedObjects();
  void setSoftEdgesSelectedObjects(bool on);
  void setBlendModeSelectedObjects(std::int32_t mode);
  // The same inside the caller's undo group (see PVCanvasActions).
  void _setShadowSelectedObjects(PVDamageArea& area) override;
  void _changeLineWidthSelectedObjects(PVDamageArea& area) override;
  void _changeAlphaSelectedObjects(PVDamageArea& area) override;
  void _changeFillSelectedObjects(const PVFillArgument& fill, PVDamageArea& area) override;
  void _changeStrokeSelectedObjects(const std::optional<platform::Color>& color, PVDamageArea& area) override;
  void _changeLineJoinStyleSelectedObjects(std::uint64_t join, PVDamageArea& area) override;
  void _changeLineCapStyleSelectedObjects(std::uint64_t cap, PVDamageArea& area) override;
  void _changeStartArrowNameSelectedObjects(PVDamageArea& area) override;
  void _changeEndArrowNameSelectedObjects(PVDamageArea& area) override;
  void _changeLineDashNameSelectedObjects(PVDamageArea& area) override;
  void _setSoftEdgesSelectedObjects(bool on, PVDamageArea& area) override;
  void _setBlendModeSelectedObjects(std::int32_t mode, PVDamageArea& area) override;

  // --- Apply brush --------------------------------------------------------------------------
  // Replaces the selected paths and brush strokes by strokes of the current
  // brush; a run of calls is one undo step, recorded once the run loop is
  // idle with no button held (see PVApplyBrushRuns).
  void applyCurrentBrushSelectedObjects();
  // Records the open run and ends it; the queued notification calls it.
  void applyBrushFinishedChanging();
  // Whether a run waits for its step.
  bool applyBrushRunOpen() const;

  // --- Cut, copy and paste ------------------------------------------------------------------
  // Writes the selection to the clipboard as PDF, graphic objects and TIFF.
  void performMenuCopy();
  // Copies, then deletes the selection as the step "Cut".
  void performMenuCut();
  // Adds the clipboard's graphics, or images made from it, to the creation
  // layer, each paste of the same content further up and to the right.
  // Nothing when the creation layer is hidden or locked.
  void performMenuPaste();
  // The copy tool's drags: the selection's PDF (PVCanvasActions).
  std::optional<std::vector<std::uint8_t>> selectionPDFData() override;

private:
  PVUndoer* undoer() const;
  PVDesign* design() const;
  // The document's progress panel; none without a document.
  PVProgress* progress() const;
  bool hasSelection() const;
  bool allowsPickingLocked() const;
  std::shared_ptr<PVDesignLayer> sharedLayer(const PVDesignLayer* layer) const;
  // Takes a group's members out of their layers, recording how to put them
  // back; answers where the last of `taken` stood once those before it left.
  std::int64_t takeMembersFromLayers(const std::vector<GraphicPtr>& taken, PVCommandStep& step);
  void postDesignChanged(const std::shared_ptr<PVDamageArea>& area) const;
  void postSelectionBboxChanged() const;
  // Moves each graphic by its own translation (kind 0) inside `step`.
  void translateGraphics(PVCommandStep& step, PVDamageArea& area, const std::vector<GraphicPtr>& graphics,
                         const std::vector<platform::Point>& offsets);
  bool isEligibleForSelection(const PVGraphic& graphic, bool allowPickingLocked) const;
  void showNudgeGuides();
  void clearNudgeGuides();
  // Cut, copy and paste.
  void pasteGraphicObjects(const platform::gui::Pasteboard& pasteboard);
  void pasteImages(const platform::gui::Pasteboard& pasteboard);
  // Adds them to the creation layer in one step, `offsetEach` moving every
  // one a paste offset further than the one before.
  void addPastedGraphics(const std::vector<GraphicPtr>& graphics, const std::string& undoName, bool offsetEach);

  PVGraphicView& owningView_;
  platform::RunLoop& runLoop_;
  PVSelectionList* selectionList_ = nullptr;
  PVToolContext* toolContext_ = nullptr;
  std::int64_t pasteOffsetCounter_ = 1;
  std::int64_t lastPboardChangeCount_ = -1;
  bool postsCoalescedUndos_ = true;
  platform::PerformId guidesClear_{};
  bool guidesShown_ = false;
  // Undo entries that call this object hold it weakly through this.
  std::shared_ptr<PVGraphicViewActions*> self_;
  // Made at the first attribute change.
  PVCoalescedAttributeChanges& coalescedAttributes();
  std::unique_ptr<PVCoalescedAttributeChanges> coalescedAttributes_;
  // Made at the first application of a brush.
  PVApplyBrushRuns& applyBrushRuns();
  std::unique_ptr<PVApplyBrushRuns> applyBrushRuns_;
};
