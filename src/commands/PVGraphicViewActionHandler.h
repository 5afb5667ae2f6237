#pragma once
// The responder through which menu commands reach one canvas. It follows the
// tool engine in the canvas's responder chain, validates the menu items by
// their tags and hands each action to the canvas's command object. Place
// over, place under and make same size first push the single-point pick
// tool and act when it calls back with the graphic the user clicked.
//
// It keeps nothing but the canvas: selection, tool context, engine and
// design are fetched from the canvas at each call.

#include "platform/gui/events/Responder.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/NotificationCenter.h"

#include <memory>

class PVGraphicView;
class PVGraphicViewActions;
struct PVGraphicPickerPick;

// Tags of the menu items and controls the handler validates or reads.
enum PVCommandMenuTag : int {
  kPVDeleteTag = 1121,
  kPVCookieCutterInsideTag = 1140,
  kPVCookieCutterOutsideTag = 1141,
  kPVMakeSameSizeScalingStrokeTag = 1143,
  kPVMakeSameSizeTag = 1144,
  kPVAlignCentersTag = 1179,
  kPVAlignHorizontalCenterTag = 1185,
  kPVLockTag = 1188,
  kPVConvertToGuidelineTag = 1189,
  kPVUnlockTag = 1190,
  kPVUnlockAllTag = 1191,
  kPVAllowSelectingLockedTag = 1193,
  kPVDistributeHorizontallyTag = 1194,
  kPVDistributeVerticallyTag = 1195,
  kPVClosePathTag = 1406,
  kPVJoinPathsTag = 1407,
  kPVConvertToOutlinesTag = 1408,
  kPVConvertPDFToObjectsTag = 1409,
  kPVDeselectAllTag = 1440,
  kPVRasterizeTag = 1441,
  kPVPasteTag = 1442,
  kPVReflectVerticalAxisTag = 2600,
  kPVReflectHorizontalAxisTag = 2601,
  kPVGroupTag = 2950,
  kPVUngroupTag = 2951,
  kPVBringToFrontTag = 2960,
  kPVSendToBackTag = 2961,
  kPVPlaceOverTag = 2962,
  kPVPlaceUnderTag = 2963,
  kPVCutTag = 2970,
  kPVCopyTag = 2975,
  kPVInvertSelectionTag = 2976,
};

// The single-point pick tool's type and the keys of the data it is pushed with.
inline constexpr std::uint64_t kPVSinglePointPickTool = 27;
inline constexpr char PVSinglePointPickFilter[] = "PVSinglePointPickFilter";
inline constexpr char PVPlaceWhere[] = "PVPlaceWhere";
inline constexpr char PVScaleStroke[] = "PVScaleStroke";

// The selection is below this extent on an axis (a path's box is never
// thinner): make same size keeps that axis instead of dividing by it.
inline constexpr double kPVThinnestSelectionExtent = 0.001;

class PVGraphicViewActionHandler : public platform::gui::Responder {
public:
  // The canvas must outlive the handler.
  explicit PVGraphicViewActionHandler(PVGraphicView& view);
  ~PVGraphicViewActionHandler() override;

  PVGraphicView& owningView() const { return owningView_; }

  // --- Actions ----------------------------------------------------------------------------
  void deleteSelectedObjects(platform::gui::ActionSender* sender);
  void selectAll(platform::gui::ActionSender* sender);
  void deselectAll(platform::gui::ActionSender* sender);
  void invertSelection(platform::gui::ActionSender* sender);
  void lockObjects(platform::gui::ActionSender* sender);
  void unlockObjects(platform::gui::ActionSender* sender);
  void unlockAllObjects(platform::gui::ActionSender* sender);
  void allowSelectingLockedObjects(platform::gui::ActionSender* sender);
  void groupObjects(platform::gui::ActionSender* sender);
  void ungroupObjects(platform::gui::ActionSender* sender);
  void reflectObjects(platform::gui::ActionSender* sender);
  void convertToGuideline(platform::gui::ActionSender* sender);
  void convertToOutlines(platform::gui::ActionSender* sender);
  void convertPDFToObjects(platform::gui::ActionSender* sender);
  // Runs the rasterize options sheet of the canvas's window; rasterizes when
  // it ends with OK, at once when the application installed no sheet.
  void rasterizeSelection(platform::gui::ActionSender* sender);
  void rasterizeSelectionPanelDidEnd(int returnCode);
  void moveObjectsToLayer(platform::gui::ActionSender* sender);
  void changeStackingOrder(platform::gui::ActionSender* sender);
  void makeSameSize(platform::gui::ActionSender* sender);
  void distributeObjects(platform::gui::ActionSender* sender);
  void alignObjects(platform::gui::ActionSender* sender);
  // Attributes: fill and stroke from the tool context's colours or none,
  // the context's line width, soft edges on or off, and the join or cap
  // style that is the sender's tag.
  void addStroke(platform::gui::ActionSender* sender);
  void removeStroke(platform::gui::ActionSender* sender);
  void addFill(platform::gui::ActionSender* sender);
  void removeFill(platform::gui::ActionSender* sender);
  void changeLineWidth(platform::gui::ActionSender* sender);
  void addSoftEdges(platform::gui::ActionSender* sender);
  void removeSoftEdges(platform::gui::ActionSender* sender);
  void changeLineJoinStyle(platform::gui::ActionSender* sender);
  void changeLineCapStyle(platform::gui::ActionSender* sender);
  // Brushes the selected paths and brush strokes with the current brush.
  void applyCurrentBrush(platform::gui::ActionSender* sender);
  // PVBrushUISettingsChanged from the canvas: the selection is brushed
  // again while the tool context is in apply-brush-to-path mode.
  void brushUIChanged();
    // Cut, copy and paste through the clipboard.
  void cut(platform::gui::ActionSender* sender);
  void copy(platform::gui::ActionSender* sender);
  void paste(platform::gui::ActionSender* sender);

  // --- Path actions ---------------------------------------------------------------------------
  // The cookie cutter's pick data: "PVKeepWhere" is true to keep what lies
  // inside the cutter; the filter takes the innermost graphic clicked and
  // only a closed plain path graphic.
  static constexpr char kKeepWhere[] = "PVKeepWhere";
  static constexpr std::int64_t kCookieCutterPickFilter = 14;
  void closePath(platform::gui::ActionSender* sender);
  void joinPaths(platform::gui::ActionSender* sender);
  // Picks the cutter, then cuts the selection with it (tag 1140 keeps the inside).
  void cookieCutter(platform::gui::ActionSender* sender);
  void actionHandlerCookieCutWithData(const platform::PlistDictionary& data, const PVGraphicPickerPick& pick);

  const platform::gui::ActionTable& actionTable() const override;
  bool validateMenuItem(const platform::gui::MenuItem& item) override;

  // --- What the pick tool calls back -----------------------------------------------------------
  void actionHandlerChangeStackingOrderWithData(const platform::PlistDictionary& data, const PVGraphicPickerPick& pick);
  void actionHandlerMakeSameSizeWithData(const platform::PlistDictionary& data, const PVGraphicPickerPick& pick);

private:
  PVGraphicViewActions* actions() const;
  bool isEditingText() const;
  // Pushes the pick tool with `data`; the answer comes to `callback` while
  // this handler still exists.
  void startPick(platform::PlistDictionary data,
                 void (PVGraphicViewActionHandler::*callback)(const platform::PlistDictionary&,
                                                              const PVGraphicPickerPick&));
  void postSelectionChanged() const;

  PVGraphicView& owningView_;
  platform::ObserverToken brushUIObserver_;
  // Pick callbacks hold it weakly: a pick answered after the handler went
  // does nothing.
  std::shared_ptr<PVGraphicViewActionHandler*> self_;
};
