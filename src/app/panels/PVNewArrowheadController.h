#pragma once
// The new arrowhead panel: the user picks a closed path on the canvas, sizes
// it across the line (in line widths), nudges and turns it in a preview, and
// OK adds it to the application's arrowheads under a new unique name and
// makes it the active document's start or end arrowhead. Arrowheads are in
// line widths about the line's end, the line arriving from the left; a start
// arrowhead is stored mirrored, so that it points away from the line. One
// shared floating panel; each opening starts without a path and keeps the
// last width.

#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/values/BezierPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PVArrowheadExampleView;
class PVGraphic;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform::gui {
class Matrix;
class Window;
}  // namespace platform::gui

class PVNewArrowheadController : public platform::gui::InterfaceOwner {
public:
  // The single-point pick tool, and its filter: the innermost graphic, only
  // a plain path graphic, only a closed one.
  static constexpr std::uint64_t kPickToolType = 27;
  static constexpr std::int64_t kPickFilter = 14;
  // The names are stored in documents: a UUID, 36 characters, upper-case.
  static std::string getNewName();

  static PVNewArrowheadController& sharedPalette();
  static bool exists();
  // Forgets the shared panel (tests).
  static void releaseShared();

  ~PVNewArrowheadController() override;

  // A fresh definition for `whichEnd` (0 start, otherwise end), in front.
  void displayPanel();
  void resetPanel();
  void setWhichEnd(int whichEnd);
  int whichEnd() const { return whichEnd_; }

  void handleArrowheadWidthMultiple(platform::gui::ActionSender* sender);
  void handleTransformArrowheadMatrix(platform::gui::ActionSender* sender);
  void handleGetPathButton(platform::gui::ActionSender* sender);
  void okButtonAction(platform::gui::ActionSender* sender);
  void cancelButtonAction(platform::gui::ActionSender* sender);
  // The pick's innermost graphic: a closed plain path becomes the
  // arrowhead; anything else is refused with an alert, the earlier path
  // staying.
  void processArrowheadPathPick(const std::shared_ptr<PVGraphic>& graphic);

  const std::optional<platform::BezierPath>& arrowheadPath() const { return arrowheadPath_; }
  double arrowheadWidthMultiple() const { return arrowheadWidthMultiple_; }
  platform::gui::Window* panel() const { return panel_.get(); }
  QLineEdit* arrowheadWidthMultipleTextField() const { return widthField_; }
  platform::gui::Matrix* transformArrowheadMatrix() const { return transformMatrix_; }
  PVArrowheadExampleView* arrowheadExampleView() const { return exampleView_; }
  QPushButton* getPathButton() const { return getPathButton_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  PVNewArrowheadController();
  void awakeFromInterface() override;
  void showMultiple();
  void showArrowhead();
  void dropPath();

  std::unique_ptr<platform::gui::Window> panel_;
  QWidget* panelContent_ = nullptr;
  QLineEdit* widthField_ = nullptr;
  QDoubleSpinBox* widthStepper_ = nullptr;
  platform::gui::Matrix* transformMatrix_ = nullptr;
  PVArrowheadExampleView* exampleView_ = nullptr;
  QPushButton* getPathButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  std::optional<platform::BezierPath> arrowheadPath_;
  double arrowheadWidthMultiple_ = 3.0;
  int whichEnd_ = 1;
  // Counts definitions: a pick answered after the panel started another
  // one (or went) changes nothing.
  std::shared_ptr<std::uint64_t> definition_ = std::make_shared<std::uint64_t>(0);
};
