#pragma once
// The brush libraries palette: every library (system first, then the
// user's) in one table and the brushes of the chosen one in another, each
// with its thumbnail, sample stroke and name. Double-clicking a brush makes
// a copy of it the active canvas's current brush and picks the brush tool
// of its type; brush rows drag out to the brush box and the option palette;
// a brush dropped on the brush table is saved into a library through the
// save-brush dialog. User brushes and libraries go to the trash on delete;
// system ones stay.

#include "app/palettes/brushes/PVBrushLibrary.h"
#include "app/palettes/brushes/PVListOfBrushLibraries.h"
#include "app/palettes/framework/PVPaletteController.h"

#include <cstdint>
#include <memory>
#include <string>

class PVAcceptsBrushDragTableView;
class PVBrushLibraryTableView;
class QAbstractButton;

class PVBrushLibrariesController : public PVPaletteController {
public:
  static PVBrushLibrariesController& sharedPalette();
  static bool exists();

  PVBrushLibrariesController();

  // The library table again; the delete-library button is enabled with
  // rows, and row 0 is selected.
  void reloadData();
  void handleChooseBrush();
  // Shows the brushes of the selected library; without a selected library
  // the brush table stays as it was.
  void handleChooseLibrary();
  void handleDeleteLibraryButton(platform::gui::ActionSender* sender);
  void handleDeleteBrushButton(platform::gui::ActionSender* sender);
  int indexOfSelectedLibrary() const;
  // Indexes outside the table do nothing.
  void selectLibraryAtIndex(std::int64_t index);
  void selectLibraryNamed(const std::string& name);
  void reloadListOfLibraries();
  void reloadCurrentBrushLibrary() { handleChooseLibrary(); }

  const PVBrushLibrary& currentBrushLibrary() const { return *currentBrushLibrary_; }
  const PVListOfBrushLibraries& listOfBrushLibraries() const { return *listOfBrushLibraries_; }
  PVBrushLibraryTableView* brushLibraryTableView() const { return brushLibraryTableView_; }
  PVAcceptsBrushDragTableView* listOfBrushLibrariesTableView() const { return listOfBrushLibrariesTableView_; }
  QAbstractButton* deleteBrushButton() const { return deleteBrushButton_; }
  QAbstractButton* deleteLibraryButton() const { return deleteLibraryButton_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  void setUpLibraryTable();
  void setUpBrushTable();

  std::unique_ptr<PVBrushLibrary> currentBrushLibrary_ = std::make_unique<PVBrushLibrary>();
  std::unique_ptr<PVListOfBrushLibraries> listOfBrushLibraries_ = std::make_unique<PVListOfBrushLibraries>();
  PVBrushLibraryTableView* brushLibraryTableView_ = nullptr;
  PVAcceptsBrushDragTableView* listOfBrushLibrariesTableView_ = nullptr;
  QAbstractButton* deleteBrushButton_ = nullptr;
  QAbstractButton* deleteLibraryButton_ = nullptr;
};
