#pragma once
// The layers palette: the active canvas's layers as a table, top layer
// first. The selected row is the creation layer (the layer that receives
// new graphics); its opacity and blend mode show in the slider and the
// pop-up. Layers are shown, hidden, locked, unlocked, renamed, reordered,
// added and deleted here; every change is one undo step of the document.
//
// Without an active canvas the table is empty and nothing can be changed.

#include "app/palettes/arrange/PVLayerTableView.h"
#include "app/palettes/framework/PVPaletteController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class PVDesign;
class PVDesignLayer;
class PVUndoer;
class QAbstractButton;
class QComboBox;
class QSlider;

// Posted (object: the controller) once a burst of opacity-slider steps is
// over, when the run loop is idle.
inline constexpr char PVLayerOpacityFinishedChanging[] = "PVLayerOpacityFinishedChanging";

class PVLayerController : public PVPaletteController, public PVLayerTableDataSource {
public:
  static PVLayerController& sharedPalette();
  static bool exists();

  PVLayerController();
  ~PVLayerController() override;

  // --- The canvas served -------------------------------------------------------
  void setView(const PVActiveCanvas* canvas) override;
  void newOwningView(const PVActiveCanvas* canvas) override;
  void owningViewResigned(const PVActiveCanvas* canvas) override;
  PVDesign* design() const { return design_; }

  // --- Actions ------------------------------------------------------------------
  // Each slider step sets the creation layer's opacity and redraws; the
  // burst ends in one undo step (opacityFinishedChanging).
  void handleOpacitySlider(platform::gui::ActionSender* sender);
  void opacityFinishedChanging();
  void handleBlendModePopUp(platform::gui::ActionSender* sender);
  void handleAddLayerButton(platform::gui::ActionSender* sender);
  void handleRemoveLayerButton(platform::gui::ActionSender* sender);

  // --- Layer changes (also replayed by undo) --------------------------------------
  void setLayerAlphaWithUIUpdate(std::int64_t index, double alpha);
  void setLayerBlendModeWithUIUpdate(std::int64_t index, std::int32_t mode);
  // which 0: visibility, 1: lock.
  void setAttributeForLayerAtIndex(std::int64_t index, int which, bool value);
  void changeNameOfLayerAtIndex(std::int64_t index, const std::string& name);
  // The row dragged goes above row `row`.
  void reorderLayer(int draggedRow, int row);

  bool canAddLayer() const { return canAddLayer_; }
  bool canDeleteLayer() const { return canDeleteLayer_; }
  void updateCanDeleteLayer();

  // --- The table's data source ------------------------------------------------------
  int numberOfRows() const override;
  QVariant objectValue(int column, int row) const override;
  void setObjectValue(const QVariant& value, int column, int row) override;
  void acceptDrop(int draggedRow, int row) override { reorderLayer(draggedRow, row); }
  // The selected row's layer becomes the creation layer.
  void updateCreationLayer() override;

  // --- Outlets ------------------------------------------------------------------------
  PVLayerTableView* layersTableView() const { return layersTableView_; }
  QSlider* opacitySlider() const { return opacitySlider_; }
  QComboBox* blendModePopUp() const { return blendModePopUp_; }
  QAbstractButton* addLayerButton() const { return addLayerButton_; }
  QAbstractButton* deleteLayerButton() const { return deleteLayerButton_; }
  // The slider's position as an opacity, 0 to 1.
  double sliderOpacity() const;

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  enum class Side { Undo, Redo };

  void dropCanvas();
  std::shared_ptr<PVDesignLayer> layerAtRow(int row) const;
  std::int64_t indexOfRow(int row) const;
  int rowOfIndex(std::int64_t index) const;
  std::int64_t creationLayerIndex() const;
  // The slider, the pop-up and the buttons as the canvas and selection allow.
  void showCreationLayerSettings();
  void updateControls();
  // Undo- or redo-only steps of the palette itself.
  void recordPaletteStep(Side side, std::function<void()> step);
  void recordReload(Side side);
  void recordSelectRow(int row, Side side);
  void recordUpdateCanDelete(Side side);

  PVDesign* design_ = nullptr;
  PVUndoer* undoer_ = nullptr;
  bool canAddLayer_ = false;
  bool canDeleteLayer_ = false;
  bool startingLayerAlphaSet_ = false;
  double startingLayerAlpha_ = 1;

  PVLayerTableView* layersTableView_ = nullptr;
  QSlider* opacitySlider_ = nullptr;
  QComboBox* blendModePopUp_ = nullptr;
  QAbstractButton* addLayerButton_ = nullptr;
  QAbstractButton* deleteLayerButton_ = nullptr;
  platform::ObserverToken opacityFinished_;
};
