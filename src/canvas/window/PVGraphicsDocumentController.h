#pragma once
// The platform document of a design file: owns the model's document, reads
// and writes it for the document architecture, and builds its window from
// "PVGraphicsDocument.ui": the canvas above a stripe of nine buttons, the
// rows of docked palette bars under the window's top, and the objects the
// canvas works with (selection, undoer, tool context, tool engine, grid).
//
// The window's state (switches, scroll and magnification, grid, colorway,
// frame) is saved with the file and applied when the window is built;
// rulers always start hidden and repeat mode off.
//
// Besides the platform's change count the document keeps its own
// (pvChangeCount()), which code that makes several steps for one user
// change adjusts.

#include "canvas/interfaces/PVCanvasDocument.h"
#include "model/PVGraphicsDocument.h"
#include "platform/gui/documents/Document.h"
#include "platform/runtime/NotificationCenter.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::gui {
class DocumentController;
class MenuItem;
class SegmentedControl;
class View;
}  // namespace platform::gui

class PVBrush;
class PVCanvasTextView;
class PVCanvasToolEngine;
class PVDocumentBarDocking;
class PVDocumentWindow;
class PVFileInfoController;
class PVGraphicView;
class PVGrid;
class PVProgressPanel;
class PVSelectionList;
class PVToolContext;
class PVUndoer;
class PVWindowDelegate;

// Menu item tags the document validates.
enum PVGraphicsDocumentMenuTag : int {
  kPVRepeatModeTag = 1000,
  kPVColorwayViewTag = 1002,
  kPVShowGridTag = 1100,
  kPVShowGuidelinesTag = 1120,
  kPVAddToCreationLayerTag = 2940,
  kPVAddToCreationLayerOtherTag = 2941,
};

class PVGraphicsDocumentController : public platform::gui::Document,
                                     private PVDocumentAlerts,
                                     private PVViewStateProvider {
public:
  static constexpr int kStripeSegmentCount = 9;
  static constexpr std::size_t kNumBrushSlots = PVGraphicsDocument::kNumDocumentBrushes;

  // What the application plugs in: the tool engine each document makes,
  // whether the palettes are hidden now, and the colorway menu (none when
  // the application has none).
  struct Services {
    std::function<std::unique_ptr<PVCanvasToolEngine>()> makeToolEngine;
    // Ends the current tool of an engine this document made.
    std::function<void(PVCanvasToolEngine&)> endTool;
    // Constrained dragging of an engine this document made.
    std::function<bool(const PVCanvasToolEngine&)> constrainDrag;
    std::function<void(PVCanvasToolEngine&, bool)> setConstrainDrag;
    // Whether the engine's current tool edits text, and then whether its
    // text selection is empty.
    std::function<bool(const PVCanvasToolEngine&)> editingText;
    std::function<bool(const PVCanvasToolEngine&)> textSelectionEmpty;
    std::function<bool()> palettesHidden;
    // Adds an item (title, tag) to the colorway menu, and removes it.
    std::function<void(const std::string&, int)> addColorwayMenuItem;
    std::function<void(int)> removeColorwayMenuItem;
    // The document's file actions (page setup, print, export, colour
    // profiles), next after the document in the responder chain; none when
    // not set.
    std::function<std::unique_ptr<platform::gui::Responder>(PVGraphicsDocumentController&)> makeDocumentIOActions;
  };
  static Services& services();

  PVGraphicsDocumentController();
  ~PVGraphicsDocumentController() override;

  // "PellmarkFile2" (.pl2, opened and saved) and "PellmarkFile" (.pl, the
  // older generation, opened only: it is saved as the newer one).
  static void registerDocumentTypes(platform::gui::DocumentController& controller);

  PVGraphicsDocument& graphicsDocument() const { return *document_; }

  // --- File -------------------------------------------------------------------
  // Reading and writing show the document's progress panel.
  //
  // A later generation's file is refused with the model's alert; it then
  // fails without a reason of its own, so that it is not reported twice. A
  // file of the older generation, and one whose fonts are missing, are
  // opened only when the user agrees; declining fails the same way, before
  // any window is made.
  platform::Result<void> readFromFile(const std::string& path, const std::string& type) override;
  platform::Result<void> writeToFile(const std::string& path, const std::string& type) override;
  // A file of the older generation is saved beside itself, at its name
  // followed by "2" (".pl2"); when that name is taken the user picks one.
  // The older file stays as it was.
  void saveDocument(Completion done = {}) override;

  // A new document takes its colour model from the preferences first.
  void makeWindowControllers() override;
  // The undo history goes first: its steps hold graphics and name objects
  // of a document that is about to go. A window that never showed posts no
  // will-close, so its document stops counting as visible and ends its
  // tool here.
  void close() override;

  // --- Change count -------------------------------------------------------------
  void updateChangeCount(platform::gui::ChangeKind kind) override;
  std::int64_t pvChangeCount() const { return pvChangeCount_; }
  // The next done change leaves both counts as they are.
  void setSkipOneChangeCountIncrement() { skipOneChangeCountIncrement_ = true; }
  // n done (undone) changes; nothing for n ≤ 0.
  void incrementChangeCountBy(std::int64_t n);
  void decrementChangeCountBy(std::int64_t n);

  // --- Brushes (slots 0 to 11; others are ignored and answer none) ---------------
  void setBrushAtIndex(std::int64_t index, std::shared_ptr<PVBrush> brush);
  std::shared_ptr<PVBrush> getBrushAtIndex(std::int64_t index) const;

  // --- The window's objects (none before the window is made) ------------------------
  PVDocumentWindow* principalWindow() const { return principalWindow_; }
  PVGraphicView* mainView() const;
  platform::gui::SegmentedControl* bottomStripeSegmentedControl() const;
  double bottomStripeThickness() const { return bottomStripeThickness_; }
  platform::gui::View* imageAreaView() const;
  PVWindowDelegate* windowDelegate() const { return windowDelegate_.get(); }
  PVDocumentBarDocking* barDocking() const { return docking_.get(); }
  const std::shared_ptr<PVSelectionList>& selectionList() const { return selectionList_; }
  PVUndoer* undoer() const { return undoer_.get(); }
  PVToolContext* toolContext() const { return toolContext_.get(); }
  PVCanvasToolEngine* toolEngine() const { return toolEngine_.get(); }
  PVGrid* grid() const { return grid_.get(); }
  bool becameMainAtLeastOnce() const { return becameMainAtLeastOnce_; }
  // Made on first request and kept.
  PVProgressPanel& progressPanel();
  // The document's paper and printable area (see PVGraphicsDocument).
  platform::BezierPath pageBoundsPath() const;
  platform::BezierPath pageMarginsPath() const;

  // --- Layout -------------------------------------------------------------------------
  // The docked bars' rows, then the image area: the content less the stripe
  // and the rows.
  void layoutWindow();
  void resizeImageAreaView(const platform::Rect& rect);

  // --- Switches and commands ---------------------------------------------------------------
  void showGuidelines(platform::gui::ActionSender* sender);
  void documentShowGuidelines(bool show);
  // The editor of text objects in place, as the commands see it; none
  // before the window is made or while no editor is installed.
  PVCanvasTextView* textObjectTextView() const;
  void setShowGrid(platform::gui::ActionSender* sender);
  void documentShowGrid(bool show);
  // Repeat mode and colorway views are not offered: both do nothing.
  void setRepeatOnOff(platform::gui::ActionSender*) {}
  void setColorwaysOnOff(platform::gui::ActionSender*) {}
  void newColorway(platform::gui::ActionSender* sender);
  void showFileInfo(platform::gui::ActionSender* sender);
  // How the file-information sheet ended: 0 keeps the strings.
  void fileInfoPanelDidEnd(int returnCode, const PVFileInfoController& controller);
  bool validateMenuItem(const platform::gui::MenuItem& item) override;

  // --- The stripe ----------------------------------------------------------------------------
  void validateBottomStripeButtons();
  void handleBottomStripeSegmentedControl(platform::gui::ActionSender* sender);

  const platform::gui::ActionTable& actionTable() const override;
  const OutletTable& outletTable() const override;

private:
  class CanvasSide;
  class DocumentWindowController;

  // What the model tells the user, as alerts.
  void showAlert(const std::string& title, const std::string& message) override;
  void showMissingFonts(const std::string& message) override;
  void showReadProblems(const platform::ProblemReport& problems) override;
  void showSaveFailed(const std::string& reason) override;
  PVViewState viewStateToSave() const override;

  void initNewDocument();
  bool olderFileVersionAccepted() const;
  bool missingFontsAccepted() const;

  // Building the window (awakeFromNib).
  std::unique_ptr<PVDocumentWindow> makeWindow();
  void windowDidLoad(PVDocumentWindow& window);
  void setUpStripe();
  void moveCanvasIntoImageArea();
  void makeCanvasObjects();
  void applyInitialWindowSize();
  void observeWindow();
  void applySavedViewState();
  void placeStripe();

  void windowBecameMain();
  void windowResignedMain();
  void endTool();
  void endToolEngine();
  void sendStripeAction(const char* action);

  std::unique_ptr<PVGraphicsDocument> document_;
  std::unique_ptr<CanvasSide> canvasSide_;
  bool openingFile_ = false;

  // The window and the canvas belong to the window controller's window.
  PVDocumentWindow* principalWindow_ = nullptr;
  QPointer<PVGraphicView> mainView_;
  QPointer<platform::gui::SegmentedControl> bottomStripe_;
  QPointer<platform::gui::View> windowContent_;
  QPointer<platform::gui::View> imageAreaView_;
  double bottomStripeThickness_ = 0;

  std::unique_ptr<PVWindowDelegate> windowDelegate_;
  std::unique_ptr<PVDocumentBarDocking> docking_;
  std::shared_ptr<PVSelectionList> selectionList_;
  std::unique_ptr<PVUndoer> undoer_;
  std::shared_ptr<PVToolContext> toolContext_;
  std::unique_ptr<PVCanvasToolEngine> toolEngine_;
  std::unique_ptr<PVGrid> grid_;
  std::unique_ptr<platform::gui::Responder> ioActions_;
  std::unique_ptr<PVProgressPanel> progressPanel_;
  std::unique_ptr<PVFileInfoController> fileInfo_;
  std::vector<platform::ObserverToken> observers_;

  std::int64_t pvChangeCount_ = 0;
  bool skipOneChangeCountIncrement_ = false;
  bool becameMainAtLeastOnce_ = false;
};
