/*
 * Carries out the document's menu commands for colour profiles, page setup, printing, export and
 * import. The action table maps selectors to methods, and export and import go on to helper
 * objects. Both profile commands open the profile first, then change images, colours and panels
 * while recording the steps in one undo group. Printing is a chain of sheet answers: the setup
 * sheet leads to a print run, which saves the drawing switches, shows the print panel, writes a
 * PDF for a file or the print queue, and puts the switches back. Objects whose own callback is
 * still running are parked in retired members until a later print.
 */
#include "io/PVDocumentIOActions.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVDocumentWindow.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "canvas/window/PVProgressPanel.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVFillBase.h"
#include "graphics/services/PVSettingsHub.h"
#include "io/PVDispatchPrintingView.h"
#include "io/PVPrintOperation.h"
#include "io/PVPrintSetupController.h"
#include "io/PVPrintingView.h"
#include "io/export/PVExportActions.h"
#include "io/import/PVImportActions.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVPrintArguments.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "platform/color/Profile.h"
#include "platform/gui/documents/WindowController.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/panels/Alert.h"
#include "platform/gui/panels/PageLayoutPanel.h"
#include "platform/gui/panels/PrintPanel.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/system/PrintQueue.h"
#include "platform/system/TemporaryFolder.h"

#include <any>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Lies outside the document's model codes and serves twice: as a requirement it admits RGB and
// CMYK alike, as a result of documentModelOf() it marks a space that is neither.
constexpr int kAnyDocumentModel = -1;

using BitmapGraphicPtr = std::shared_ptr<PVFullColorBitmapGraphic>;

// The design's bitmap images (image type 0): placed PDF and EPS pictures
// have no samples to reinterpret or match.
std::vector<BitmapGraphicPtr> bitmapImagesOf(const PVDesign& design)
{
  std::vector<BitmapGraphicPtr> images;
  for (const PVDesign::GraphicPtr& graphic : design.flatListOfFullColorBitmapGraphics()) {
    auto image = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic);
    if (image && image->nsImageRepType() == platform::ImageRepKind::Bitmap)
      images.push_back(std::move(image));
  }
  return images;
}

// An image's model (0 grey, 1 RGB, 2 CMYK) against a document's (0 RGB, 1 CMYK).
bool imageHasDocumentModel(const PVFullColorBitmapGraphic& image, std::int64_t documentModel)
{
  // The image codes start with grey and so sit one higher: an RGB image (1) fits an RGB document
  // (0), and a CMYK image (2) fits a CMYK one (1). A grey image (0) fits neither and counts as
  // mismatched.
  return image.colorSpaceModel() == documentModel + 1;
}

int documentModelOf(const platform::ColorSpace& space)
{
  // A grey space, for one, has no document model, so openProfile() refuses it even when it would
  // take either model.
  switch (space.model()) {
  case platform::ColorSpaceModel::RGB: return PVDocumentColorInfo::kRGB;
  case platform::ColorSpaceModel::CMYK: return PVDocumentColorInfo::kCMYK;
  default: return kAnyDocumentModel;
  }
}

std::shared_ptr<PVToolContext> toolContextOf(const PVGraphicsDocumentController& controller)
{
  // Undo operations are recorded on this pointer, hence shared ownership. shared_from_this() needs
  // a context that a shared_ptr already owns. Null means the controller has no context, which both
  // profile commands check for.
  PVToolContext* context = controller.toolContext();
  return context ? context->shared_from_this() : nullptr;
}

std::string profilePathOf(platform::gui::ActionSender* sender)
{
  const auto* item = dynamic_cast<platform::gui::MenuItem*>(sender);
  if (!item)
    return {};
  // The pointer form of any_cast gives null instead of throwing when the item carries something
  // other than a string, so a wrong sender and a wrong payload both come out as an empty path.
  const std::string* path = std::any_cast<std::string>(&item->representedObject());
  return path ? *path : std::string();
}

// Records an image change that undo and redo make by swapping whole images,
// so that both restore it pixel for pixel and with its profile.
void recordImageSwap(PVUndoer& undoer, const BitmapGraphicPtr& image, platform::Image before)
{
  // Call this after the image was changed: the redo half takes the image's present content, the
  // undo half the copy taken earlier. Called before the change, redo would put the old picture
  // back.
  undoer.recordUndo(PVUndoer::operation(image, &PVFullColorBitmapGraphic::setImage, std::move(before)),
                    PVUndoer::operation(image, &PVFullColorBitmapGraphic::setImage, image->image()));
}

}  // namespace

namespace {

// An Export menu action: its format's panel.
platform::gui::ActionTable::Method exportEntry(PVExportFormat format)
{
  return [format](platform::gui::Responder& self, platform::gui::ActionSender*) {
    static_cast<PVDocumentIOActions&>(self).exportActions().beginExport(format);
  };
}

}  // namespace

PVDocumentIOActions::Services& PVDocumentIOActions::services()
{
  // One set of hooks for the whole process. A hook may be empty, so each use in this file tests it
  // first.
  static Services s;
  return s;
}

PVDocumentIOActions::PVDocumentIOActions(PVGraphicsDocumentController& document) : controller_(document) {}

PVDocumentIOActions::~PVDocumentIOActions() = default;

const platform::gui::ActionTable& PVDocumentIOActions::actionTable() const
{
  using Self = PVDocumentIOActions;
  using platform::gui::ActionTable;
  // Built on the first call and shared by all instances, so an entry has to reach its object
  // through the responder passed in and must not capture one.
  static const ActionTable table(&Responder::actionTable(),
                                 {
                                     {"assignProfile:", ActionTable::member(&Self::assignProfile)},
                                     {"matchDocumentToProfile:", ActionTable::member(&Self::matchDocumentToProfile)},
                                     {"runPageLayout:", ActionTable::member(&Self::runPageLayout)},
                                     {"printDocument:", ActionTable::member(&Self::printShowingPrintPanel)},
                                     {"exportTIFF:", exportEntry(PVExportFormat::TIFF)},
                                     {"exportJPEG:", exportEntry(PVExportFormat::JPEG)},
                                     {"exportGIF:", exportEntry(PVExportFormat::GIF)},
                                     {"exportBMP:", exportEntry(PVExportFormat::BMP)},
                                     {"exportPNG:", exportEntry(PVExportFormat::PNG)},
                                     {"exportPS:", exportEntry(PVExportFormat::PostScript)},
                                     {"exportPDF:", exportEntry(PVExportFormat::PDF)},
                                     {"emailPDF:",
                                      [](platform::gui::Responder& self, platform::gui::ActionSender*) {
                                        static_cast<Self&>(self).exportActions().emailPDF();
                                      }},
                                     {"importImageFromFile:",
                                      [](platform::gui::Responder& self, platform::gui::ActionSender*) {
                                        static_cast<Self&>(self).importActions().importImageFromFile();
                                      }},
                                     {"importBitmapFromFileAsStencil:",
                                      [](platform::gui::Responder& self, platform::gui::ActionSender*) {
                                        static_cast<Self&>(self).importActions().importBitmapFromFileAsStencil();
                                      }},
                                 });
  return table;
}

// Gives the name to show for the document's colour space. A generic space goes by the description
// of the default profile of its model, other spaces by their own localized name, and a document
// without a space gets an empty name.
std::string PVDocumentIOActions::fixedUpDocumentColorSpaceName(const PVGraphicsDocument& document)
{
  const platform::ColorSpacePtr& space = document.documentColorSpace();
  if (!space)
    return {};
  if (platform::sameColorSpace(space, platform::ColorSpace::genericRGB()))
    return platform::Profile::profileDefaultRGB()->description();
  if (platform::sameColorSpace(space, platform::ColorSpace::genericCMYK()))
    return platform::Profile::profileDefaultCMYK()->description();
  return space->localizedName();
}

void PVDocumentIOActions::assignProfile(platform::gui::ActionSender* sender)
{
  assignProfileAtPath(profilePathOf(sender));
}

void PVDocumentIOActions::matchDocumentToProfile(platform::gui::ActionSender* sender)
{
  matchDocumentToProfileAtPath(profilePathOf(sender));
}

// Turns a path into a colour space, or tells the user and returns null, so callers need only stop.
// A profile that can't be loaded, one without a colour space, one that is neither RGB nor CMYK and
// one of the wrong model all end in the same alert.
platform::ColorSpacePtr PVDocumentIOActions::openProfile(const std::string& path, int requiredModel) const
{
  const platform::ProfilePtr profile = platform::Profile::profileWithPath(path);
  platform::ColorSpacePtr space = profile ? profile->colorspace() : nullptr;
  const int model = space ? documentModelOf(*space) : kAnyDocumentModel;
  // With an RGB document requiredModel is 0: an RGB profile gives 0 and passes, a CMYK profile
  // gives 1 and is refused. With kAnyDocumentModel both pass. The first test is still needed
  // there, or a grey space would pass as well.
  if (model != kAnyDocumentModel && (requiredModel == kAnyDocumentModel || model == requiredModel))
    return space;
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  alert.setMessageText(platform::localized("The profile could not be opened."));
  alert.setInformativeText(path);
  alert.runModal();
  return nullptr;
}

// Asks before images of another model are converted. When none mismatches, or there are no bitmap
// images at all, the answer is yes without a question.
bool PVDocumentIOActions::mismatchedImagesAccepted() const
{
  const PVGraphicsDocument& document = controller_.graphicsDocument();
  const auto images = bitmapImagesOf(document.design());
  const bool mismatched = std::ranges::any_of(images, [&](const BitmapGraphicPtr& image) {
    return !imageHasDocumentModel(*image, document.documentColorModel());
  });
  if (!mismatched)
    return true;
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(platform::localized("Mismatched Color Model"));
  alert.setInformativeText(platform::localized(
      "This document contains images which have a different color model than the document. They will be matched "
      "to the document before the new profile is assigned."));
  alert.addButtonWithTitle("OK");
  alert.addButtonWithTitle("Cancel");
  // OK was added first, so it is the first button; another answer counts as a refusal.
  return alert.runModal() == platform::gui::kAlertFirstButtonReturn;
}

void PVDocumentIOActions::updatePanels()
{
  // The undo groups record this function and not the hook, so undo and redo call whichever hook is
  // installed at that time.
  if (services().updatePanels)
    services().updatePanels();
}

void PVDocumentIOActions::synchronizeWindowTitle(PVGraphicsDocumentController& controller)
{
  // Only the first window controller is refreshed; a document without one has no title to bring up
  // to date.
  if (!controller.windowControllers().empty())
    controller.windowControllers().front()->synchronizeWithDocument();
}

// Puts another profile of the document's own model in place of the current one. Returns false with
// the document unchanged when the profile is refused, there is no undoer or the user cancels.
// recordUndo() only stores the two halves of a step, so each change is also made by a direct call.
bool PVDocumentIOActions::assignProfileAtPath(const std::string& path)
{
  PVGraphicsDocument& document = controller_.graphicsDocument();
  const platform::ColorSpacePtr newSpace = openProfile(path, static_cast<int>(document.documentColorModel()));
  PVUndoer* undoer = controller_.undoer();
  // The question about the images stands last, so a refused profile shows its own alert and
  // nothing more.
  if (!newSpace || !undoer || !mismatchedImagesAccepted())
    return false;

  controller_.progressPanel().beginIndeterminateProgressPanel(platform::localized("Assigning Profile."), "");
  const platform::ColorSpacePtr oldSpace = document.documentColorSpace();
  PVDesign& design = document.design();
  const std::shared_ptr<PVToolContext> toolContext = toolContextOf(controller_);
  const Services& hooks = services();

  undoer->beginUndoGroupingWithFullRedraw();
  undoer->setActionName(platform::localized("Assign Profile"));
  // Undo runs a group backwards, so a step recorded first with only an undo half runs last on
  // undo. Its counterpart before the end of the group has only a redo half and runs last on redo.
  // Either way the panels refresh once the colours are in place.
  undoer->recordUndo(&updatePanels, {});
  // Images of the document's model keep their samples under the new
  // profile; the others are matched into it, as the question said.
  for (const BitmapGraphicPtr& image : bitmapImagesOf(design)) {
    // Must be taken before the image changes, as it becomes the undo half of the swap.
    platform::Image before = image->image();
    if (imageHasDocumentModel(*image, document.documentColorModel()))
      image->assignProfile(newSpace->iccProfileData());
    else
      image->matchToColorSpace(newSpace, std::function<bool()>());
    recordImageSwap(*undoer, image, std::move(before));
  }
  // The old space was fetched before any change; reading it inside the undo half would return
  // whatever space the document has by then.
  undoer->recordUndo([&document, oldSpace] { document.setDocumentColorSpace(oldSpace); },
                     [&document, newSpace] { document.setDocumentColorSpace(newSpace); });
  undoer->recordUndo([&design, oldSpace] { design.assignColorSpaceToColors(oldSpace); },
                     [&design, newSpace] { design.assignColorSpaceToColors(newSpace); });
  if (toolContext)
    undoer->recordUndo(PVUndoer::operation(toolContext, &PVToolContext::assignColorSpace, oldSpace),
                       PVUndoer::operation(toolContext, &PVToolContext::assignColorSpace, newSpace));
  // The hook is copied into both halves, so undo and redo keep calling this one even if another is
  // installed later.
  if (hooks.assignGradientPanelColorSpace)
    undoer->recordUndo([assign = hooks.assignGradientPanelColorSpace, oldSpace] { assign(oldSpace); },
                       [assign = hooks.assignGradientPanelColorSpace, newSpace] { assign(newSpace); });
  undoer->recordUndo({}, &updatePanels);
  undoer->endUndoGroupingWithFullRedraw();

  // The same calls as the redo halves above, in the same order. A step added to one of the two
  // places belongs in the other too, or redo would give a different document from the first run.
  document.setDocumentColorSpace(newSpace);
  design.assignColorSpaceToColors(newSpace);
  if (toolContext)
    toolContext->assignColorSpace(newSpace);
  if (hooks.assignGradientPanelColorSpace)
    hooks.assignGradientPanelColorSpace(newSpace);
  postDesignMarkedForDisplay(&design);
  updatePanels();
  controller_.progressPanel().endProgressPanel();
  return true;
}

// Converts the document into a new space, which may be of the other model: an RGB document can
// become CMYK. That is why openProfile() gets no required model and every bitmap image is matched,
// without the question that assigning asks. Returns false with the document unchanged when the
// profile is refused or there is no undoer.
bool PVDocumentIOActions::matchDocumentToProfileAtPath(const std::string& path)
{
  PVGraphicsDocument& document = controller_.graphicsDocument();
  const platform::ColorSpacePtr newSpace = openProfile(path, kAnyDocumentModel);
  PVUndoer* undoer = controller_.undoer();
  if (!newSpace || !undoer)
    return false;

  controller_.progressPanel().beginIndeterminateProgressPanel(platform::localized("Matching To Profile."), "");
  const platform::ColorSpacePtr oldSpace = document.documentColorSpace();
  PVDesign& design = document.design();
  const std::shared_ptr<PVToolContext> toolContext = toolContextOf(controller_);
  const Services& hooks = services();
  // The hub keeps the intent as a plain integer; a number that names no intent becomes perceptual.
  PVSettingsHub& hub = PVSettingsHub::shared();
  // Colours convert at the intent the images are matched at.
  const platform::RenderingIntent intent = platform::renderingIntentFromInteger(hub.renderingIntent())
                                               .value_or(platform::RenderingIntent::Perceptual);
  // The document's undo history goes before the document does.
  const PVUndoer::Operation synchronizeTitle = [controller = &controller_] { synchronizeWindowTitle(*controller); };

  undoer->beginUndoGroupingWithFullRedraw();
  undoer->setActionName(platform::localized("Match Document to Profile"));
  undoer->recordUndo(&updatePanels, {});
  // Recorded after the panels so that undo, going backwards, refreshes the title first and the
  // panels last. The two redo halves at the end of the group give the same order on redo.
  undoer->recordUndo(synchronizeTitle, {});
  for (const BitmapGraphicPtr& image : bitmapImagesOf(design)) {
    platform::Image before = image->image();
    image->matchToColorSpace(newSpace, std::function<bool()>());
    recordImageSwap(*undoer, image, std::move(before));
  }

  // The colour palettes would otherwise rebuild for every gradient.
  hub.freezeColorUIUpdates();
  // The halves are crossed because undo runs backwards: here undo thaws and redo freezes, while
  // the record after the gradient loops does the reverse. Both directions thus freeze before the
  // gradient work and thaw after it. An early return added between the direct freeze and thaw
  // would leave the colour panels frozen.
  undoer->recordUndo([&hub] { hub.thawColorUIUpdates(); }, [&hub] { hub.freezeColorUIUpdates(); });
  // The list is taken once for both loops, so the second visits the same graphics whose fills were
  // detached in the first.
  const std::vector<PVDesign::GraphicPtr> gradientGraphics = design.flatListOfGraphicsWithGradientFills();
  // Gradients stop using the colour table before it is matched, and get
  // copies in the new space afterwards; undo puts the old fills back.
  for (const PVDesign::GraphicPtr& graphic : gradientGraphics) {
    const std::shared_ptr<PVSpecialFill> fill = graphic->specialFill();
    if (!fill)
      continue;
    fill->convertToNonColorway();
    undoer->recordUndo([graphic, fill] { graphic->setFill(fill); }, [fill] { fill->convertToNonColorway(); });
  }
  // The manager gets the undoer so that its steps land in this group, between the detaching and
  // the copying. Moving the call past the second loop would break that order for undo as well.
  if (design.colorwayManager())
    design.colorwayManager()->matchToColorSpace(newSpace, *undoer, intent);
  for (const PVDesign::GraphicPtr& graphic : gradientGraphics) {
    const std::shared_ptr<PVSpecialFill> fill = graphic->specialFill();
    // A graphic with no special fill, or whose fill yields no copy, keeps what it has.
    const std::shared_ptr<PVSpecialFill> copy = fill ? fill->copyMeWithColorSpace(newSpace, intent) : nullptr;
    if (!copy)
      continue;
    // On undo the copies let go of the colour table first, then the table goes back, and only then
    // do the old fills return, as their steps were recorded earliest. Redo goes forwards: the old
    // fills detach, the table is matched, the copies are set.
    undoer->recordUndo([copy] { copy->convertToNonColorway(); }, [graphic, copy] { graphic->setFill(copy); });
    graphic->setFill(copy);
  }
  undoer->recordUndo([&hub] { hub.freezeColorUIUpdates(); }, [&hub] { hub.thawColorUIUpdates(); });
  hub.thawColorUIUpdates();

  // Converting back to the old space need not give the exact old values, so the tool context
  // receives the undoer here, where assigning records a plain pair of calls with the old and the
  // new space.
  if (toolContext)
    toolContext->matchToColorSpace(newSpace, *undoer, intent);
  if (hooks.matchGradientPanelToColorSpace)
    hooks.matchGradientPanelToColorSpace(newSpace, intent, *undoer);
  undoer->recordUndo([&document, oldSpace] { document.setDocumentColorSpace(oldSpace); },
                     [&document, newSpace] { document.setDocumentColorSpace(newSpace); });
  undoer->recordUndo({}, synchronizeTitle);
  undoer->recordUndo({}, &updatePanels);
  undoer->endUndoGroupingWithFullRedraw();

  document.setDocumentColorSpace(newSpace);
  // Comes after the document has its new space. Undo and redo keep to this too: the recorded
  // change of space runs before the title's refresh in both directions.
  synchronizeWindowTitle(controller_);
  postDesignMarkedForDisplay(&design);
  updatePanels();
  controller_.progressPanel().endProgressPanel();
  return true;
}

// What a print keeps from the setup sheet's OK to its end.
struct PVDocumentIOActions::PrintRun {
  PVDrawOptions savedSwitches;
  // This value and the scale below are only starting values; startPrintRun() overwrites them as
  // soon as the run exists.
  std::uint64_t savedRenderingQuality = 3;
  double savedScale = 1;
  std::unique_ptr<PVPrintingView> printingView;
  // Refers to printingView, so it is declared after it: members are destroyed in reverse order,
  // and the view referred to goes last.
  std::unique_ptr<PVDispatchPrintingView> dispatchView;
  std::unique_ptr<platform::gui::PrintPanel> panel;
};

// Only items that formatOfAction() recognises as an export format can be turned off here; the rest
// are enabled.
bool PVDocumentIOActions::validateMenuItem(const platform::gui::MenuItem& item)
{
  // A format is offered once it has a writer.
  if (const std::optional<PVExportFormat> format = PVExportWriters::formatOfAction(item.action()))
    return PVExportWriters::hasWriter(*format);
  return true;
}

PVExportActions& PVDocumentIOActions::exportActions()
{
  if (!exportActions_)
    exportActions_ = std::make_unique<PVExportActions>(controller_);
  return *exportActions_;
}

PVImportActions& PVDocumentIOActions::importActions()
{
  if (!importActions_)
    importActions_ = std::make_unique<PVImportActions>(controller_);
  return *importActions_;
}

namespace {

// Before any page layout the printable area is the default printer's; the
// print information falls back to the paper less its margin without one.
void takeDefaultPrinterArea(PVPrintInfo& info)
{
  // Bounds that are already set stay, whether they came from the page layout sheet or from an
  // earlier call.
  if (info.imageableBounds)
    return;
  if (const auto page = platform::gui::defaultPrinterPageLayout(info.paperSize(), info.orientation))
    info.imageableBounds = page->imageable;
}

}  // namespace

// --- Page setup --------------------------------------------------------------------------------

void PVDocumentIOActions::runPageLayout(platform::gui::ActionSender*)
{
  platform::gui::Window* window = controller_.principalWindow();
  // The panel pointer doubles as the mark of an open sheet. It is cleared only in the sheet's
  // answer, so choosing the command again meanwhile does nothing.
  if (!window || pageLayoutPanel_)
    return;
  PVPrintInfo& info = controller_.graphicsDocument().printInfo;
  // The paper is oriented first because the printer's area is looked up by paper size and
  // orientation.
  info.orientPaper();
  takeDefaultPrinterArea(info);
  const platform::gui::PageLayout start{info.orientation, info.paperSize(), info.imageablePageBounds()};
  pageLayoutPanel_ = std::make_unique<platform::gui::PageLayoutPanel>();
  pageLayoutPanel_->beginSheet(*window, start, [this](bool accepted, const platform::gui::PageLayout& chosen) {
    if (accepted) {
      // The answer comes after runPageLayout() has returned, so the print information is fetched
      // again through the controller; the local reference is not captured.
      PVPrintInfo& printInfo = controller_.graphicsDocument().printInfo;
      printInfo.orientation = chosen.orientation;
      printInfo.paperWidth = chosen.paper.width;
      printInfo.paperHeight = chosen.paper.height;
      printInfo.imageableBounds = chosen.imageable;
    }
    documentDidRunModalPageLayout(accepted);
    // The dialog deletes itself later; the panel may go now.
    pageLayoutPanel_.reset();
  });
}

void PVDocumentIOActions::documentDidRunModalPageLayout(bool accepted)
{
  if (!accepted)
    return;
  // The page outlines depend on the layout just stored, so they are rebuilt before the canvas is
  // redrawn.
  controller_.graphicsDocument().setPageBoundsPaths();
  PVGraphicView* canvas = controller_.mainView();
  if (canvas && canvas->onScreen())
    canvas->display();
}

// --- Print -------------------------------------------------------------------------------------

void PVDocumentIOActions::printShowingPrintPanel(platform::gui::ActionSender*)
{
  platform::gui::Window* window = controller_.principalWindow();
  // printSetup_ is set while the setup sheet is up, which keeps a second one from opening.
  if (!window || printSetup_)
    return;
  PVGraphicsDocument& document = controller_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  // The first key holds the scale this print works with, the second the scale to return to.
  // Starting from 0.5, both hold 0.5; whatever the first becomes, Cancel puts 0.5 back in it and
  // in the print information.
  args[kPVScaleKey] = document.printInfo.scalingFactor;
  args[kPVSavedScaleKey] = document.printInfo.scalingFactor;
  document.printInfo.orientPaper();
  takeDefaultPrinterArea(document.printInfo);
  document.printInfo.horizontallyCentered = true;
  document.printInfo.verticallyCentered = true;
  // Frees the setup kept from the previous print, now that its sheet has long since answered.
  retiredPrintSetup_.reset();
  printSetup_ = PVPrintSetupController::create(document, controller_.selectionList().get());
  if (!printSetup_)
    return;
  printSetup_->beginSheet(*window, [this](int returnCode) { printSetupPanelDidEnd(returnCode); });
}

void PVDocumentIOActions::printSetupPanelDidEnd(int returnCode)
{
  PVGraphicsDocument& document = controller_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  // Moves printSetup_ out, which keeps the controller alive through its own callback and lets the
  // next print command in. It comes first so that both paths below are covered.
  retirePrintSetup();
  // Zero restores the scale and prints nothing; any other code goes on to the print run.
  if (returnCode == 0) {
    const double saved = args.number(kPVSavedScaleKey).value_or(1);
    document.printInfo.scalingFactor = saved;
    args[kPVScaleKey] = saved;
    return;
  }
  startPrintRun();
}

// Sets up the state a print draws with and shows the print panel. From here on each way out has to
// pass through printOperationDidRun(), or the switches and the rendering quality stay as printing
// needs them.
void PVDocumentIOActions::startPrintRun()
{
  PVGraphicsDocument& document = controller_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  PVSettingsHub& hub = PVSettingsHub::shared();
  retiredPrintRun_.reset();
  printRun_ = std::make_unique<PrintRun>();
  // The state is saved before the notification goes out, so a switch that an observer changes is
  // put back at the end of the run as well.
  printRun_->savedSwitches = PVDrawingContext::currentOptions();
  printRun_->savedRenderingQuality = hub.renderingQuality();
  printRun_->savedScale = args.number(kPVSavedScaleKey).value_or(1);
  platform::NotificationCenter::defaultCenter().post(PVDocumentWillSaveExportOrPrint, &document);
  hub.setRenderingQuality(3);

  // No colorway views exist to print: the dispatching view is given none.
  printRun_->printingView = std::make_unique<PVPrintingView>(controller_.mainView(), args, document.printInfo);
  // Without a colorway view, a colorway print type makes knowsPageRange() fail below, and the run
  // ends with an alert.
  printRun_->dispatchView = std::make_unique<PVDispatchPrintingView>(*printRun_->printingView, nullptr, args);

  PVDrawingContext::setSelectedOnly(args.boolean(kPVPrintSelectionOnlyKey).value_or(false));
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  PVDrawingContext::setDrawingToPDF(true);
  // Shadows follow the print scale and the ratio of 72 units per inch to the screen's resolution:
  // scale 1 at 72 dpi gives 1, scale 0.5 at 144 dpi gives 0.5 * 72 / 144 = 0.25.
  PVDrawingContext::setShadowScaleFactor(args.number(kPVScaleKey).value_or(1) * 72 / hub.screenDPI());

  document.printInfo.orientPaper();
  // Besides counting pages, this call settles which view the dispatching view draws with, so it
  // must come before any drawing.
  const platform::Result<PVPageRange> pages = printRun_->dispatchView->knowsPageRange();
  platform::gui::Window* window = controller_.principalWindow();
  if (!pages || !window) {
    if (!pages)
      showPrintFailed(pages.error());
    // The switches were changed above, so even a run that never shows its panel is closed here. A
    // missing window ends it without an alert.
    printOperationDidRun();
    return;
  }
  printRun_->panel = std::make_unique<platform::gui::PrintPanel>();
  printRun_->panel->beginSheet(*window, pages->first, pages->last,
                               [this](bool accepted, const platform::gui::PrintChoice& choice) {
                                 // The drawing happens inside this answer, so the switches stay
                                 // changed while the panel is up. Cancel skips print() but still
                                 // ends the run.
                                 if (accepted)
                                   print(choice);
                                 printOperationDidRun();
                               });
}

// Writes the chosen pages as a PDF, either to the user's file or to a spool file that is then
// submitted to the print queue. It draws through the current run's dispatching view, so printRun_
// must be set.
void PVDocumentIOActions::print(const platform::gui::PrintChoice& choice)
{
  PVGraphicsDocument& document = controller_.graphicsDocument();
  PVPrintOperation operation(*printRun_->dispatchView, document.printInfo, document.documentColorSpace());
  const PVPrintPageSelection pages{choice.fromPage, choice.toPage};
  if (choice.toFile) {
    if (platform::Result<void> written = operation.writePDFToFile(choice.filePath, pages); !written)
      showPrintFailed(written.error());
    return;
  }
  // The spool file lives in a private folder that goes with it.
  std::optional<platform::TemporaryFolder> spool = platform::TemporaryFolder::create("print");
  if (!spool) {
    showPrintFailed("no temporary folder for the printed pages");
    return;
  }
  const std::string path = spool->path() + "/print.pdf";
  platform::Result<void> done = operation.writePDFToFile(path, pages);
  // The result carries the first failure: when writing fails nothing is submitted, and either
  // failure leads to a single alert.
  if (done)
    done = platform::PrintQueue::shared().submit({choice.printerName, controller_.displayName(), path, choice.copies});
  if (!done)
    showPrintFailed(done.error());
}

void PVDocumentIOActions::showPrintFailed(const std::string& reason)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  alert.setMessageText(platform::localized("The document could not be printed."));
  alert.setInformativeText(reason);
  alert.runModal();
}

// Closes the run after a cancel, a failure or a finished print. Without a run it does nothing, so
// a second call is harmless.
void PVDocumentIOActions::printOperationDidRun()
{
  if (!printRun_)
    return;
  PVGraphicsDocument& document = controller_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  // The switches go back as they were found, the shadow scale too.
  PVDrawingContext::setOptions(printRun_->savedSwitches);
  PVSettingsHub::shared().setRenderingQuality(printRun_->savedRenderingQuality);
  // The scale of a scaled-to-page print holds for that print only; other types keep the one now in
  // the print information. With 1 saved and 0.5 now, the first goes back to 1, while the others
  // stay at 0.5 and have the page outlines rebuilt, since the two differ.
  const std::string* type = args.string(kPVPrintTypeKey);
  if (type && *type == kPVPrintScaledToPage) {
    document.printInfo.scalingFactor = printRun_->savedScale;
    args[kPVScaleKey] = printRun_->savedScale;
  } else if (document.printInfo.scalingFactor != printRun_->savedScale) {
    document.setPageBoundsPaths();
    PVGraphicView* canvas = controller_.mainView();
    if (canvas && canvas->onScreen())
      canvas->display();
  }
  // Called from inside the print dialog's answer: the run must outlive it.
  retiredPrintRun_ = std::move(printRun_);
}

void PVDocumentIOActions::retirePrintSetup()
{
  // Called from inside the sheet's own button: it must outlive this event.
  retiredPrintSetup_ = std::move(printSetup_);
}
