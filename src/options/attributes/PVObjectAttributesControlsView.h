#pragma once
// The attributes inspector of the pick/move panel. It shows the paint
// attributes of the active canvas's selection through the shared stroke,
// colour-well and effects rows, loading them into the tool context with its
// notifications off; and while the panel is attached it turns every change
// of that context into the matching command on the selected graphics. A
// disclosure button folds it away: folded it loads and shows nothing but
// still applies changes.

#include "canvas/interfaces/PVCanvasReference.h"
#include "graphics/services/AttributeRecord.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractButton>
#include <QLabel>

#include <cstdint>
#include <vector>

class PVEffectsControlsView;
class PVNewStrokeControlsView;
class PVSFColorWellsAndButtonsControlsView;
class PVGraphicViewActions;

class PVObjectAttributesInspectorControlsView : public PVToolControlsView {
public:
  static PVObjectAttributesInspectorControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVObjectAttributesInspectorControlsView>();
  }

  PVObjectAttributesInspectorControlsView();

  // Hands the context on to the embedded rows and gathers the selection's
  // attributes for them, unless the inspector is loading them itself.
  void setToolContext(PVToolContext* context) override;
  // Unfolded: effects, stroke and colour rows, the mixed-attributes
  // warning while it applies and the layer strip, under the disclosure row.
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  // Unfolded only: the layer labels, then the embedded rows.
  void validate() override;
  void deactivateColorWells() override;

  void handleInspectorVisibleButton(platform::gui::ActionSender* sender);

  // The three steps of loading, apart for callers that measure them.
  void getSelectionAttributes();
  void clearAttributeRecord();
  void setToolContextFromAttributeRecord();

  const AttributeRecord& attributeRecord() const { return attributeRecord_; }
  bool showInspector() const { return showInspector_; }
  bool showMixedAttributesWarning() const { return showMixedAttributesWarning_; }
  bool inUse() const { return inUse_; }
  QAbstractButton* inspectorVisibleButton() const { return inspectorVisibleButton_; }
  platform::gui::View* mixedAttributesWarningView() const { return mixedAttributesWarningView_; }
  platform::gui::View* whichLayerView() const { return whichLayerView_; }
  QLabel* whichLayerLabel1() const { return whichLayerLabelTextField1_; }
  QLabel* whichLayerLabel2() const { return whichLayerLabelTextField2_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  // Gathers and loads the selection's attributes, then asks for a layout
  // during which the inspector does not gather again.
  void reload();
  void postNeedsLayoutWhileLoading();
  // The record borrows the shadow and gradient of graphics only until it
  // has been loaded.
  void forgetBorrowedAttributes();
  // Turns the context's change `code` into its command.
  void apply(PVGraphicViewActions& actions, std::int64_t code) const;

  void checkForChangedAttributes();
  void newActiveView(const platform::Notification& notification);
  void undoRedoOccurred(const platform::Notification& notification);
  void toolChanged(const platform::Notification& notification);
  void toolContextChanged(const platform::Notification& notification);

  QPointer<QAbstractButton> inspectorVisibleButton_;
  QPointer<platform::gui::View> mixedAttributesWarningView_;
  QPointer<platform::gui::View> whichLayerView_;
  QPointer<QLabel> whichLayerLabelTextField1_;
  QPointer<QLabel> whichLayerLabelTextField2_;
  PVSFColorWellsAndButtonsControlsView& strokeFillButtonsControlsView_;
  PVNewStrokeControlsView& strokeControlsView_;
  PVEffectsControlsView& effectsControlsView_;
  bool showInspector_ = false;
  bool showMixedAttributesWarning_ = false;
  bool inUse_ = false;
  // The palette takes the panel off before this hears of the tool switch
  // that caused it: taken off since the last switch still counts as in use.
  bool takenOffSinceToolSwitch_ = false;
  bool settingToolContextFromAttributes_ = false;
  // While a change of the context becomes a command, the design changes
  // it announces need no reload.
  bool applyingChange_ = false;
  // Held weakly: a closed canvas is never reached, and a new one at the
  // same address still counts as new.
  PVCanvasReference activeView_;
  AttributeRecord attributeRecord_;
  std::vector<platform::ObserverToken> observers_;
};
