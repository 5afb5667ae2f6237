#pragma once
// The document actions of the import and export layer that concern the
// document's colour profile: Assign Profile keeps the numbers of every
// colour and reinterprets them in the new profile; Match Document to Profile
// converts every colour and image into it. Each is one undo step that
// restores the document exactly.
//
// The menu items carry the chosen profile's path as their represented
// object. A profile that can no longer be opened is reported and changes
// nothing, so a document never gets a colour space that is not there.

#include "platform/color/ColorSpace.h"
#include "platform/gui/events/Responder.h"

#include <functional>
#include <string>

class PVGraphicsDocument;
class PVGraphicsDocumentController;
class PVUndoRecorder;

class PVDocumentIOActions : public platform::gui::Responder {
public:
  // What the application plugs in: the palettes that show the document's
  // colours, and the gradient colour panel, which keeps colours of its own.
  // Left empty, each does nothing.
  struct Services {
    // Validates the tool control palette, the design colours palette and
    // the gradient colour panel.
    std::function<void()> updatePanels;
    std::function<void(const platform::ColorSpacePtr&)> assignGradientPanelColorSpace;
    std::function<void(const platform::ColorSpacePtr&, PVUndoRecorder&)> matchGradientPanelToColorSpace;
  };
  static Services& services();

  explicit PVDocumentIOActions(PVGraphicsDocumentController& document);

  // The menu actions; the sender is the menu item holding the profile's path.
  void assignProfile(platform::gui::ActionSender* sender);
  void matchDocumentToProfile(platform::gui::ActionSender* sender);
  // The same with the path given; false when nothing changed.
  bool assignProfileAtPath(const std::string& path);
  bool matchDocumentToProfileAtPath(const std::string& path);

  // The name the profile menus compare descriptions with: the generic
  // profiles' descriptions for the generic spaces, else the space's name.
  static std::string fixedUpDocumentColorSpaceName(const PVGraphicsDocument& document);

  const platform::gui::ActionTable& actionTable() const override;

private:
  // The colour space of the profile at `path`; none, after telling the
  // user, when it cannot be opened or is of another model than `model`
  // (none: any model the document can have).
  platform::ColorSpacePtr openProfile(const std::string& path, int requiredModel) const;
  // Whether the user agrees to match images of another model first; asked
  // only when there is such an image.
  bool mismatchedImagesAccepted() const;
  static void updatePanels();
  static void synchronizeWindowTitle(PVGraphicsDocumentController& controller);

  PVGraphicsDocumentController& controller_;
};
