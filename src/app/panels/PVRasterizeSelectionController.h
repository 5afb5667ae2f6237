#pragma once
// The rasterize selection sheet: full colour or stencil (the stencil's
// colour well and its label leave the panel for full colour), the
// resolution in dots per inch and whether shadows are included, each
// written into the document's tool context at once, so they stay after
// Cancel. One controller per use; it lives until its sheet ends. It is what
// the application installs behind the commands' PVRasterizeOptionsSheet.

#include "commands/PVRasterizeOptionsSheet.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"
#include <QPoint>

#include <memory>

class PVToolContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace platform::gui {
class ColorWell;
class Matrix;
class Window;
}  // namespace platform::gui

class PVRasterizeSelectionController : public platform::gui::InterfaceOwner {
public:
  static constexpr int kFullColorTag = 0;
  static constexpr int kStencilTag = 1;
  // Where the well and its label go while they are not wanted: off the panel.
  static constexpr int kAwayCoordinate = 1000;

  // The controller for `context`; none without its interface file.
  static std::shared_ptr<PVRasterizeSelectionController> make(const std::shared_ptr<PVToolContext>& context);
  // The runner the application installs: a new controller's panel as a
  // sheet on the window, kept until the sheet ends.
  static bool runSheet(const std::shared_ptr<PVToolContext>& context, platform::gui::Window& window,
                       PVRasterizeOptionsSheet::Completion done);

  ~PVRasterizeSelectionController() override;

  void handleBitmapTypeMatrix(platform::gui::ActionSender* sender);
  void handleStencilColorWell(platform::gui::ActionSender* sender);
  void handleResolutionComboBox(platform::gui::ActionSender* sender);
  void handleIncludeShadowsCheckbox(platform::gui::ActionSender* sender);
  void okButtonAction(platform::gui::ActionSender* sender);
  void cancelButtonAction(platform::gui::ActionSender* sender);

  platform::gui::Window* panel() const { return panel_.get(); }
  platform::gui::ColorWell* stencilBitmapColorWell() const { return colorWell_; }
  QLabel* colorWellLabelTextField() const { return colorWellLabel_; }
  QComboBox* resolutionComboBox() const { return resolutionComboBox_; }
  platform::gui::Matrix* bitmapTypeMatrix() const { return bitmapTypeMatrix_; }
  QCheckBox* includeShadowsCheckbox() const { return includeShadowsCheckbox_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  explicit PVRasterizeSelectionController(const std::shared_ptr<PVToolContext>& context);
  void awakeFromInterface() override;
  void showWell(bool shown);
  void showResolution();
  void end(int returnCode);

  std::weak_ptr<PVToolContext> toolContext_;
  std::unique_ptr<platform::gui::Window> panel_;
  QWidget* panelContent_ = nullptr;
  platform::gui::ColorWell* colorWell_ = nullptr;
  QLabel* colorWellLabel_ = nullptr;
  QComboBox* resolutionComboBox_ = nullptr;
  platform::gui::Matrix* bitmapTypeMatrix_ = nullptr;
  QCheckBox* includeShadowsCheckbox_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPoint savedColorWellFrameOrigin_;
  QPoint savedLabelFrameOrigin_;
  platform::gui::Window* sheetParent_ = nullptr;
  PVRasterizeOptionsSheet::Completion completion_;
  // The controller keeps itself while its sheet is up.
  std::shared_ptr<PVRasterizeSelectionController> self_;
};
