#pragma once
// The print setup sheet: what a print covers (one page, the drawing scaled
// to the page, or an area in tiles), at which scale, and whether only the
// selection. It edits the document's print arguments and print scale as the
// user goes; Cancel and OK only end the sheet (with 0 and 1), and the print
// run decides what to keep.

#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/runtime/NotificationCenter.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class PVGraphicsDocument;
class PVSelectionList;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform::gui {
class Window;
}

class PVPrintSetupController : public platform::gui::InterfaceOwner {
public:
  // Tags of the length and scale fields.
  enum FieldTag : int {
    kWidthTag = 0,
    kHeightTag = 1,
    kOriginXTag = 2,
    kOriginYTag = 3,
    kOverlapTag = 5,
    kScaleTag = 7
  };

  using Completion = std::function<void(int returnCode)>;

  // None when the interface file gives no panel. `selection` may be none
  // (nothing selected); both must outlive the controller.
  static std::unique_ptr<PVPrintSetupController> create(PVGraphicsDocument& document, const PVSelectionList* selection);
  ~PVPrintSetupController() override;

  QDialog* panel() const;
  // Shows the sheet over `window`; `done` gets 1 for OK and 0 for Cancel.
  void beginSheet(platform::gui::Window& window, Completion done);

  // Brings the controls and the arguments of the scaled-to-page print in
  // line with the print type, the selection and the unit.
  void validate();
  void handlePrintTypePopup();
  void handleTextField(int tag);
  void handleSelectedOnlyCheckBox();
  void handleColorChipsCheckBox();
  void cancelButtonAction();
  // Refuses an area or overlap that cannot be paginated, with an alert, and
  // stays open.
  void okButtonAction();

  const OutletTable& outletTable() const override;

private:
  PVPrintSetupController(PVGraphicsDocument& document, const PVSelectionList* selection);
  void awakeFromInterface() override;
  bool selectionIsEmpty() const;
  void fitDrawingToPage();
  void showLengths();
  void enableControls(bool scaleField, bool areaControls);
  void commitEditedFields();
  bool areaCanBePaginated() const;
  void endSheet(int returnCode);
  QLineEdit* fieldWithTag(int tag) const;

  PVGraphicsDocument& document_;
  const PVSelectionList* selection_;
  std::optional<platform::gui::NumberFormat> lengthFormat_;
  platform::ObserverToken unitsObserver_;
  Completion done_;
  QPointer<QDialog> panel_;

  QWidget* printSetupPanel_ = nullptr;
  QComboBox* printTypePopup_ = nullptr;
  QLineEdit* widthTextField_ = nullptr;
  QLineEdit* heightTextField_ = nullptr;
  QLineEdit* originXTextField_ = nullptr;
  QLineEdit* originYTextField_ = nullptr;
  QLineEdit* regularScaleTextField_ = nullptr;
  QLineEdit* overlapTextField_ = nullptr;
  QCheckBox* selectedOnlyCheckBox_ = nullptr;
  QCheckBox* colorChipsCheckBox_ = nullptr;
  QLabel* regularScaleLabel_ = nullptr;
  QGroupBox* areaPrintBox_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
};
