#pragma once
// The platform document of a design file: owns the model's document, reads
// and writes it for the document architecture, and shows it in a window
// with the main menu's bar. It answers for the canvas the application asks
// about, and says so (the activation notifications) as its window becomes
// and stops being the main window.
//
// Until the document window with its canvas exists, the window is a plain
// one: the design drawn at magnification 1 into its retained image, the
// title and edited mark, the size of "Initial Window Size".

#include "canvas/PVActiveCanvas.h"
#include "model/PVGraphicsDocument.h"
#include "platform/gui/Document.h"
#include "platform/runtime/NotificationCenter.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
class DocumentController;
}

class PVGraphicsDocumentController : public platform::gui::Document,
                                     public PVActiveCanvas,
                                     private PVDocumentAlerts {
public:
  PVGraphicsDocumentController();
  ~PVGraphicsDocumentController() override;

  // "PellmarkFile2" (.pl2, opened and saved) and "PellmarkFile" (.pl, the
  // older generation, opened only: it is saved as the newer one).
  static void registerDocumentTypes(platform::gui::DocumentController& controller);

  PVGraphicsDocument& graphicsDocument() const { return *document_; }

  // --- File -------------------------------------------------------------------
  // A later generation's file is refused with the model's alert; it then
  // fails without a reason of its own, so that it is not reported twice.
  platform::Result<void> readFromFile(const std::string& path, const std::string& type) override;
  platform::Result<void> writeToFile(const std::string& path, const std::string& type) override;
  // A file of the older generation is saved beside itself, at its name
  // followed by "2" (".pl2"); when that name is taken the user picks one.
  // The older file stays as it was.
  void saveDocument(Completion done = {}) override;

  void makeWindowControllers() override;

  // --- The canvas ----------------------------------------------------------------
  PVGraphicsDocument* document() const override { return document_.get(); }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override;
  std::shared_ptr<PVColorwayManager> colorwayManager() const override;
  double oneScreenPixel() const override;
  double magnification() const override { return 1; }
  platform::gui::Window* canvasWindow() const override { return window(); }
  // Through the window's close, which asks about unsaved changes first.
  void performCloseDocument() override;
  bool isActive() const { return active_; }

private:
  // What the model tells the user, as alerts.
  void showAlert(const std::string& title, const std::string& message) override;
  void showMissingFonts(const std::string& message) override;
  void showReadProblems(const platform::ProblemReport& problems) override;
  void showSaveFailed(const std::string& reason) override;

  void followMainWindow();
  void setActive(bool active);

  std::unique_ptr<PVGraphicsDocument> document_;
  std::vector<platform::ObserverToken> windowObservers_;
  bool active_ = false;
};
