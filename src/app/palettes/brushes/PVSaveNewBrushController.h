#pragma once
// The save-brush dialog: stores a brush as a brush file in one of the
// user's libraries. It runs application-modal; the user picks a library,
// types a name and saves, or makes a new library in a nested modal panel.
// After a save the file gets the brush's thumbnail as its icon and the
// libraries palette reads the library again.
//
// Typed names become file names: one that is not a sound single file name
// is refused with an alert and the dialog stays open. A brush or library
// that cannot be written is reported with the reason; nothing is reloaded.

#include "app/palettes/brushes/PVListOfBrushLibraries.h"
#include "app/palettes/framework/PVPaletteController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PVAcceptsBrushDragTableView;
class PVBrush;
class PVToolContext;
class QLineEdit;
class QPushButton;

class PVSaveNewBrushController : public PVPaletteController {
public:
  static PVSaveNewBrushController& sharedPalette();
  static bool exists();

  PVSaveNewBrushController();
  ~PVSaveNewBrushController() override;

  // The whole save: the dialog, then the file, its icon and the palette.
  void writeBrushToFile(std::shared_ptr<PVBrush> brush);
  void writeCurrentBrushToFileForToolContext(PVToolContext* context);

  // Forgets the last choice, reloads the user libraries (making "My
  // Brushes" when there is none), selects the remembered row (brought into
  // the list) and runs the dialog until a name is chosen or it is cancelled.
  void startModal();
  // Reloads the list from disk.
  void reloadData();
  // Save needs a name and a library to save in.
  void validateSaveButton();
  const std::optional<std::string>& selectedBrushFilename() const { return selectedBrushFilename_; }
  void setSelectedRow(int row);
  std::int64_t lastSelectedIndex() const { return lastSelectedIndex_; }

  // --- Actions -----------------------------------------------------------------------
  void handleChooseLibrary();
  void handleNewLibraryButton(platform::gui::ActionSender* sender);
  void handleNewLibraryTextField(platform::gui::ActionSender* sender);
  void handleNewLibraryOKButton(platform::gui::ActionSender* sender);
  void handleNewLibraryCancelButton(platform::gui::ActionSender* sender);
  void handleSaveNewBrushTextField(platform::gui::ActionSender* sender);
  void handleSaveNewBrushSaveButton(platform::gui::ActionSender* sender);
  void handleSaveNewBrushCancelButton(platform::gui::ActionSender* sender);
  // Validates the typed name and the chosen library; keeps the path and
  // ends the dialog when they will do.
  void handleFilenameSelection();
  void createNewLibrary();

  // --- Controls, for those who drive the dialog --------------------------------------------
  PVAcceptsBrushDragTableView* saveNewBrushTableView() const { return tableView_; }
  QLineEdit* saveNewBrushTextField() const { return nameField_; }
  QPushButton* saveNewBrushSaveButton() const { return saveButton_; }
  QPushButton* saveNewBrushCancelButton() const { return cancelButton_; }
  QPushButton* newLibraryButton() const { return newLibraryButton_; }
  platform::gui::Window* newLibraryPanel() const { return newLibraryPanel_.get(); }
  QLineEdit* newLibraryTextField() const { return newLibraryField_; }
  QPushButton* newLibraryOKButton() const { return newLibraryOKButton_; }
  QPushButton* newLibraryCancelButton() const { return newLibraryCancelButton_; }
  const PVListOfBrushLibraries& listOfBrushLibraries() const { return listOfBrushLibraries_; }

  bool windowShouldClose(platform::gui::Window& window) override;
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  void makeNewLibraryPanel();
  void endDialog();
  void endNewLibraryPanel();
  void makeSaveTheDefaultButton();
  std::string selectedLibraryName() const;
  void reportFailure(const std::string& message, const std::string& reason) const;

  PVListOfUserBrushLibraries listOfBrushLibraries_;
  std::optional<std::string> selectedBrushFilename_;
  std::int64_t lastSelectedIndex_ = 0;

  PVAcceptsBrushDragTableView* tableView_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* newLibraryButton_ = nullptr;
  QWidget* newLibraryContent_ = nullptr;
  std::unique_ptr<platform::gui::Window> newLibraryPanel_;
  QLineEdit* newLibraryField_ = nullptr;
  QPushButton* newLibraryOKButton_ = nullptr;
  QPushButton* newLibraryCancelButton_ = nullptr;
};
